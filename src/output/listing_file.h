#pragma once
// The listing file: rows as text, written as the emitting pass hands them
// over (ListingFile), or from rows kept in memory (format_listing).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "asm/result/listing_sink.h"
#include "base/file_write.h"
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

// The listing file, made during the emitting pass: the rows go into a staged
// file, so that a long listing is not held in memory, and replace the path
// only once finished; dropped unfinished, it leaves the path as it was.
class ListingFile final : public ListingSink {
 public:
  explicit ListingFile(std::string path) : file_(std::move(path)) {}
  void restart() override {
    file_.restart();
    file_.text() = LISTING_BANNER;
  }
  void add_row(const ListingRow& r) override {
    rows_.append(file_.text(), r.file, r.line_no, r.seg, r.addr, r.data, r.text);
    file_.spill_if_large();
  }
  void finish() { file_.finish(); }

 private:
  StagedFile file_;
  ListingRowWriter rows_;
};

// The whole listing text of kept rows.
std::string format_listing(const std::vector<ListingEntry>& rows);
