#pragma once
// Distinct texts, numbered in the order they were first added. The hash table
// holds only the four-byte numbers; the texts are views of storage the owner
// keeps alive and in place (a deque's elements, a kept source file). Looking
// a text up hashes it once and compares it with the few candidates' texts.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include <absl/container/flat_hash_set.h>
#include <absl/hash/hash.h>

// A quick hash for the short texts kept here (lines, names, operands): eight
// bytes at a time, multiplied and folded, so every bit of the result depends
// on every byte.
// The n (1 to 7) bytes at p as a little-endian number: from four on, two
// overlapping reads of four bytes; fewer are read one at a time.
inline std::uint64_t tail_bytes(const unsigned char* p, size_t n) {
  if (n >= 4) {
    std::uint32_t lo, hi;
    std::memcpy(&lo, p, 4);
    std::memcpy(&hi, p + n - 4, 4);
    if constexpr (std::endian::native == std::endian::little)
      return lo | (static_cast<std::uint64_t>(hi) << (8 * (n - 4)));
  }
  std::uint64_t w = 0;
  for (size_t k = 0; k < n; ++k) w |= static_cast<std::uint64_t>(p[k]) << (8 * k);
  return w;
}

inline size_t text_hash(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  size_t n = s.size();
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
  while (n >= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
    p += 8;
    n -= 8;
  }
  if (n) {
    // The last 1-7 bytes as one little-endian number.
    const std::uint64_t w = tail_bytes(p, n);
    h = (h ^ w) * 0x94D049BB133111EBull;
    h ^= h >> 29;
  }
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 32;
  return static_cast<size_t>(h);
}

// Equal n-byte texts, for sizeof(Word) <= n <= 2 * sizeof(Word): their first
// and last words, which overlap when n is less than two words.
template <class Word>
inline bool same_ends(const char* a, const char* b, size_t n) {
  Word a0, a1, b0, b1;
  std::memcpy(&a0, a, sizeof(Word));
  std::memcpy(&b0, b, sizeof(Word));
  std::memcpy(&a1, a + n - sizeof(Word), sizeof(Word));
  std::memcpy(&b1, b + n - sizeof(Word), sizeof(Word));
  return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

// Equal texts; short ones (most lines and names) are compared a word at a
// time without a library call.
inline bool same_text(std::string_view a, std::string_view b) {
  const size_t n = a.size();
  if (n != b.size()) return false;
  if (n >= 8 && n <= 16) return same_ends<std::uint64_t>(a.data(), b.data(), n);
  if (n >= 4 && n < 8) return same_ends<std::uint32_t>(a.data(), b.data(), n);
  if (n < 4) {
    for (size_t i = 0; i < n; ++i)
      if (a[i] != b[i]) return false;
    return true;
  }
  return std::memcmp(a.data(), b.data(), n) == 0;
}

class TextIndex {
 public:
  static constexpr std::uint32_t NONE = UINT32_MAX;

  TextIndex() : set_(0, Hash{&texts_}, Eq{&texts_}) {}
  // The table's functions point at this object's texts, so it stays in place.
  TextIndex(const TextIndex&) = delete;
  TextIndex& operator=(const TextIndex&) = delete;

  // The number of `text`, or NONE.
  std::uint32_t find(std::string_view text) const {
    auto it = set_.find(text);
    return it == set_.end() ? NONE : *it;
  }
  // The number of `text`; when it is not present yet, `make_key(text)` gives
  // the view to keep for it (valid for the index's whole life) and it is
  // added. One hash and one probe either way. `added` tells which happened.
  template <class MakeKey>
  std::uint32_t find_or_add(std::string_view text, MakeKey make_key, bool& added) {
    added = false;
    auto it = set_.lazy_emplace(text, [&](const auto& construct) {
      auto n = static_cast<std::uint32_t>(texts_.size());
      texts_.push_back(make_key(text));
      added = true;
      construct(n);
    });
    return *it;
  }
  // Adds a text that is not present yet; the view must stay valid for the
  // index's whole life. Returns its number.
  std::uint32_t add(std::string_view text) {
    auto n = static_cast<std::uint32_t>(texts_.size());
    texts_.push_back(text);
    set_.insert(n);
    return n;
  }
  std::string_view text(std::uint32_t n) const { return texts_[n]; }
  size_t size() const { return texts_.size(); }
  // Room for n texts without growing; room not used is never touched.
  void reserve(size_t n) {
    set_.reserve(n);
    texts_.reserve(n);
  }

 private:
  using Texts = std::vector<std::string_view>;
  struct Hash {
    using is_transparent = void;
    const Texts* texts;
    size_t operator()(std::string_view s) const { return text_hash(s); }
    size_t operator()(std::uint32_t n) const { return (*this)((*texts)[n]); }
  };
  struct Eq {
    using is_transparent = void;
    const Texts* texts;
    bool operator()(std::uint32_t a, std::uint32_t b) const { return a == b; }
    bool operator()(std::uint32_t a, std::string_view b) const { return same_text((*texts)[a], b); }
    bool operator()(std::string_view a, std::uint32_t b) const { return same_text(a, (*texts)[b]); }
  };

  Texts texts_;
  absl::flat_hash_set<std::uint32_t, Hash, Eq> set_;
};
