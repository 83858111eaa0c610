#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "base/numbers.h"

#include <vector>

#include "output/image_layout.h"

// Intel HEX text (32-bit linear addressing) of the bytes of ascending,
// non-overlapping, non-empty runs.
std::string to_intel_hex(const std::vector<ByteRun>& runs, int record_size = 16);
// The same for an absolute address map.
std::string to_intel_hex(const std::map<Int, std::uint8_t>& mem, int record_size = 16);
