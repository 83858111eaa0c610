#pragma once
// What an assembly produced, made once at its end and read-only from then
// on: every writer (image, HEX, symbols, map, listing-free text files,
// emulator labels, depfile) and every later consumer reads this, never the
// engine that made it.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "asm/expr/symbol_table.h"
#include "asm/text/source_line.h"
#include "base/numbers.h"

// Where a label was defined.
struct DefSite {
  FilePath file;
  Int line_no = 0;
};

// Sites by name id, in one flat array: a program defines tens of thousands
// of labels, and a hash map would cost several times as much. Iteration
// gives (id, site) pairs in id order.
class DefSites {
 public:
  bool contains(int id) const {
    auto i = static_cast<size_t>(id);
    return id >= 0 && i < present_.size() && present_[i];
  }
  // The site of id, made empty when it has none yet.
  DefSite& operator[](int id) {
    auto i = static_cast<size_t>(id);
    if (i >= sites_.size()) {
      // Copies of one empty site: making each anew would look its path up.
      sites_.resize(i + 1, DefSite{});
      present_.resize(i + 1, 0);
    }
    present_[i] = 1;
    return sites_[i];
  }
  // The site of id, or nullptr when it has none.
  const DefSite* find(int id) const { return contains(id) ? &sites_[static_cast<size_t>(id)] : nullptr; }
  const DefSite& at(int id) const {
    if (!contains(id)) throw std::out_of_range("no definition site for this name");
    return sites_[static_cast<size_t>(id)];
  }
  // Keeps a site already there, like a map's emplace.
  void emplace(int id, DefSite site) {
    if (!contains(id)) (*this)[id] = std::move(site);
  }

  class const_iterator {
   public:
    const_iterator(const DefSites* s, size_t i) : s_(s), i_(i) { skip(); }
    std::pair<int, const DefSite&> operator*() const {
      return {static_cast<int>(i_), s_->sites_[i_]};
    }
    const_iterator& operator++() {
      ++i_;
      skip();
      return *this;
    }
    bool operator==(const const_iterator& o) const { return i_ == o.i_; }
    bool operator!=(const const_iterator& o) const { return i_ != o.i_; }

   private:
    void skip() {
      while (i_ < s_->present_.size() && !s_->present_[i_]) ++i_;
    }
    const DefSites* s_;
    size_t i_;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, present_.size()}; }

 private:
  std::vector<DefSite> sites_;
  std::vector<unsigned char> present_;
};

// A segment as the run left it, finished once (by finish_segment): a stored
// segment's bytes are padded to its fixed size. Finishing fails when the
// data is longer than that size; the failure is kept and raised to whoever
// reads the segment's bytes or size, so that a program fails exactly where
// it did when each writer finished the segments itself.
class FinishedSegment {
 public:
  FinishedSegment(std::string name, Int origin, Int pc, bool stored, std::vector<std::uint8_t> data,
                  Int size, std::optional<std::string> failure)
      : name(std::move(name)),
        origin(origin),
        pc(pc),
        stored(stored),
        data_(std::move(data)),
        size_(size),
        failure_(std::move(failure)) {}

  std::string name;
  Int origin = 0;
  Int pc = 0;  // the location counter at the end of the run
  // Not a RAM-type segment: its bytes go into the image. A RAM-type segment
  // keeps no bytes, only its size.
  bool stored = true;

  // Both throw the failure, if there is one.
  const std::vector<std::uint8_t>& bytes() const {
    if (failure_) fail();
    return data_;
  }
  Int size() const {
    if (failure_) fail();
    return size_;
  }

 private:
  [[noreturn]] void fail() const;
  std::vector<std::uint8_t> data_;
  Int size_ = 0;
  std::optional<std::string> failure_;
};

// ZEROPAGE, BSS or RAM in any letter case: addresses only, never image bytes.
bool is_ram_segment(const std::string& name);

// No image is larger than this: the stored segments together (what the plain
// image and the HEX file are made of) and a ranged image are each refused
// beyond it rather than allocated.
inline constexpr Int MAX_IMAGE_BYTES = Int{64} * 1024 * 1024;

