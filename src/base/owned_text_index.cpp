/*
 * Looks texts up by linear probing in an open-addressed table and copies new ones into blocks.
 * find_or_add grows the table before it probes, so the empty slot the probe ends at still holds
 * good after store. The copies are enough to rebuild the table, as rehash does.
 */
#include "base/owned_text_index.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "base/asm_error.h"
#include "base/text_index.h"

inline std::uint32_t OwnedTextIndex::probe(std::string_view text, std::uint64_t hash, size_t& i) const {
  const auto tag = static_cast<std::uint32_t>(hash);
  for (i = home(hash);; i = i + 1 == slot_count_ ? 0 : i + 1) {
    const Slot s = slots_[i];
    if (s.number == 0) return NONE;
    if (s.tag == tag && same_text(text_of(copy_at(places_[s.number - 1])), text)) return s.number - 1;
  }
}

std::uint32_t OwnedTextIndex::find(std::string_view text) const {
  if (slot_count_ == 0) return NONE;
  size_t i;
  return probe(text, text_hash(text), i);
}

std::uint32_t OwnedTextIndex::find_or_add(std::string_view text, bool& added) {
  return find_or_add(text, text_hash(text), added);
}

std::uint32_t OwnedTextIndex::find_or_add(std::string_view text, std::uint64_t hash, bool& added) {
  added = false;
  // An empty slot must remain, or probe would never end for an absent text. With 1024 slots, a
  // call that finds 768 texts stored doubles them: 769 * 4 = 3076 exceeds 3072.
  if ((places_.size() + 1) * 4 > slot_count_ * 3) rehash(std::max<size_t>(1024, slot_count_ * 2));
  size_t i;
  const std::uint32_t found = probe(text, hash, i);
  if (found != NONE) return found;
  store(text);
  const auto n = static_cast<std::uint32_t>(places_.size() - 1);
  // Written only once store has succeeded, so a throw there leaves no slot naming a missing copy.
  slots_[i] = {static_cast<std::uint32_t>(hash), n + 1};
  added = true;
  return n;
}

void OwnedTextIndex::store(std::string_view text) {
  if (text.size() > UINT32_MAX)
    throw AsmError("line too long: " + std::to_string(text.size()) + " bytes (at most 4294967295)");
  if (places_.size() >= NONE) throw AsmError("program too large: too many distinct texts");
  // A word for the length, then the bytes rounded up: 5 bytes take 1 + 2 = 3 words.
  const size_t words = 1 + (text.size() + 3) / 4;
  size_t block;
  size_t offset;
  if (words > BLOCK_WORDS / 4) {
    // A long text gets a block of its own; the shared block keeps its room.
    block = blocks_.size();
    offset = 0;
    if (block + 1 >= MAX_BLOCKS) throw AsmError("program too large: too many distinct texts");
    blocks_.push_back(std::make_unique_for_overwrite<std::uint32_t[]>(words));
  } else {
    if (used_ + words > BLOCK_WORDS) {
      if (blocks_.size() + 1 >= MAX_BLOCKS) throw AsmError("program too large: too many distinct texts");
      shared_ = blocks_.size();
      blocks_.push_back(std::make_unique_for_overwrite<std::uint32_t[]>(BLOCK_WORDS));
      used_ = 0;
    }
    block = shared_;
    offset = used_;
    used_ += words;
  }
  std::uint32_t* copy = blocks_[block].get() + offset;
  copy[0] = static_cast<std::uint32_t>(text.size());
  if (!text.empty()) std::memcpy(copy + 1, text.data(), text.size());
  places_.push_back(static_cast<std::uint32_t>((block << OFFSET_BITS) | offset));
}

void OwnedTextIndex::reserve(size_t n) {
  // Dividing first rounds down, which the extra 4 slots make up for: 1000 texts give 1336 slots,
  // three quarters being 1002.
  const size_t wanted = (places_.size() + n) / 3 * 4 + 4;
  if (wanted > slot_count_) rehash(wanted);
  places_.reserve(places_.size() + n);
}

void OwnedTextIndex::rehash(size_t slot_count) {
  // home() scales 32 hash bits by the slot count.
  if (slot_count > UINT32_MAX) throw AsmError("program too large: too many distinct texts");
  // The old table goes first: the copies hold all it knew.
  slots_.reset();
  // Zero until calloc succeeds, so that after a failure lookups find no table rather than index a
  // null one.
  slot_count_ = 0;
  slots_.reset(static_cast<Slot*>(std::calloc(slot_count, sizeof(Slot))));
  if (!slots_) throw std::bad_alloc();
  slot_count_ = slot_count;
  for (size_t n = 0; n < places_.size(); ++n) {
    const std::uint64_t hash = text_hash(text_of(copy_at(places_[n])));
    // The copies are distinct, so the first empty slot will do without comparing texts.
    size_t i = home(hash);
    while (slots_[i].number != 0) i = i + 1 == slot_count_ ? 0 : i + 1;
    slots_[i] = {static_cast<std::uint32_t>(hash), static_cast<std::uint32_t>(n + 1)};
  }
}
