/*
 * Collects a segment's bytes at their addresses and turns them into a finished record. emit and
 * reserve both go through begin_write, which finds the counter's place in the data, pads any gap
 * and applies the limits; they then write and advance pc. Because pc is a public field that can
 * move between writes, the place is worked out anew for each one. stored_length has to be asked
 * before finish_segment, which moves the name and data away.
 */
#include "asm/passes/segment.h"

#include "base/asm_error.h"
#include "base/unicode_text.h"

#include <algorithm>

Segment::Segment(std::string name_, std::optional<Int> origin_, std::optional<Int> size_,
                 std::optional<Int> fill_)
    : name(std::move(name_)),
      origin(origin_.value_or(0)),
      size(size_),
      fill(static_cast<int>(low_bits(fill_.value_or(0), 8))),
      pc(origin_.value_or(0)) {}

ImageTooLarge::ImageTooLarge(Int held)
    : AsmError("image is too large: its segments hold " + std::to_string(held) + " bytes (more than " +
               std::to_string(MAX_IMAGE_BYTES) + " bytes)") {}

void Segment::ensure_pc() {
  Int off = pc - origin;
  if (off < 0) {
    throw AsmError(".org $" + hex4(pc) + " is before segment origin $" + hex4(origin));
  }
  if (off > MAX_SEGMENT_BYTES) {
    throw AsmError("segment " + name + " would grow past " + std::to_string(MAX_SEGMENT_BYTES) +
                   " bytes (location counter $" + hex4(pc) + ", origin $" + hex4(origin) + ")");
  }
  auto uoff = static_cast<size_t>(off);
  // With origin $8000, pc $8010 and 4 bytes held, 12 fill bytes are added. A counter inside the
  // data pads nothing.
  if (data.size() < uoff) {
    hold(static_cast<Int>(uoff - data.size()));
    data.resize(uoff, static_cast<std::uint8_t>(fill));
  }
  write_pos_ = uoff;
}

void Segment::grow_past_limit() const {
  throw AsmError("segment " + name + " would grow past " + std::to_string(MAX_SEGMENT_BYTES) +
                 " bytes");
}

void Segment::image_too_large() const { throw ImageTooLarge(*stored_bytes); }

// Inline: it runs for every line that writes.
[[gnu::always_inline]] inline void Segment::begin_write(Int n) {
  // Appending at the end needs no padding and overwrites nothing, so all n bytes are new. A write
  // past the limit drops to the slower path, which throws.
  if (pc - origin == static_cast<Int>(data.size()) &&
      static_cast<Int>(data.size()) + n <= MAX_SEGMENT_BYTES) {
    hold(n);
    write_pos_ = data.size();
    return;
  }
  ensure_pc();
  if (static_cast<Int>(write_pos_) + n > MAX_SEGMENT_BYTES) grow_past_limit();
  // Overwritten bytes are already counted: with 10 held, writing 4 at offset 8 adds only 2.
  hold(std::max<Int>(0, static_cast<Int>(write_pos_) + n - static_cast<Int>(data.size())));
}

void Segment::emit(std::span<const Int> bs) {
  begin_write(static_cast<Int>(bs.size()));
  if (write_pos_ == data.size()) {
    // The usual case, every byte appended.
    for (Int v : bs) {
      if (v < 0 || v > 255) throw AsmError("byte value out of range: " + std::to_string(v));
      data.push_back(static_cast<std::uint8_t>(v));
      ++pc;
    }
    write_pos_ = data.size();
  } else {
    for (Int v : bs) {
      if (v < 0 || v > 255) throw AsmError("byte value out of range: " + std::to_string(v));
      auto b = static_cast<std::uint8_t>(v);
      // A write that begins inside the data may run past its end, so the choice is made for each
      // byte.
      if (write_pos_ < data.size()) data[write_pos_] = b;
      else data.push_back(b);
      ++write_pos_;
      ++pc;
    }
  }
  write_end = write_pos_;
  ++emit_count;
}

void Segment::reserve(Int n, std::optional<Int> fill_value) {
  const auto f = static_cast<std::uint8_t>(low_bits(fill_value.value_or(fill), 8));
  // Padding still happens here, but pc and emit_count stay as they are.
  if (n <= 0) {
    ensure_pc();
    return;
  }
  // Refused before begin_write, so that its sums cannot overflow on a huge n.
  if (n > MAX_SEGMENT_BYTES) grow_past_limit();
  begin_write(n);
  const auto count = static_cast<size_t>(n);
  // With 10 bytes held, 5 at offset 8 overwrite 2 and append 3.
  const size_t over = std::min(count, data.size() - write_pos_);
  std::fill_n(data.begin() + static_cast<std::ptrdiff_t>(write_pos_), over, f);
  data.insert(data.end(), count - over, f);
  write_pos_ += count;
  pc += n;
  write_end = write_pos_;
  ++emit_count;
}

Int stored_length(const Segment& s) {
  if (is_ram_segment(s.name)) return 0;
  const auto length = static_cast<Int>(s.data.size());
  // The same conditions under which finish_segment pads: 4 bytes in a size of 16 count as 16.
  // Otherwise the data length stands.
  if (s.size && length <= *s.size && *s.size <= MAX_SEGMENT_BYTES) return *s.size;
  return length;
}

FinishedSegment finish_segment(Segment&& s) {
  const bool stored = !is_ram_segment(s.name);
  auto length = static_cast<Int>(s.data.size());
  std::optional<std::string> failure;
  if (s.size) {
    // A negative size fails here too, as length is at least 0, so the resize below never receives
    // one.
    if (length > *s.size) {
      failure = "segment " + s.name + " too large: " + std::to_string(length) + " > " +
                std::to_string(*s.size) + " bytes";
    } else if (*s.size > MAX_SEGMENT_BYTES) {
      failure = "segment " + s.name + " size " + std::to_string(*s.size) + " is larger than " +
                std::to_string(MAX_SEGMENT_BYTES) + " bytes";
    } else {
      length = *s.size;
    }
  }
  // A RAM-type segment's bytes are never read: only its size is kept.
  std::vector<std::uint8_t> data;
  if (stored) {
    data = std::move(s.data);
    // Without a failure, length is at least data.size(), so this pads and never cuts bytes off.
    if (!failure) data.resize(static_cast<size_t>(length), static_cast<std::uint8_t>(s.fill));
  }
  return FinishedSegment(std::move(s.name), s.origin, s.pc, stored, std::move(data), length,
                         std::move(failure));
}
