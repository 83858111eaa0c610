#pragma once
// Storage for many small arrays that live as long as their owner: each array
// is copied into the current chunk and stays where it is, so a table of
// thousands of them costs their items and no allocation of their own.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

template <class T>
class ChunkPool {
 public:
  ChunkPool() = default;
  ChunkPool(const ChunkPool&) = delete;
  ChunkPool& operator=(const ChunkPool&) = delete;

  // A copy of items [0, n), contiguous; nullptr when n is 0.
  const T* copy(const T* items, size_t n) {
    if (n == 0) return nullptr;
    if (n > room_) {
      // An array larger than a chunk gets a chunk of its own; the current
      // chunk's room stays for the next small ones.
      if (n > CHUNK / 4) {
        T* own = chunks_.emplace_back(std::make_unique<T[]>(n)).get();
        std::copy(items, items + n, own);
        return own;
      }
      at_ = chunks_.emplace_back(std::make_unique<T[]>(CHUNK)).get();
      room_ = CHUNK;
    }
    T* out = at_;
    std::copy(items, items + n, out);
    at_ += n;
    room_ -= n;
    return out;
  }

 private:
  static constexpr size_t CHUNK = std::max<size_t>(64, size_t{16384} / sizeof(T));
  std::vector<std::unique_ptr<T[]>> chunks_;
  T* at_ = nullptr;
  size_t room_ = 0;
};

// Texts kept the same way; the views stay valid for the pool's life.
class TextPool {
 public:
  std::string_view copy(std::string_view text) { return {chars_.copy(text.data(), text.size()), text.size()}; }

 private:
  ChunkPool<char> chars_;
};

// A growing array whose elements never move: they live in fixed chunks of
// 1024, so references stay valid as it grows and indexing is a shift and a
// mask.
template <class T>
class StableVector {
 public:
  StableVector() = default;
  StableVector(const StableVector&) = delete;
  StableVector& operator=(const StableVector&) = delete;

  T& operator[](size_t i) { return chunks_[i >> BITS][i & MASK]; }
  const T& operator[](size_t i) const { return chunks_[i >> BITS][i & MASK]; }
  size_t size() const { return size_; }

  T& push_back(T&& value) {
    if ((size_ & MASK) == 0) chunks_.push_back(std::make_unique<T[]>(size_t{1} << BITS));
    T& slot = (*this)[size_];
    slot = std::move(value);
    ++size_;
    return slot;
  }

 private:
  static constexpr unsigned BITS = 10;
  static constexpr size_t MASK = (size_t{1} << BITS) - 1;
  std::vector<std::unique_ptr<T[]>> chunks_;
  size_t size_ = 0;
};