// Where the bytes of one source line went: `size` bytes from `offset` in the
// data of segment number `segment` (result order). Pseudo-instruction lines
// count as one line.
struct LineSpan {
  FilePath file;
  std::int32_t line_no = 0;
  std::uint32_t segment = 0;
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
};

// Where the program's lines come from: runs of lines that follow each other
// in one file, the run's first line index and that line's number.
struct LinePlace {
  std::uint32_t first = 0;
  std::int32_t line_no = 0;
  FilePath file;
};

// A small number for each program line, one byte a line: a large program
// has as many spans and references as lines, and a wider record for each
// costs more in fresh memory than the writer saves by reading it. Lines are
// given their numbers in increasing order; numbers from 255 up are kept
// beside, by line.
class LineBytes {
 public:
  // Every line's number 0 (none).
  void reset(size_t lines) {
    small_.assign(lines, 0);
    large_.clear();
  }
  // Sets the number of `line`, which has none yet.
  [[gnu::always_inline]] void set(std::uint32_t line, std::uint32_t n) {
    if (line >= small_.size()) [[unlikely]] reach(line);
    if (n < LARGE) [[likely]] {
      small_[line] = static_cast<std::uint8_t>(n);
    } else {
      small_[line] = LARGE;
      large_.push_back({line, n});
    }
  }
  // Adds one to the number of `line`, the last line changed or a later one.
  [[gnu::always_inline]] void add_one(std::uint32_t line) {
    if (line >= small_.size()) [[unlikely]] reach(line);
    std::uint8_t& n = small_[line];
    if (n + 1 < LARGE) [[likely]] {
      ++n;
    } else if (n + 1 == LARGE) {
      n = LARGE;
      large_.push_back({line, LARGE});
    } else {
      ++large_.back().second;
    }
  }
  // Calls f(line, number) for each line whose number is not 0, in order.
  template <class F>
  [[gnu::always_inline]] void for_each(F&& f) const {
    // Held here: f may write memory the compiler cannot tell apart from these.
    const std::uint8_t* const n = small_.data();
    const size_t count = small_.size();
    const std::pair<std::uint32_t, std::uint32_t>* large = large_.data();
    for (size_t i = 0; i < count; ++i) {
      if (!n[i]) continue;
      f(static_cast<std::uint32_t>(i), n[i] == LARGE ? (large++)->second : std::uint32_t{n[i]});
    }
  }

 private:
  [[gnu::noinline]] void reach(std::uint32_t line) { small_.resize(std::size_t{line} + 1, 0); }
  static constexpr std::uint8_t LARGE = 255;
  std::vector<std::uint8_t> small_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> large_;
};

// The spans of the program's lines (LineSpan), kept compactly: a large
// program has as many spans as lines, and the debug-info file is written
// from them once. A program line has at most one span, of its size; it
// starts where the span before it ended unless `starts` says otherwise.
struct ProgramSpans {
  struct Start {
    std::uint32_t span;  // index of the first span placed here
    std::uint32_t segment;
    std::uint32_t offset;
  };
  LineBytes sizes;  // by program line index
  std::uint32_t count = 0;
  std::vector<Start> starts;
  std::vector<LinePlace> places;  // in line index order
  std::uint32_t line_count = 0;   // lines in the program

  // For each file the program's lines come from, one more than the largest
  // line number among them.
  std::vector<std::pair<const std::string*, std::size_t>> lines_by_file() const;

  size_t size() const { return count; }
  // Calls f(index, line index, segment, offset, size) for each span in order.
  template <class F>
  [[gnu::always_inline]] void for_each(F&& f) const {
    size_t next_start = 0;
    std::uint32_t segment = 0, offset = 0;
    size_t i = 0;
    const Start* const start = starts.data();
    const size_t start_count = starts.size();
    sizes.for_each([&](std::uint32_t line, std::uint32_t size) __attribute__((always_inline)) {
      if (next_start < start_count && start[next_start].span == i) {
        segment = start[next_start].segment;
        offset = start[next_start].offset;
        ++next_start;
      }
      f(i, line, segment, offset, size);
      offset += size;
      ++i;
    });
  }
  // Each span in order, as a LineSpan.
  std::vector<LineSpan> list() const;
};

