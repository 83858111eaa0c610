#pragma once
// A named output area with its own addresses and location counter.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "asm/result/assembly_result.h"
#include "base/asm_error.h"
#include "base/numbers.h"

// A segment's data never grows beyond this; a program that asks for more (an
// ORG far past the data, a huge RES) fails with a clear message instead of
// exhausting the machine.
inline constexpr Int MAX_SEGMENT_BYTES = Int{16} * 1024 * 1024;

// The stored segments together hold more than MAX_IMAGE_BYTES: a failure of
// the whole image, not of the line that passed the limit, so the pass loop
// lets it through without naming the line.
class ImageTooLarge : public AsmError {
 public:
  explicit ImageTooLarge(Int held);
};

struct Segment {
  std::string name;
  Int origin = 0;
  std::optional<Int> size;
  int fill = 0;
  std::vector<std::uint8_t> data;
  Int pc = 0;

  Segment() = default;
  explicit Segment(std::string name_, std::optional<Int> origin_ = std::nullopt,
                   std::optional<Int> size_ = std::nullopt, std::optional<Int> fill_ = std::nullopt);

  // Fills the data up to the location counter; fails when the counter lies
  // below the origin. A counter moved back inside the data makes the next
  // bytes overwrite from there, so bytes always land at their addresses.
  void ensure_pc();
  // Appends the values (each 0..255) at the location counter.
  void emit(std::span<const Int> bs);
  void emit(std::initializer_list<Int> bs) { emit(std::span<const Int>(bs.begin(), bs.size())); }
  // Emits n copies of `fill` (or the segment's fill), low 8 bits.
  void reserve(Int n, std::optional<Int> fill = std::nullopt);

  // The byte offset of the location counter within data.
  Int offset() const { return pc - origin; }

  // For the listing: how many emit calls the segment has had, and the index
  // just after the last byte written.
  std::uint64_t emit_count = 0;
  size_t write_end = 0;
  // Its place in the order segments were first selected.
  std::uint32_t number = 0;
  // When set, the running count of bytes held by all stored segments of the
  // pass, which grows with this segment's data: the image limit holds while
  // the data grows, before memory for it is taken.
  Int* stored_bytes = nullptr;

 private:
  // Sets write_pos_ to where n bytes at the location counter go; fails when
  // they would take the data past its limit.
  void begin_write(Int n);
  [[noreturn]] void grow_past_limit() const;
  // Counts n more bytes of data against the image limit.
  void hold(Int n) {
    if (stored_bytes && (*stored_bytes += n) > MAX_IMAGE_BYTES) [[unlikely]]
      image_too_large();
  }
  [[noreturn, gnu::cold]] void image_too_large() const;

  size_t write_pos_ = 0;  // where the next byte goes within data
};

// How many bytes the segment adds to the image once finished: its data, or
// its fixed size when the data fits in it; none for a RAM-type segment.
Int stored_length(const Segment& segment);

// The segment as the result holds it, taking over its data: a stored
// segment padded to its fixed size, or the failure that finishing gives.
FinishedSegment finish_segment(Segment&& segment);
