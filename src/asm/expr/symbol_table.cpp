/*
 * Keeps symbol values in arrays indexed by interned name id, with a parallel presence flag
 * deciding whether a slot counts. Sets and erases pass through an optional watcher, which stamps
 * names per pass so that only reads made before the pass's own first set are logged. Those logged
 * reads can later be checked against a table. Name order is computed on demand and cached in the
 * name table.
 */
#include "asm/expr/symbol_table.h"

#include <algorithm>

int NameTable::intern(std::string_view name) {
  bool added;
  return static_cast<int>(ids_.find_or_add(name, added));
}

// The index's NONE becomes -1, an id that SymbolTable::has answers as absent.
int NameTable::find(std::string_view name) const {
  std::uint32_t id = ids_.find(name);
  return id == OwnedTextIndex::NONE ? -1 : static_cast<int>(id);
}

void SeedReads::log_read(int id, bool present, Int value) {
  auto i = static_cast<size_t>(id);
  // note_read also comes here for ids past the end of the stamp arrays, so they must grow before
  // being indexed.
  grow(i);
  if (set_[i] == stamp_ || read_[i] == stamp_) return;
  read_[i] = stamp_;
  reads_.push_back({id, present, value});
}

bool SeedReads::hold(const SymbolTable& values) const {
  for (const Read& r : reads_) {
    // If the watched table itself is passed, this get adds nothing to reads_ during the loop, as
    // each id here already carries the current read stamp.
    std::optional<Int> now = values.get(r.id);
    if (now.has_value() != r.present || (r.present && *now != r.value)) return false;
  }
  return true;
}

void SymbolTable::set(int id, Int value) {
  if (watch_) watch_->note_set(id);
  auto i = static_cast<size_t>(id);
  if (i >= present_.size()) {
    // Sizing to all names known so far spares a resize per new id: setting id 2 when 500 names
    // exist makes 500 slots at once.
    size_t n = std::max(i + 1, names_->size());
    present_.resize(n, 0);
    values_.resize(n, 0);
  }
  if (!present_[i]) {
    present_[i] = 1;
    ++count_;
  }
  values_[i] = value;
}

void SymbolTable::erase(int id) {
  // Must precede has(), which would otherwise log a read of the name being erased.
  if (watch_) watch_->note_set(id);
  if (!has(id)) return;
  present_[static_cast<size_t>(id)] = 0;
  --count_;
}

void SymbolTable::clear() {
  // Old numbers stay in values_; with the flag at 0 they are ignored.
  std::fill(present_.begin(), present_.end(), 0);
  count_ = 0;
}

void SymbolTable::overlay(const SymbolTable& other) {
  for (size_t i = 0; i < other.present_.size(); ++i) {
    if (other.present_[i]) set(static_cast<int>(i), other.values_[i]);
  }
}

bool SymbolTable::operator==(const SymbolTable& other) const {
  if (count_ != other.count_) return false;
  size_t n = std::max(present_.size(), other.present_.size());
  for (size_t i = 0; i < n; ++i) {
    // A slot past the end counts as absent, so tables of different lengths can be equal.
    bool a = i < present_.size() && present_[i];
    bool b = i < other.present_.size() && other.present_[i];
    if (a != b) return false;
    if (a && values_[i] != other.values_[i]) return false;
  }
  return true;
}

std::vector<int> SymbolTable::ids() const {
  std::vector<int> out;
  out.reserve(count_);
  for (size_t i = 0; i < present_.size(); ++i)
    if (present_[i]) out.push_back(static_cast<int>(i));
  return out;
}

const std::vector<int>& NameTable::ids_by_name() const {
  // Names are only ever added, so equal sizes prove the cached order current.
  if (by_name_.size() == size()) return by_name_;
  // Sorted by the first eight bytes as one big-endian number (names hold no
  // NUL, so a shorter name padded with zeros still sorts first), then, on a
  // tie, by the whole names: nearly every comparison is one of numbers.
  struct Key {
    std::uint64_t prefix;
    int id;
  };
  std::vector<Key> keys;
  keys.reserve(size());
  for (size_t i = 0; i < size(); ++i) {
    const std::string_view n = name(static_cast<int>(i));
    // "ab" gives 0x6162000000000000, below "abc" with 0x6162630000000000.
    std::uint64_t p = 0;
    for (size_t k = 0; k < 8; ++k)
      p = (p << 8) | (k < n.size() ? static_cast<unsigned char>(n[k]) : 0u);
    keys.push_back({p, static_cast<int>(i)});
  }
  // Texts compare bytes as unsigned char, which for UTF-8 is code point order.
  std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    return name(a.id) < name(b.id);
  });
  by_name_.clear();
  by_name_.reserve(keys.size());
  for (const Key& k : keys) by_name_.push_back(k.id);
  return by_name_;
}

std::vector<std::pair<std::string, Int>> SymbolTable::sorted() const {
  std::vector<std::pair<std::string, Int>> out;
  out.reserve(count_);
  for_each_sorted([&](std::string_view name, Int value) { out.emplace_back(name, value); });
  return out;
}
