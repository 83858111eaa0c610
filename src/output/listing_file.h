#pragma once
// Listing rows as text: the file's first lines and one row, shared by the
// writer of captured rows and by the emitting pass when it writes the rows
// straight into the file's text.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/numbers.h"

inline constexpr std::string_view LISTING_BANNER = "ZAVO6502 v0.4 listing\n\n";

void append_listing_row(std::string& out, std::string_view file, Int line_no, std::string_view seg,
                        Int addr, std::span<const std::uint8_t> data, std::string_view text);

// The same rows for a whole pass: the file-name and segment columns are made
// once for each run of rows that share them.
class ListingRowWriter {
 public:
  void append(std::string& out, std::string_view file, Int line_no, std::string_view seg, Int addr,
              std::span<const std::uint8_t> data, std::string_view text);

 private:
  // The file is known by where its text lives: file paths are interned
  // for the life of the process, so one place holds one path.
  const char* file_at_ = nullptr;
  size_t file_size_ = 0;
  std::string file_column_;  // "name:"
  std::string seg_;
  std::string seg_column_;   // the name padded to its width
  Int last_line_ = 0;        // the line number of the last row
  size_t line_digits_ = 0;   // its digits, in the head after the file column
  std::string head_;         // the last row's head: file, line number, segment
};
