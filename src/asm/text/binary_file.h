#pragma once
// Whole binary files for INCBIN.
#include <cstdint>
#include <string>
#include <vector>

#include "base/numbers.h"

// No binary include may be larger than this; anything bigger could never fit a
// segment anyway, and reading it would only exhaust memory.
inline constexpr Int MAX_BINARY_FILE_BYTES = Int{64} * 1024 * 1024;

// Reads a regular file whole. A directory, device, FIFO or socket is refused
// before it is opened (so nothing can block), as is a file that cannot be read
// or is too large; each failure is an AsmError naming the path and the reason.
std::vector<std::uint8_t> read_binary_file(const std::string& path);
