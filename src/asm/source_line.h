#pragma once
#include <cstdint>
#include <deque>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "asm/numbers.h"
#include "asm/returned_memory.h"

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

// A line's text. The characters live in a store that lasts as long as the
// process: a source file is kept there whole and its lines view it, so a
// program's line list holds no copy of its source and no buffer per line.
// Any other text a line is given is copied into the store.
class LineText {
 public:
  LineText() = default;
  LineText(std::string_view text) : v_(copy_in(text)) {}
  LineText(const std::string& text) : v_(copy_in(text)) {}
  LineText(const char* text) : v_(copy_in(text)) {}
  // Views a text the caller keeps alive for as long as the line is used.
  static LineText viewing(std::string_view text) {
    LineText t;
    t.v_ = text;
    return t;
  }
  // Moves a whole text (a file's contents) into the store and views it there.
  static std::string_view keep(std::string&& text);
  // Frees every stored text. Only for a process that runs one assembly after
  // another (the fuzz drivers), once no line of the earlier ones is in use.
  static void release_all();

  std::string_view view() const { return v_; }
  operator std::string_view() const { return v_; }
  std::string str() const { return std::string(v_); }
  bool empty() const { return v_.empty(); }
  size_t size() const { return v_.size(); }
  const char* data() const { return v_.data(); }
  char operator[](size_t i) const { return v_[i]; }
  char front() const { return v_.front(); }
  char back() const { return v_.back(); }
  size_t find(char c, size_t from = 0) const { return v_.find(c, from); }
  size_t find(std::string_view s, size_t from = 0) const { return v_.find(s, from); }
  std::string_view substr(size_t at, size_t n = std::string_view::npos) const {
    return v_.substr(at, n);
  }

  friend bool operator==(const LineText& a, std::string_view b) { return a.v_ == b; }
  friend std::string operator+(const LineText& a, std::string_view b) {
    std::string out(a.v_);
    out += b;
    return out;
  }
  friend std::string operator+(const std::string& a, const LineText& b) {
    std::string out = a;
    out += b.v_;
    return out;
  }
  friend std::ostream& operator<<(std::ostream& os, const LineText& t) { return os << t.v_; }

 private:
  static std::string_view copy_in(std::string_view text);
  std::string_view v_;
};

// One line of program text: the canonical absolute path of its file, its
// 1-based number there, and its raw text without the line end.
struct SourceLine {
  FilePath file;
  Int line_no = 0;
  LineText text;
};

// A program's lines as the text stages hand them on. A deque, so that the
// last stage's consumer can free the lines it has taken block by block, in
// memory that goes back to the system as it does.
using LineList = std::deque<SourceLine, ReturnedAllocator<SourceLine>>;

// One row of the listing, captured in the emitting pass.
struct ListingEntry {
  FilePath file;
  Int line_no = 0;
  std::string seg;
  Int addr = 0;
  std::vector<std::uint8_t> data;
  std::string text;
};
