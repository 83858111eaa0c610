#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "asm/numbers.h"

// A file's path text, interned: every line of a file holds the same pointer,
// so the line lists of a large program cost one word per line for it. The
// texts live as long as the process (a run names only a handful of files).
class FilePath {
 public:
  FilePath() : p_(intern({})) {}
  FilePath(std::string_view text) : p_(intern(text)) {}
  FilePath(const std::string& text) : p_(intern(text)) {}
  FilePath(const char* text) : p_(intern(text)) {}

  const std::string& str() const { return *p_; }
  operator const std::string&() const { return *p_; }
  operator std::string_view() const { return *p_; }
  const char* c_str() const { return p_->c_str(); }
  bool empty() const { return p_->empty(); }
  size_t size() const { return p_->size(); }

  // Equal texts are the same interned string.
  friend bool operator==(const FilePath& a, const FilePath& b) { return a.p_ == b.p_; }
  friend bool operator==(const FilePath& a, std::string_view b) { return *a.p_ == b; }
  friend bool operator==(const FilePath& a, const std::string& b) { return *a.p_ == b; }
  friend bool operator==(const FilePath& a, const char* b) { return *a.p_ == b; }
  friend std::string operator+(const FilePath& a, std::string_view b) {
    std::string out = *a.p_;
    out += b;
    return out;
  }
  friend std::string operator+(const FilePath& a, const char* b) { return *a.p_ + b; }
  friend std::string operator+(const FilePath& a, const std::string& b) { return *a.p_ + b; }
  friend std::string operator+(const std::string& a, const FilePath& b) { return a + *b.p_; }
  friend std::string operator+(const char* a, const FilePath& b) { return a + *b.p_; }
  friend std::ostream& operator<<(std::ostream& os, const FilePath& f) { return os << *f.p_; }

 private:
  static const std::string* intern(std::string_view text);
  const std::string* p_;
};

// One line of program text: the canonical absolute path of its file, its
// 1-based number there, and its raw text without the line end.
struct SourceLine {
  FilePath file;
  Int line_no = 0;
  std::string text;
};

// One row of the listing, captured in the emitting pass.
struct ListingEntry {
  FilePath file;
  Int line_no = 0;
  std::string seg;
  Int addr = 0;
  std::vector<std::uint8_t> data;
  std::string text;
};
