/*
 * Turns the stored segments of an assembly result into bytes, either back to back in segment order
 * or laid out by address. address_spans feeds both address-based paths: absolute_runs cuts
 * overlaps into disjoint runs, while make_image paints a filled buffer bounded by
 * ranged_image_range. In both, a later segment wins where addresses overlap. Spans and runs point
 * into the segments' bytes, so the result must outlive them.
 */
#include <algorithm>
#include <iterator>
#include <map>

#include "output/image_layout.h"

#include "base/asm_error.h"

std::vector<AddressSpan> address_spans(const AssemblyResult& r) {
  std::vector<AddressSpan> spans;
  for (const FinishedSegment& seg : r.segments) {
    if (!seg.stored) continue;
    const std::vector<std::uint8_t>& bytes = seg.bytes();
    if (bytes.empty()) continue;
    Int end;
    if (__builtin_add_overflow(seg.origin, static_cast<Int>(bytes.size()), &end))
      throw AsmError("segment " + seg.name + " ends beyond the largest address");
    spans.push_back({seg.origin, &bytes});
  }
  return spans;
}

// The range is half-open: hi is one past the last byte. A missing bound comes from the lowest
// origin or highest end among the spans.
ImageRange ranged_image_range(const std::vector<AddressSpan>& spans, std::optional<Int> start,
                              std::optional<Int> end) {
  if (spans.empty()) {
    if (!start) return {0, end.value_or(0)};
    // With both bounds given, empty spans are harmless below, since front() is read only for a
    // missing bound.
    if (!end)
      throw AsmError("--bin-start given without --bin-end, and there is no data to end the image "
                     "at");
  }
  ImageRange r;
  if (start) {
    r.lo = *start;
  } else {
    r.lo = spans.front().origin;
    for (const AddressSpan& s : spans) r.lo = std::min(r.lo, s.origin);
  }
  if (end) {
    r.hi = *end;
  } else {
    r.hi = spans.front().origin;
    // address_spans checked that origin + size does not overflow.
    for (const AddressSpan& s : spans)
      r.hi = std::max(r.hi, s.origin + static_cast<Int>(s.bytes->size()));
  }
  if (r.hi < r.lo) throw AsmError("--bin-end is before --bin-start");
  return r;
}

std::vector<ByteRun> absolute_runs(const AssemblyResult& result) {
  // Each span is painted over what is there: the runs it overlaps are cut
  // back to the parts outside it. address_spans checked that no span ends
  // beyond the largest address.
  std::map<Int, ByteRun> cover;  // by start
  // The part of a run from address `from` on.
  auto tail = [](const ByteRun& r, Int from) {
    const auto skip = static_cast<size_t>(from - r.start);
    return ByteRun{from, r.data + skip, r.size - skip};
  };
  for (const AddressSpan& s : address_spans(result)) {
    const Int lo = s.origin, hi = s.origin + static_cast<Int>(s.bytes->size());
    // Runs in cover never overlap, so only the one just before lo can reach into the new span from
    // below.
    auto it = cover.lower_bound(lo);
    if (it != cover.begin()) {
      auto before = std::prev(it);
      ByteRun& r = before->second;
      const Int r_end = r.start + static_cast<Int>(r.size);
      if (r_end > lo) {
        // The tail is taken before r.size shrinks, because it is computed from the old size. A run
        // $8000-$80FF hit by a span $8040-$804F leaves $40 bytes at $8000 and $B0 at $8050.
        if (r_end > hi) cover[hi] = tail(r, hi);
        r.size = static_cast<size_t>(lo - r.start);
      }
    }
    while (it != cover.end() && it->first < hi) {
      // Copied because erase destroys the map's entry while its tail may still be needed.
      const ByteRun r = it->second;
      const Int r_end = r.start + static_cast<Int>(r.size);
      it = cover.erase(it);
      if (r_end > hi) {
        cover[hi] = tail(r, hi);
        break;
      }
    }
    cover[lo] = ByteRun{lo, s.bytes->data(), s.bytes->size()};
  }
  std::vector<ByteRun> runs;
  runs.reserve(cover.size());
  for (const auto& [start, r] : cover)
    if (r.size) runs.push_back(r);
  return runs;
}

// Runs arrive in ascending order without overlap, so each byte belongs at the map's end and the
// hint spares a search.
std::map<Int, std::uint8_t> absolute_bytes(const AssemblyResult& result) {
  std::map<Int, std::uint8_t> mem;
  for (const ByteRun& r : absolute_runs(result))
    for (size_t i = 0; i < r.size; ++i) mem.emplace_hint(mem.end(), r.start + static_cast<Int>(i), r.data[i]);
  return mem;
}

std::vector<std::uint8_t> make_image(const AssemblyResult& result, std::optional<Int> start,
                                     std::optional<Int> end, Int fill) {
  std::vector<std::uint8_t> out;
  // Without bounds, origins and fill play no part: gaps are not padded and overlapping segments
  // are all kept.
  if (!start && !end) {
    size_t total = 0;
    for (const FinishedSegment& seg : result.segments)
      if (seg.stored) total += seg.bytes().size();
    out.reserve(total);
    for (const FinishedSegment& seg : result.segments) {
      if (!seg.stored) continue;
      const std::vector<std::uint8_t>& bytes = seg.bytes();
      out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
  }

  std::vector<AddressSpan> spans = address_spans(result);
  if (spans.empty() && !start) return out;
  ImageRange r = ranged_image_range(spans, start, end);
  Int length;
  // Checked before the buffer is allocated; the message shows hi - 1 because hi is exclusive.
  if (__builtin_sub_overflow(r.hi, r.lo, &length) || length > MAX_IMAGE_BYTES) {
    throw AsmError("ranged image $" + hex4(r.lo) + "-$" + hex4(r.hi - 1) +
                   " is too large (more than " + std::to_string(MAX_IMAGE_BYTES) + " bytes)");
  }
  out.assign(static_cast<size_t>(length), static_cast<std::uint8_t>(low_bits(fill, 8)));
  // Paint the spans in order, clipped to the range, so later segments win.
  for (const AddressSpan& s : spans) {
    Int s_end = s.origin + static_cast<Int>(s.bytes->size());
    // For the range $8000-$800F, a span of 16 bytes at $7FF8 gives from $8000 and to $8008: its
    // bytes 8 to 15 land at out[0] to out[7].
    Int from = std::max(s.origin, r.lo), to = std::min(s_end, r.hi);
    if (from >= to) continue;
    std::copy(s.bytes->begin() + (from - s.origin), s.bytes->begin() + (to - s.origin),
              out.begin() + (from - r.lo));
  }
  return out;
}
