#pragma once
// The image and where the bytes of the stored (non-RAM) segments lie in the
// address space: shared by the image, the address map and the map file's
// range line.
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "asm/result/assembly_result.h"
#include "base/numbers.h"

// One finished non-RAM segment: its bytes belong to origin, origin + 1, ...
struct AddressSpan {
  Int origin = 0;
  const std::vector<std::uint8_t>* bytes = nullptr;
};

// The non-empty stored segments in order (failing on one longer than its
// fixed size, or ending beyond the largest address); later spans win where
// they overlap.
std::vector<AddressSpan> address_spans(const AssemblyResult& r);

// Bytes at consecutive addresses from `start`, viewing a segment's data.
struct ByteRun {
  Int start = 0;
  const std::uint8_t* data = nullptr;
  size_t size = 0;
};

// What the stored segments leave at each address, later segments winning, as
// non-empty runs in ascending address order that do not overlap (runs may
// touch). They view the segments' data.
std::vector<ByteRun> absolute_runs(const AssemblyResult& r);

// A ranged image covers lo .. hi - 1.
struct ImageRange {
  Int lo = 0;
  Int hi = 0;
};

// The bounds of the ranged image for the given start and end (at least one
// of them set): an omitted start is the lowest address with data, an omitted
// end the highest plus one. With no data and no start the range is 0 .. end.
// Fails when the end lies before the start, and when a start is given with
// neither an end nor any data to take one from.
ImageRange ranged_image_range(const std::vector<AddressSpan>& spans, std::optional<Int> start,
                              std::optional<Int> end);

// The image: the stored segments back to back, or, with a start or an end,
// the bytes of that address range with gaps filled with `fill`.
std::vector<std::uint8_t> make_image(const AssemblyResult& r, std::optional<Int> start,
                                     std::optional<Int> end, Int fill);
// Every stored byte by address (later segments winning).
std::map<Int, std::uint8_t> absolute_bytes(const AssemblyResult& r);
