// STUB: replaced by the Intel HEX writer.
#include "output/intel_hex.h"

std::string to_intel_hex(const std::map<Int, std::uint8_t>&, int) { return ":00000001FF\n"; }
