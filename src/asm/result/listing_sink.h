#pragma once
// Where the emitting pass hands the listing: one row per line it handles, and
// only when a listing is asked for. The listing file writer is one sink; the
// rows kept in memory (ListingRows) are another.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "asm/text/source_line.h"
#include "base/numbers.h"

// A row as the emitting pass sees it. The views last for the call only: the
// bytes are what the line wrote into the segment it began in, as they are
// right after it (a later line that moves the counter back may overwrite
// them, and the row keeps what was there first).
struct ListingRow {
  FilePath file;
  Int line_no = 0;
  std::string_view seg;
  Int addr = 0;
  std::span<const std::uint8_t> data;
  std::string_view text;  // the line's text, trailing blanks dropped
};

class ListingSink {
 public:
  virtual ~ListingSink() = default;
  // An emitting pass begins: the rows of an earlier one (a tentative pass
  // that was dropped) no longer count.
  virtual void restart() = 0;
  virtual void add_row(const ListingRow& row) = 0;
};

// One row, kept.
struct ListingEntry {
  FilePath file;
  Int line_no = 0;
  std::string seg;
  Int addr = 0;
  std::vector<std::uint8_t> data;
  std::string text;
};

// Keeps the rows in memory.
class ListingRows final : public ListingSink {
 public:
  void restart() override { rows.clear(); }
  void add_row(const ListingRow& r) override {
    rows.push_back(ListingEntry{r.file, r.line_no, std::string(r.seg), r.addr,
                                std::vector<std::uint8_t>(r.data.begin(), r.data.end()),
                                std::string(r.text)});
  }
  std::vector<ListingEntry> rows;
};