// The names each program line's instruction operand or data reads (the
// emitting pass, in program order): the names one after another, and how
// many each line reads.
struct ProgramRefs {
  std::vector<int> ids;
  LineBytes counts;  // by program line index

  // A name read on `line`, the last line given one or a later one.
  [[gnu::always_inline]] void add(int id, std::uint32_t line) {
    ids.push_back(id);
    counts.add_one(line);
  }
  size_t size() const { return ids.size(); }
  // Calls f(name id, line index) for each, in order.
  template <class F>
  [[gnu::always_inline]] void for_each(F&& f) const {
    const int* id = ids.data();
    counts.for_each([&](std::uint32_t line, std::uint32_t n) __attribute__((always_inline)) {
      for (std::uint32_t k = 0; k < n; ++k) f(*id++, line);
    });
  }
};

// Walks the places of program lines met in increasing index order (a line
// met again or earlier is found by search).
class PlaceCursor {
 public:
  explicit PlaceCursor(const std::vector<LinePlace>& places) : places_(places) {}
  const LinePlace& run_of(std::uint32_t line) {
    if (at_ >= places_.size() || places_[at_].first > line) at_ = 0;
    while (at_ + 1 < places_.size() && places_[at_ + 1].first <= line) ++at_;
    return places_[at_];
  }
  std::int32_t line_no(const LinePlace& run, std::uint32_t line) const {
    return static_cast<std::int32_t>(run.line_no + static_cast<std::int32_t>(line - run.first));
  }

 private:
  const std::vector<LinePlace>& places_;
  size_t at_ = 0;
};

// No segment: a label_segments entry for a name that is no label.
inline constexpr std::uint32_t NO_SEGMENT = UINT32_MAX;

// Made once by the engine at the end of a run (Assembler::run); everything
// after it reads it through a const reference.
struct AssemblyResult {
  AssemblyResult() : AssemblyResult(std::make_shared<NameTable>()) {}
  explicit AssemblyResult(const std::shared_ptr<NameTable>& table)
      : names(table), symbols(table), constants(table) {}

  std::vector<FinishedSegment> segments;  // in the order they were first selected
  std::shared_ptr<const NameTable> names;  // every name below is an id in it
  SymbolTable symbols;    // labels and constants
  SymbolTable constants;  // constants only
  DefSites definitions;   // each label's first definition
  // By name id: the name appears in an instruction operand.
  std::vector<unsigned char> references;
  // By name id: the number (result order) of the segment a label was
  // defined in, or NO_SEGMENT (only when asked for). Flat: a large program
  // has as many labels as lines.
  std::vector<std::uint32_t> label_segments;
  std::map<std::string, std::string> local_expansions;  // ".name" / ".name@line" -> global name
  std::vector<std::string> dependencies;  // every file read, in order
  std::vector<std::string> warnings;
  ProgramSpans line_spans;  // only when asked for, in program order
  // Kept with the line spans: the bytes of each macro expansion, given to the
  // invocation line (one span while the expansion's bytes run on), and the
  // lines that name each symbol in an instruction operand or data.
  std::vector<LineSpan> call_spans;
  ProgramRefs refs;
  // Kept with the line spans: each constant's first definition (by hash:
  // constants are few beside labels and their ids far apart, so a flat array
  // reaching the largest would be mostly empty), and every line of every
  // macro body (where the expanded lines come from).
  std::unordered_map<int, DefSite> constant_definitions;
  std::vector<DefSite> macro_lines;
  int passes_run = 0;
  // Where the paths above live: the result keeps them after the engine goes.
  std::shared_ptr<const TextStore> texts;

  // The segment number label `id` was defined in, if it is known.
  std::optional<std::uint32_t> label_segment(int id) const {
    auto i = static_cast<size_t>(id);
    if (id < 0 || i >= label_segments.size() || label_segments[i] == NO_SEGMENT) return std::nullopt;
    return label_segments[i];
  }

  bool is_referenced(int id) const {
    auto i = static_cast<size_t>(id);
    return id >= 0 && i < references.size() && references[i];
  }
};
