#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "asm/numbers.h"

// One line of program text: the canonical absolute path of its file, its
// 1-based number there, and its raw text without the line end.
struct SourceLine {
  std::string file;
  Int line_no = 0;
  std::string text;
};

// One row of the listing, captured in the emitting pass.
struct ListingEntry {
  std::string file;
  Int line_no = 0;
  std::string seg;
  Int addr = 0;
  std::vector<std::uint8_t> data;
  std::string text;
};
