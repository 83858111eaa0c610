#pragma once
// Distinct texts (a program's lines, its names), each kept as a copy and
// numbered in the order it was first added.
//
// Large programs look most of their lines and names up far from where they
// last saw them, so every memory access of a lookup is likely a cache miss. A
// slot of the table holds 32 bits of the text's hash and the text's number;
// the number gives where its copy lies, which begins with its length. A lookup
// reads one run of slots and, when the hash bits agree, the copy's place and
// the copy: three places, where a table of numbers beside a table of views
// reads four, and a copy needs no room for its number (a program has as many
// copies as distinct lines).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

class OwnedTextIndex {
 public:
  static constexpr std::uint32_t NONE = UINT32_MAX;

  OwnedTextIndex() = default;
  OwnedTextIndex(const OwnedTextIndex&) = delete;
  OwnedTextIndex& operator=(const OwnedTextIndex&) = delete;

  // The number of `text`; when it is new, a copy is added. `added` tells
  // which. Throws AsmError when the copies would outgrow what a place can
  // address.
  std::uint32_t find_or_add(std::string_view text, bool& added);
  // The same, with the text's hash (text_hash) already known.
  std::uint32_t find_or_add(std::string_view text, std::uint64_t hash, bool& added);
  // Starts fetching the slot where a lookup of a text with this hash begins,
  // so that a caller who knows its next texts can look them up without
  // waiting for memory.
  [[gnu::always_inline]] void prefetch(std::uint64_t hash) const {
    if (slot_count_ != 0) __builtin_prefetch(&slots_[home(hash)]);
  }
  // The number of `text`, or NONE.
  std::uint32_t find(std::string_view text) const;
  // The copy of text n; valid for the index's whole life.
  std::string_view text(std::uint32_t n) const { return text_of(copy_at(places_[n])); }
  size_t size() const { return places_.size(); }
  // Room for n more texts without growing the table.
  void reserve(size_t n);

 private:
  struct Slot {
    std::uint32_t tag;     // low half of the text's hash
    std::uint32_t number;  // the text's number, plus one; 0: empty slot
  };
  // A copy is a word, its length, then its bytes, in a block of 64 KB
  // (copies too long to share one get a block of their own).
  // A place is the block's number, then the copy's offset in it in words.
  static constexpr unsigned OFFSET_BITS = 14;
  static constexpr size_t BLOCK_WORDS = size_t{1} << OFFSET_BITS;
  static constexpr size_t MAX_BLOCKS = size_t{1} << (32 - OFFSET_BITS);

  const std::uint32_t* copy_at(std::uint32_t place) const {
    return blocks_[place >> OFFSET_BITS].get() + (place & (BLOCK_WORDS - 1));
  }
  static std::string_view text_of(const std::uint32_t* copy) {
    return {reinterpret_cast<const char*>(copy + 1), copy[0]};
  }
  // The first slot to probe for a hash: its high half scaled to the table.
  size_t home(std::uint64_t hash) const {
    return static_cast<size_t>(((hash >> 32) * slot_count_) >> 32);
  }
  // The number of `text`, looking from its home slot on; NONE when it is
  // absent, with i at the empty slot that ends the run.
  [[gnu::always_inline]] std::uint32_t probe(std::string_view text, std::uint64_t hash,
                                             size_t& i) const;
  void store(std::string_view text);
  void rehash(size_t slot_count);

  std::vector<std::unique_ptr<std::uint32_t[]>> blocks_;
  size_t used_ = BLOCK_WORDS;  // words used of the block copies share now
  size_t shared_ = 0;          // its number
  std::vector<std::uint32_t> places_;  // where each copy lies, by text number
  // The table, at most three quarters full. Fresh zeroed memory, so that
  // room no text has reached yet is never touched.
  struct Free {
    void operator()(Slot* p) const { std::free(p); }
  };
  std::unique_ptr<Slot[], Free> slots_;
  size_t slot_count_ = 0;
};
