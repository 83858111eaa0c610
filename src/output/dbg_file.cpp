#include "output/dbg_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <deque>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/asm_error.h"
#include "base/file_write.h"

namespace {

// Rows are made in a small buffer through a cursor and appended to the
// file's text when it fills: a large program has hundreds of thousands of
// rows, and appending their many short pieces to the string one at a time
// costs more than making them. A row asks for room once for its fixed part.
// The text goes on to the file as soon as it is large enough, so it never
// outgrows the room taken for it once (a string grown by doubling would be
// new memory each time).
class RowOut {
 public:
  static constexpr std::size_t SIZE = 4096;
  explicit RowOut(StagedFile& file, std::size_t spill_at) : file_(file), spill_at_(spill_at) { keep_room(); }
  char* start() { return buf_; }
  // `p`, or the buffer's start once its text is passed on, with room for n
  // (at most SIZE) characters.
  [[gnu::always_inline]] char* room(char* p, std::size_t n) {
    return static_cast<std::size_t>(buf_ + SIZE - p) >= n ? p : flush(p);
  }
  [[gnu::noinline]] char* flush(char* p) {
    file_.text().append(buf_, p);
    if (file_.text().size() >= spill_at_) {
      file_.spill_if_large();
      keep_room();
    }
    return buf_;
  }
  // Text of any length.
  char* put(char* p, std::string_view s) {
    if (s.size() > SIZE) {
      flush(p);
      file_.text().append(s);
      return buf_;
    }
    p = room(p, s.size());
    std::memcpy(p, s.data(), s.size());
    return p + s.size();
  }

