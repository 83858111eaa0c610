#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/numbers.h"
#include "base/returned_memory.h"

// Where the paths and line texts of one assembly live: the assembler owns
// its store and makes it its thread's current one for as long as it lives
// (CurrentTextStore); its result keeps the store alive. Outside any
// assembler, a store that lasts as long as the process takes them (tools and
// tests that make lines by hand).
class TextStore {
 public:
  TextStore();
  ~TextStore();
  TextStore(const TextStore&) = delete;
  TextStore& operator=(const TextStore&) = delete;

  // The store paths and texts go to on this thread now.
  static TextStore& current();

 private:
  friend class FilePath;
  friend class LineText;
  friend class CurrentTextStore;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Makes `store` the current one on this thread while it lives.
class CurrentTextStore {
 public:
  explicit CurrentTextStore(TextStore* store);
  ~CurrentTextStore();
  CurrentTextStore(const CurrentTextStore&) = delete;
  CurrentTextStore& operator=(const CurrentTextStore&) = delete;

 private:
  TextStore* previous_;
};

// A file's path text, interned in the current text store: every line of a
// file holds the same pointer, so the line lists of a large program cost one
// word per line for it.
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

// A line's text. The characters live in the current text store: a source
// file is kept there whole and its lines view it, so a program's line list
// holds no copy of its source and no buffer per line. Any other text a line
// is given is copied into the store.
//
// Twelve bytes, aligned to four, so that a line of a line list (path, number,
// text) takes 24 bytes. A text is at most 4 GB - 1 long; a longer one is an
// error (AsmError).
class [[gnu::packed, gnu::aligned(4)]] LineText {
 public:
  LineText() = default;
  LineText(std::string_view text) { set(copy_in(text)); }
  LineText(const std::string& text) { set(copy_in(text)); }
  LineText(const char* text) { set(copy_in(text)); }
  // Views a text the caller keeps alive for as long as the line is used.
  static LineText viewing(std::string_view text) {
    LineText t;
    t.set(text);
    return t;
  }
  // Moves a whole text (a file's contents) into the store and views it there.
  static std::string_view keep(std::string&& text);

  std::string_view view() const { return {p_, n_}; }
  operator std::string_view() const { return view(); }
  std::string str() const { return std::string(view()); }
  bool empty() const { return n_ == 0; }
  size_t size() const { return n_; }
  const char* data() const { return p_; }
  char operator[](size_t i) const { return p_[i]; }
  char front() const { return p_[0]; }
  char back() const { return p_[n_ - 1]; }
  size_t find(char c, size_t from = 0) const { return view().find(c, from); }
  size_t find(std::string_view s, size_t from = 0) const { return view().find(s, from); }
  std::string_view substr(size_t at, size_t n = std::string_view::npos) const {
    return view().substr(at, n);
  }

  friend bool operator==(const LineText& a, std::string_view b) { return a.view() == b; }
  friend std::string operator+(const LineText& a, std::string_view b) {
    std::string out(a.view());
    out += b;
    return out;
  }
  friend std::string operator+(const std::string& a, const LineText& b) {
    std::string out = a;
    out += b.view();
    return out;
  }
  friend std::ostream& operator<<(std::ostream& os, const LineText& t) { return os << t.view(); }

 private:
  static std::string_view copy_in(std::string_view text);
  [[noreturn]] static void too_long(size_t size);
  void set(std::string_view text) {
    if (text.size() > UINT32_MAX) too_long(text.size());
    p_ = text.data();
    n_ = static_cast<std::uint32_t>(text.size());
  }
  const char* p_ = nullptr;
  std::uint32_t n_ = 0;
};

// The last component of a path text.
inline std::string_view base_name(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// One line of program text: the canonical absolute path of its file, its
// 1-based number there, and its raw text without the line end. A file has at
// most 2147483647 lines (the loader says so when one has more).
struct SourceLine {
  FilePath file;
  std::int32_t line_no = 0;
  LineText text;
};
static_assert(sizeof(SourceLine) == 24, "a line list costs 24 bytes a line");

// A program's lines as the text stages hand them on. A deque, so that the
// last stage's consumer can free the lines it has taken block by block, in
// memory that goes back to the system as it does.
using LineList = std::deque<SourceLine, ReturnedAllocator<SourceLine>>;
