#pragma once
// Symbol tables over interned names. Every name the assembler meets gets a
// dense id once; the tables of a run (symbols, constants, the previous pass's
// table) are vectors indexed by that id, so lookups in the passes never hash
// a string and comparing two passes' tables is a vector comparison.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/numbers.h"
#include "base/owned_text_index.h"
#include "base/text_index.h"

class NameTable {
 public:
  NameTable() = default;
  NameTable(const NameTable&) = delete;
  NameTable& operator=(const NameTable&) = delete;

  // The id of `name`, creating it on first use.
  int intern(std::string_view name);
  // The id of `name`, or -1 when it was never interned.
  int find(std::string_view name) const;
  std::string_view name(int id) const { return ids_.text(static_cast<std::uint32_t>(id)); }
  size_t size() const { return ids_.size(); }
  // Room for n more names without growing.
  void reserve(size_t n) { ids_.reserve(n); }
  // Starts fetching what a lookup of `name` reads first. Always inlined: as
  // a call the compiler would see no effect in it and drop it.
  [[gnu::always_inline]] void prefetch(std::string_view name) const {
    if (!name.empty()) ids_.prefetch(text_hash(name));
  }
  // Every id, ordered by the names' bytes (for UTF-8, code point order);
  // sorted once and kept until another name is interned.
  const std::vector<int>& ids_by_name() const;

 private:
  // Each name is stored once, in the index, which never moves it.
  OwnedTextIndex ids_;
  mutable std::vector<int> by_name_;
};

// What a sizing pass read from the table it was seeded with: every name read
// before the pass itself set it, with the value (or absence) it read then.
// When each of those still holds at the pass's end, the next pass, seeded
// with that end table, would read the same values everywhere, do exactly the
// same and end with the same table, so it need not run.
class SeedReads {
 public:
  // Starts a pass: forgets the previous pass's reads and sets.
  void start() {
    ++stamp_;
    reads_.clear();
  }
  // Whether every logged read agrees with `values` now.
  bool hold(const class SymbolTable& values) const;

 private:
  friend class SymbolTable;
  struct Read {
    int id;
    bool present;
    Int value;
  };
  void grow(size_t i) {
    if (i >= set_.size()) {
      set_.resize(i + 1024, 0);
      read_.resize(i + 1024, 0);
    }
  }
  void note_set(int id) {
    auto i = static_cast<size_t>(id);
    grow(i);
    set_[i] = stamp_;
  }
  void note_read(int id, bool present, Int value) {
    if (id < 0) return;  // never interned: nothing can have set it
    auto i = static_cast<size_t>(id);
    // Most reads are of a name already read or set in this pass.
    if (i < set_.size() && (set_[i] == stamp_ || read_[i] == stamp_)) return;
    log_read(id, present, value);
  }
  // The first read of a name in a pass: out of line, so that every read
  // stays small where it is made.
  void log_read(int id, bool present, Int value);
  std::uint32_t stamp_ = 0;
  std::vector<std::uint32_t> set_;   // by id: the stamp of the pass that last set it
  std::vector<std::uint32_t> read_;  // by id: the stamp of the pass that logged a read
  std::vector<Read> reads_;
};

class SymbolTable {
 public:
  // Tables that are compared or copied into each other must share one NameTable.
  explicit SymbolTable(std::shared_ptr<NameTable> names = std::make_shared<NameTable>())
      : names_(std::move(names)) {}

  NameTable& names() const { return *names_; }
  const std::shared_ptr<NameTable>& shared_names() const { return names_; }

  bool has(int id) const {
    bool h = id >= 0 && static_cast<size_t>(id) < present_.size() && present_[static_cast<size_t>(id)];
    if (watch_) watch_->note_read(id, h, h ? values_[static_cast<size_t>(id)] : 0);
    return h;
  }
  std::optional<Int> get(int id) const {
    if (!has(id)) return std::nullopt;
    return values_[static_cast<size_t>(id)];
  }
  // Logs reads and sets into `w` from now on (nullptr: stops logging). The
  // log is not part of the table's value: copies do not take it.
  void watch(SeedReads* w) { watch_ = w; }
  std::optional<Int> get(std::string_view name) const { return get(names_->find(name)); }
  bool contains(std::string_view name) const { return has(names_->find(name)); }

  void set(int id, Int value);
  void set(std::string_view name, Int value) { set(names_->intern(name), value); }
  void erase(int id);
  void clear();

  // Sets every name of `other` to its value there.
  void overlay(const SymbolTable& other);
  // Same names with the same values.
  bool operator==(const SymbolTable& other) const;
  bool operator!=(const SymbolTable& other) const { return !(*this == other); }

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // Present ids in id order.
  std::vector<int> ids() const;
  // (name, value) pairs sorted by the names' character codes.
  std::vector<std::pair<std::string, Int>> sorted() const;
  // Calls f(name, value) for each of them in that order, without a copy.
  template <class F>
  void for_each_sorted(F f) const {
    const NameTable& names = *names_;
    for (int id : names.ids_by_name()) {
      auto i = static_cast<size_t>(id);
      if (i < present_.size() && present_[i]) f(names.name(id), values_[i]);
    }
  }

 private:
  std::shared_ptr<NameTable> names_;
  std::vector<Int> values_;
  std::vector<unsigned char> present_;
  size_t count_ = 0;
  SeedReads* watch_ = nullptr;

 public:
  SymbolTable(const SymbolTable& o)
      : names_(o.names_), values_(o.values_), present_(o.present_), count_(o.count_) {}
  SymbolTable& operator=(const SymbolTable& o) {
    names_ = o.names_;
    values_ = o.values_;
    present_ = o.present_;
    count_ = o.count_;
    return *this;
  }
  SymbolTable(SymbolTable&&) = default;
  SymbolTable& operator=(SymbolTable&&) = default;
};
