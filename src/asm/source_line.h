#pragma once
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "asm/numbers.h"

// A file's path text, shared by every line of that file: copying it copies a
// pointer, so the line lists of a large program do not hold a path each.
class FilePath {
 public:
  FilePath() : p_(empty_text()) {}
  FilePath(std::string text) : p_(std::make_shared<const std::string>(std::move(text))) {}
  FilePath(const char* text) : FilePath(std::string(text)) {}

  const std::string& str() const { return *p_; }
  operator const std::string&() const { return *p_; }
  operator std::string_view() const { return *p_; }
  const char* c_str() const { return p_->c_str(); }
  bool empty() const { return p_->empty(); }
  size_t size() const { return p_->size(); }

  friend bool operator==(const FilePath& a, const FilePath& b) {
    return a.p_ == b.p_ || *a.p_ == *b.p_;
  }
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
  static const std::shared_ptr<const std::string>& empty_text() {
    static const auto e = std::make_shared<const std::string>();
    return e;
  }
  std::shared_ptr<const std::string> p_;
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