 private:
  // Two pieces are in memory (one being made, one being written): room for
  // one is taken once.
  void keep_room() {
    if (file_.text().capacity() < spill_at_ + SIZE) file_.text().reserve(spill_at_ + SIZE);
  }
  StagedFile& file_;
  std::size_t spill_at_;
  char buf_[SIZE];
};

// A fixed piece of a row (the caller has made room for it).
template <std::size_t N>
char* put(char* p, const char (&s)[N]) {
  std::memcpy(p, s, N - 1);
  return p + N - 1;
}

struct DigitPairs {
  char d[200];
};
constexpr DigitPairs make_digit_pairs() {
  DigitPairs t{};
  for (int i = 0; i < 100; ++i) {
    t.d[2 * i] = static_cast<char>('0' + i / 10);
    t.d[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return t;
}
constexpr DigitPairs DIGIT_PAIRS = make_digit_pairs();

[[gnu::always_inline]] inline char* put_pair(char* p, std::uint32_t v) {
  std::memcpy(p, DIGIT_PAIRS.d + 2 * v, 2);
  return p + 2;
}

// v < 10000, without leading zeros.
[[gnu::always_inline]] inline char* put_small(char* p, std::uint32_t v) {
  if (v < 10) {
    *p = static_cast<char>('0' + v);
    return p + 1;
  }
  if (v < 100) return put_pair(p, v);
  if (v < 1000) {
    *p = static_cast<char>('0' + v / 100);
    return put_pair(p + 1, v % 100);
  }
  return put_pair(put_pair(p, v / 100), v % 100);
}

// Decimal, up to 20 characters at p. The numbers of a row are mostly below
// 10^8: two table steps instead of a general conversion.
[[gnu::always_inline]] inline char* put_dec(char* p, std::uint64_t v) {
  if (v < 10000) return put_small(p, static_cast<std::uint32_t>(v));
  if (v < 100000000) {
    const auto lo = static_cast<std::uint32_t>(v % 10000);
    p = put_small(p, static_cast<std::uint32_t>(v / 10000));
    return put_pair(put_pair(p, lo / 100), lo % 100);
  }
  return std::to_chars(p, p + 20, v).ptr;
}

// A number that mostly goes up a little from one row to the next (row ids,
// line numbers, span ids and starts): kept as text and counted on in place.
class DecRun {
 public:
  // Writes v (16 characters of room at p).
  [[gnu::always_inline]] char* put(char* p, std::uint32_t v) {
    // Unsigned: a number going down is a large step.
    const std::uint32_t step = v - value_;
    char& last = digits_[len_ - 1];
    if (step <= static_cast<std::uint32_t>('9' - last)) {
      last = static_cast<char>(last + step);
      value_ = v;
    } else if (step < 10 && len_ > 1 && digits_[len_ - 2] != '9') {  // one carry
      ++digits_[len_ - 2];
      last = static_cast<char>(last + step - 10);
      value_ = v;
    } else {
      move_to(v);
    }
    std::memcpy(p, digits_, sizeof digits_);
    return p + len_;
  }

 private:
  [[gnu::noinline]] void move_to(std::uint32_t v) {
    const std::uint32_t step = v - value_;
    std::size_t i = len_ - 1;
    const auto last = static_cast<std::uint32_t>(digits_[i] - '0') + step;
    if (step >= 10 || last >= 20) {
      set(v);
      return;
    }
    // One carry into the digits before the last.
    while (i > 0 && digits_[i - 1] == '9') --i;
    if (i == 0) {  // a digit more
      set(v);
      return;
    }
    ++digits_[i - 1];
    for (; i < len_ - 1; ++i) digits_[i] = '0';
    digits_[len_ - 1] = static_cast<char>('0' + last - 10);
    value_ = v;
  }
  void set(std::uint32_t v) {
    len_ = static_cast<std::size_t>(put_dec(digits_, v) - digits_);
    value_ = v;
  }
  char digits_[16] = {'0'};
  std::size_t len_ = 1;
  std::uint32_t value_ = 0;
};

struct HexPairs {
  char d[512];
};
constexpr HexPairs make_hex_pairs() {
  HexPairs t{};
  for (int i = 0; i < 256; ++i) {
    t.d[2 * i] = "0123456789ABCDEF"[i >> 4];
    t.d[2 * i + 1] = "0123456789ABCDEF"[i & 0xF];
  }
  return t;
}
constexpr HexPairs HEX_PAIRS = make_hex_pairs();

// "0x" and at least `width` (at most 16) upper-case hex digits (20
// characters of room), two digits a step.
char* put_hex(char* p, std::uint64_t v, int width) {
  int n = std::max(width, (64 - std::countl_zero(v | 1) + 3) / 4);
  *p++ = '0';
  *p++ = 'x';
  if (n & 1) *p++ = "0123456789ABCDEF"[(v >> (4 * --n)) & 0xF];
  for (; n > 0; n -= 2, p += 2) std::memcpy(p, HEX_PAIRS.d + 2 * ((v >> (4 * (n - 2))) & 0xFF), 2);
  return p;
}

// Set bits of v. std::popcount is a library call where the processor's
// instruction is not assumed, and rows are looked up by it for every
// definition and reference.
[[gnu::always_inline]] inline std::uint32_t bit_count(std::uint64_t v) {
  v -= (v >> 1) & 0x5555555555555555ull;
  v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
  v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<std::uint32_t>((v * 0x0101010101010101ull) >> 56);
}

// A quoted name; the format has no escapes, so a quote cannot appear inside.
char* put_quoted(RowOut& out, char* p, std::string_view s) {
  if (s.size() <= 64) {  // a symbol's name, mostly: copied as it is checked
    p = out.room(p, s.size() + 2);
    *p++ = '"';
    for (char c : s) *p++ = c == '"' ? '\'' : c;
    *p++ = '"';
    return p;
  }
  p = out.room(p, 1);
  *p++ = '"';
  if (s.find('"') == std::string_view::npos) {
    p = out.put(p, s);
  } else {
    for (char c : s) {
      p = out.room(p, 1);
      *p++ = c == '"' ? '\'' : c;
    }
  }
  p = out.room(p, 1);
  *p++ = '"';
  return p;
}

// A part of a row that repeats over many rows (a file's or a segment's),
// made once and copied whole.
struct Piece {
  char text[32];
  std::size_t size = 0;
  // Up to 30 characters: a fixed text, a number and another fixed text.
  template <std::size_t N, std::size_t M>
  Piece(const char (&before)[N], std::uint32_t n, const char (&after)[M]) {
    static_assert(N - 1 + 10 + M - 1 <= sizeof text);
    char* p = put(text, before);
    p = put_dec(p, n);
    size = static_cast<std::size_t>(put(p, after) - text);
  }
  // 32 characters of room at p.
  char* put_at(char* p) const {
    std::memcpy(p, text, sizeof text);
    return p + size;
  }
};

// The rows of one file's lines: which lines have one (a bit a line) and how
// many spans each has (a byte a line, counted on beside from 255), then, once
// numbered, each row's id, counted from the id of the first row of its 64
// lines. A 200k-line program has as many rows: four bytes a line would cost
// more in fresh memory than the counting costs.
class FileRows {
 public:
  std::size_t lines() const { return bits_.size() * 64; }
  // Room for lines below `lines`.
  void reach(std::size_t lines) {
    const std::size_t words = (lines + 63) / 64;
    if (words <= bits_.size()) return;
    bits_.resize(words, 0);
    spans_.resize(words * 64, 0);
  }
  // A row for line i (within reach), with one more span when `span`.
  [[gnu::always_inline]] void mark(std::size_t i, bool span) {
    bits_[i / 64] |= std::uint64_t{1} << (i % 64);
    if (span) {
      std::uint8_t& n = spans_[i];
      if (n < MANY) [[likely]] ++n;
      else ++more_[i];
    }
  }
  bool has(std::size_t i) const { return i < lines() && (bits_[i / 64] >> (i % 64) & 1); }
  std::uint32_t spans(std::size_t i) const {
    if (spans_[i] < MANY) [[likely]] return spans_[i];
    auto it = more_.find(i);
    return MANY + (it == more_.end() ? 0 : it->second);
  }
  // Gives the rows ids from `first` on, in line order; the id after the last.
  std::uint32_t number(std::uint32_t first) {
    before_.resize(bits_.size());
    for (std::size_t w = 0; w < bits_.size(); ++w) {
      before_[w] = first;
      first += bit_count(bits_[w]);
    }
    return first;
  }
  // The id of line i's row (numbered).
  [[gnu::always_inline]] std::uint32_t row(std::size_t i) const {
    const std::uint64_t below = bits_[i / 64] & ((std::uint64_t{1} << (i % 64)) - 1);
    return before_[i / 64] + bit_count(below);
  }
  // Calls f(line) for each line with a row, in order.
  template <class F>
  [[gnu::always_inline]] void for_each(F&& f) const {
    const std::uint64_t* const bits = bits_.data();
    const std::size_t words = bits_.size();
    for (std::size_t w = 0; w < words; ++w)
      for (std::uint64_t b = bits[w]; b; b &= b - 1) f(w * 64 + static_cast<std::size_t>(std::countr_zero(b)));
  }

 private:
  static constexpr std::uint8_t MANY = 255;
  std::vector<std::uint64_t> bits_;
  std::vector<std::uint8_t> spans_;
  std::unordered_map<std::size_t, std::uint32_t> more_;  // spans beyond MANY
  std::vector<std::uint32_t> before_;                     // by 64 lines
};

}  // namespace

void write_dbg_file(const AssemblyResult& r, const std::string& image_path,
                    const std::string& path) {
  // Files: everything the assembly read, in the order it read them, then any
  // other file a line or definition names.
  std::deque<std::string> files;  // a deque: file_id views its texts
  std::unordered_map<std::string_view, std::size_t> file_id;
  auto file_of = [&](const std::string& path) {
    auto it = file_id.find(path);
    if (it != file_id.end()) return it->second;
    files.push_back(path);
    file_id.emplace(files.back(), files.size() - 1);
    return files.size() - 1;
  };
  for (const std::string& dep : r.dependencies) file_of(dep);
  // Lines name their file by an interned path: a program names few files, so
  // the pointers are looked up in a short list rather than hashed each time,
  // the last one found first (lines come in runs of one file).
  std::vector<std::pair<const std::string*, std::uint32_t>> by_pointer;
  const std::string* last_path = nullptr;
  std::uint32_t last_file = 0;
  // Per file, its rows by line number, each made at once as long as the
  // program's lines reach in its file.
  std::vector<FileRows> mark;
  const std::vector<std::pair<const std::string*, std::size_t>> lines_in_file = r.line_spans.lines_by_file();
  auto file_of_path = [&](const FilePath& path) __attribute__((always_inline)) {
    const std::string* key = &path.str();
    if (key == last_path) return last_file;
    auto it = std::find_if(by_pointer.begin(), by_pointer.end(),
                           [&](const auto& e) { return e.first == key; });
    if (it == by_pointer.end()) {
      it = by_pointer.insert(by_pointer.end(),
                             {key, static_cast<std::uint32_t>(file_of(path.str()))});
      auto known = std::find_if(lines_in_file.begin(), lines_in_file.end(),
                                [&](const auto& e) { return e.first == key; });
      if (known != lines_in_file.end()) {
        if (it->second >= mark.size()) mark.resize(it->second + 1);
        mark[it->second].reach(known->second);
      }
    }
    last_path = key;
    last_file = it->second;
    return last_file;
  };
  auto grow_marks = [&](std::uint32_t f, std::size_t i) {
    if (f >= mark.size()) mark.resize(f + 1);
    mark[f].reach(std::max(i + 1, mark[f].lines() * 2));
  };
  auto line_index = [](std::int32_t line) { return static_cast<std::size_t>(std::max<std::int32_t>(line, 0)); };
  auto mark_line = [&](std::uint32_t f, std::int32_t line, bool span) __attribute__((always_inline)) {
    const std::size_t i = line_index(line);
    if (f >= mark.size() || i >= mark[f].lines()) grow_marks(f, i);
    mark[f].mark(i, span);
  };
  // Spans: each line's own, then the invocation lines' over their expansions.
  const ProgramSpans& line_spans = r.line_spans;
  const std::size_t span_count = line_spans.size() + r.call_spans.size();
  // Calls f(i, file, line) for each span in id order.
  // The writer's file id and line number of a program line; lines are met
  // mostly in increasing order, so the run last found is tried first.
  struct PlaceWalk {
    PlaceCursor cursor;
    std::uint32_t first = 1, end = 0;  // the run's lines: none yet
    std::uint32_t file = 0;
    std::int32_t base = 0;  // line number minus line index
  };
  auto new_walk = [&] { return PlaceWalk{PlaceCursor(line_spans.places)}; };
  auto place_of = [&](PlaceWalk& w, std::uint32_t li) __attribute__((always_inline)) {
    if (li < w.first || li >= w.end) [[unlikely]] {
      const LinePlace& run = w.cursor.run_of(li);
      const auto k = static_cast<std::size_t>(&run - line_spans.places.data());
      w.first = run.first;
      w.end = k + 1 < line_spans.places.size() ? line_spans.places[k + 1].first : UINT32_MAX;
      w.file = file_of_path(run.file);
      w.base = run.line_no - static_cast<std::int32_t>(run.first);
    }
    return std::pair<std::uint32_t, std::int32_t>{w.file, w.base + static_cast<std::int32_t>(li)};
  };
  // Calls f(i, file, line) for each span in id order.
  auto for_each_span_place = [&](auto&& f) __attribute__((always_inline)) {
    PlaceWalk walk = new_walk();
    line_spans.for_each([&](std::size_t i, std::uint32_t li, std::uint32_t, std::uint32_t, std::uint32_t)
                            __attribute__((always_inline)) {
                              const auto [file, line] = place_of(walk, li);
                              f(i, file, line);
                            });
    for (std::size_t i = 0; i < r.call_spans.size(); ++i) {
      const LineSpan& s = r.call_spans[i];
      f(line_spans.size() + i, file_of_path(s.file), s.line_no);
    }
  };
  // Usually (one file, no macros) the spans come in the rows' order already
  // and need no sorting by row.
  bool spans_in_row_order = true;
  std::uint64_t last_key = 0;
  for_each_span_place([&](std::size_t, std::uint32_t f, std::int32_t line) __attribute__((always_inline)) {
    mark_line(f, line, true);
    const std::uint64_t key = (std::uint64_t{f} << 32) | line_index(line);
    spans_in_row_order = spans_in_row_order && key >= last_key;
    last_key = key;
  });

  // Symbols in name id order: ids need only be dense, and this needs no
  // sorting and no lookup by name. Their definitions are looked up again
  // when their rows are written, rather than kept here a second time.
  auto def_of = [&](int id, bool label) -> const DefSite* {  // none: no source line to point at
    if (label) return r.definitions.find(id);
    auto it = r.constant_definitions.find(id);
    return it != r.constant_definitions.end() ? &it->second : nullptr;
  };
  std::vector<int> syms = r.symbols.ids();
  const NameTable& names = *r.names;
  std::vector<std::int32_t> sym_of(names.size(), -1);  // by name id: its row
  std::size_t sym_count = 0;
  for (int id : syms) {
    const DefSite* site = def_of(id, !r.constants.has(id));
    if (!site) continue;
    mark_line(file_of_path(site->file), static_cast<std::int32_t>(site->line_no), false);
    if (static_cast<std::size_t>(id) < sym_of.size())
      sym_of[static_cast<std::size_t>(id)] = static_cast<std::int32_t>(sym_count);
    syms[sym_count++] = id;
  }
  syms.resize(sym_count);
  // The lines naming each symbol, grouped by symbol row (ref_at[row] ..
  // ref_at[row + 1] in ref_lines, filled once the rows have ids). Counted one
  // place on, so that filling moves each group's start to its end, which is
  // the next group's start.
  std::vector<std::uint32_t> ref_at(syms.size() + 2, 0);
  // Calls f(i, file, line) for each reference to a symbol with a row.
  auto for_each_ref_place = [&](auto&& f) __attribute__((always_inline)) {
    PlaceWalk walk = new_walk();
    const std::int32_t* const row_of_name = sym_of.data();
    const std::size_t names_count = sym_of.size();
    r.refs.for_each([&](int name, std::uint32_t li) __attribute__((always_inline)) {
      const auto id = static_cast<std::size_t>(name);
      if (id >= names_count || row_of_name[id] < 0) return;
      const auto [file, line] = place_of(walk, li);
      f(static_cast<std::size_t>(row_of_name[id]), file, line);
    });
  };
  for_each_ref_place([&](std::size_t row, std::uint32_t f, std::int32_t line) __attribute__((always_inline)) {
    mark_line(f, line, false);
    ++ref_at[row + 2];
  });
  for (std::size_t i = 2; i < ref_at.size(); ++i) ref_at[i] += ref_at[i - 1];

  // Row ids by file and line, so that a reader sees each file's lines in
  // order; each row's span count (its spans come one after another in row
  // order), a byte a row where most rows have one span.
  std::size_t line_count = 0;
  for (FileRows& m : mark) line_count = m.number(static_cast<std::uint32_t>(line_count));
  auto row_of = [&](std::size_t f, std::int32_t line) __attribute__((always_inline)) {
    return mark[f].row(line_index(line));
  };
  std::vector<std::uint32_t> span_ids;  // by place in row order: the span's id
  if (!spans_in_row_order) {
    span_ids.resize(span_count);
    std::vector<std::uint32_t> fill(line_count);  // by row: where its next span goes
    std::uint32_t row = 0, at = 0;
    for (const FileRows& m : mark)
      m.for_each([&](std::size_t line) {
        fill[row++] = at;
        at += m.spans(line);
      });
    for_each_span_place([&](std::size_t i, std::uint32_t f, std::int32_t line) __attribute__((always_inline)) {
      span_ids[fill[row_of(f, line)]++] = static_cast<std::uint32_t>(i);
    });
  }
  std::vector<std::uint32_t> ref_lines(ref_at.back());
  for_each_ref_place([&](std::size_t row, std::uint32_t f, std::int32_t line) __attribute__((always_inline)) {
    ref_lines[ref_at[row + 1]++] = row_of(f, line);
  });
  // Only a program with macros has macro rows.
  std::vector<unsigned char> macro(r.macro_lines.empty() ? 0 : line_count, 0);
  for (const DefSite& site : r.macro_lines) {
    const std::size_t f = file_of_path(site.file);
    const auto i = static_cast<std::size_t>(std::max<Int>(site.line_no, 0));
    if (f < mark.size() && mark[f].has(i)) macro[mark[f].row(i)] = 1;
  }

  // Everything that can fail is done before the first row is written.
  std::vector<struct stat> file_stats(files.size());
  for (std::size_t i = 0; i < files.size(); ++i)
    if (::stat(files[i].c_str(), &file_stats[i]) != 0)
      throw AsmError("cannot examine " + files[i] + " for the debug-info file");

  // A large file goes on to its temporary file 128 KB at a time, as the
  // listing does, instead of being held whole.
  constexpr std::size_t SPILL_AT = std::size_t{1} << 17;
  StagedFile file(path, SPILL_AT);
  RowOut out(file, SPILL_AT);
  char* p = out.start();
  p = put(p, "version\tmajor=2,minor=0\n");
  p = put(p, "info\tcsym=0,file=");
  p = put_dec(p, files.size());
  p = put(p, ",lib=0,line=");
  p = put_dec(p, line_count);
  p = put(p, ",mod=1,scope=1,seg=");
  p = put_dec(p, r.segments.size());
  p = put(p, ",span=");
  p = put_dec(p, span_count);
  p = put(p, ",sym=");
  p = put_dec(p, syms.size());
  p = put(p, ",type=0\n");

  for (std::size_t i = 0; i < files.size(); ++i) {
    const struct stat& st = file_stats[i];
    p = out.room(p, 32);
    p = put(p, "file\tid=");
    p = put_dec(p, i);
    p = put(p, ",name=");
    p = put_quoted(out, p, files[i]);
    p = out.room(p, 80);
    p = put(p, ",size=");
    p = put_dec(p, static_cast<std::uint64_t>(st.st_size));
    p = put(p, ",mtime=");
    p = put_hex(p, static_cast<std::uint64_t>(st.st_mtime) & 0xFFFFFFFFu, 8);
    p = put(p, ",mod=0\n");
  }

  // Row ids, line numbers and span ids mostly count up by one.
  DecRun row_no, line_no, span_no;
  // The arrays the rows read, held here: the compiler cannot tell that the
  // characters written do not change them.
  std::uint32_t next_span = 0;
  const unsigned char* const macro_row = macro.empty() ? nullptr : macro.data();
  const std::uint32_t* const sorted_spans = span_ids.data();
  std::uint32_t id = 0;
  for (std::size_t f = 0; f < mark.size(); ++f) {
    const Piece file_part(",file=", static_cast<std::uint32_t>(f), ",line=");
    const FileRows& rows = mark[f];
    rows.for_each([&](std::size_t line) __attribute__((always_inline)) {
      p = out.room(p, 128);
      p = put(p, "line\tid=");
      p = row_no.put(p, id);
      p = file_part.put_at(p);
      p = line_no.put(p, static_cast<std::uint32_t>(line));
      if (macro_row && macro_row[id]) p = put(p, ",type=2,count=1");
      const std::uint32_t first = next_span;
      next_span += rows.spans(line);
      const std::uint32_t end = next_span;
      if (first != end) {
        p = put(p, ",span=");
        p = span_no.put(p, spans_in_row_order ? first : sorted_spans[first]);
        for (std::uint32_t k = first + 1; k < end; ++k) {
          p = out.room(p, 32);
          *p++ = '+';
          p = span_no.put(p, spans_in_row_order ? k : sorted_spans[k]);
        }
      }
      *p++ = '\n';
      ++id;
    });
  }

  p = out.room(p, 32);
  p = put(p, "mod\tid=0,name=");
  p = put_quoted(out, p, files.empty() ? std::string_view() : std::string_view(files.front()));
  p = out.room(p, 32);
  p = put(p, ",file=0\n");

  // Stored segments lie back to back in the image, in result order.
  Int offset = 0;
  for (std::size_t i = 0; i < r.segments.size(); ++i) {
    const FinishedSegment& seg = r.segments[i];
    const Int size = seg.size();
    p = out.room(p, 32);
    p = put(p, "seg\tid=");
    p = put_dec(p, i);
    p = put(p, ",name=");
    p = put_quoted(out, p, seg.name);
    p = out.room(p, 96);
    p = put(p, ",start=");
    p = put_hex(p, static_cast<std::uint64_t>(seg.origin), 6);
    p = put(p, ",size=");
    p = put_hex(p, static_cast<std::uint64_t>(size), 4);
    const bool zp = !seg.stored && seg.origin >= 0 && seg.origin + size <= 0x100;
    p = zp ? put(p, ",addrsize=zeropage") : put(p, ",addrsize=absolute");
    if (seg.stored) {
      p = put(p, ",type=ro,oname=");
      p = put_quoted(out, p, image_path);
      p = out.room(p, 32);
      p = put(p, ",ooffs=");
      p = put_dec(p, static_cast<std::uint64_t>(offset));
      offset += static_cast<Int>(seg.bytes().size());
    } else {
      p = put(p, ",type=rw");
    }
    *p++ = '\n';
  }

  DecRun span_row, span_start;
  std::vector<Piece> seg_parts;
  seg_parts.reserve(r.segments.size());
  for (std::size_t i = 0; i < r.segments.size(); ++i)
    seg_parts.emplace_back(",seg=", static_cast<std::uint32_t>(i), ",start=");
  const Piece* const parts = seg_parts.data();
  const std::size_t part_count = seg_parts.size();
  auto span_row_at = [&](char* p, std::size_t i, std::uint32_t segment, std::uint32_t offset,
                         std::uint32_t size) __attribute__((always_inline)) {
    p = out.room(p, 96);
    p = put(p, "span\tid=");
    p = span_row.put(p, static_cast<std::uint32_t>(i));
    if (segment < part_count) {
      p = parts[segment].put_at(p);
    } else {
      p = put(p, ",seg=");
      p = put_dec(p, segment);
      p = put(p, ",start=");
    }
    p = span_start.put(p, offset);
    p = put(p, ",size=");
    p = put_dec(p, size);
    *p++ = '\n';
    return p;
  };
  line_spans.for_each([&](std::size_t i, std::uint32_t, std::uint32_t segment, std::uint32_t offset,
                          std::uint32_t size) __attribute__((always_inline)) {
    p = span_row_at(p, i, segment, offset, size);
  });
  for (std::size_t j = 0; j < r.call_spans.size(); ++j) {
    const LineSpan& s = r.call_spans[j];
    p = span_row_at(p, line_spans.size() + j, s.segment, s.offset, s.size);
  }

  p = out.room(p, 32);
  p = put(p, "scope\tid=0,name=\"\",mod=0\n");

  DecRun sym_row;
  const std::uint32_t* const refs_from = ref_at.data();
  const std::uint32_t* const ref_rows = ref_lines.data();
  for (std::size_t i = 0; i < syms.size(); ++i) {
    const int id = syms[i];
    const bool label = !r.constants.has(id);
    const DefSite& site = *def_of(id, label);
    const Int value = r.symbols.get(id).value_or(0);
    p = out.room(p, 32);
    p = put(p, "sym\tid=");
    p = sym_row.put(p, static_cast<std::uint32_t>(i));
    p = put(p, ",name=");
    p = put_quoted(out, p, names.name(id));
    p = out.room(p, 64);
    const bool zp_value = value >= 0 && value < 0x100;
    p = zp_value ? put(p, ",addrsize=zeropage") : put(p, ",addrsize=absolute");
    p = put(p, ",scope=0,def=");
    p = put_dec(p, row_of(file_of_path(site.file), static_cast<std::int32_t>(site.line_no)));
    const std::uint32_t first_ref = refs_from[i], end_ref = refs_from[i + 1];
    if (first_ref != end_ref) {
      p = put(p, ",ref=");
      p = put_dec(p, ref_rows[first_ref]);
      for (std::uint32_t k = first_ref + 1; k < end_ref; ++k) {
        p = out.room(p, 32);
        *p++ = '+';
        p = put_dec(p, ref_rows[k]);
      }
    }
    p = out.room(p, 64);
    p = put(p, ",val=");
    p = put_hex(p, static_cast<std::uint64_t>(value) & 0xFFFFFFFFu, 1);
    const std::optional<std::uint32_t> seg = label ? r.label_segment(id) : std::nullopt;
    if (seg && *seg < r.segments.size()) {
      p = put(p, ",seg=");
      p = put_dec(p, *seg);
    }
    p = label ? put(p, ",type=lab\n") : put(p, ",type=equ\n");
  }
  out.flush(p);
  file.finish();
}
