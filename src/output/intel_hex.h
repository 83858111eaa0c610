#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "asm/numbers.h"

// Intel HEX text (32-bit linear addressing) of an absolute address map.
std::string to_intel_hex(const std::map<Int, std::uint8_t>& mem, int record_size = 16);
