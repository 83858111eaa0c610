#include "base/returned_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <new>

// Under the address sanitizer the memory comes from the ordinary heap, so
// that the sanitizer sees every access to it.
#if defined(__SANITIZE_ADDRESS__)
#define ZAVO_RETURNED_MEMORY_ON_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZAVO_RETURNED_MEMORY_ON_HEAP 1
#endif
#endif

namespace returned_memory {

bool from_system() {
#ifdef ZAVO_RETURNED_MEMORY_ON_HEAP
  return false;
#else
  return true;
#endif
}

namespace {

// Blocks are aligned to their size, so a pointer finds its block's header.
constexpr std::size_t BLOCK = std::size_t{1} << 20;
constexpr std::size_t LARGE = BLOCK / 4;  // from here on, a mapping of its own
constexpr std::size_t ALIGN = 16;

struct Header {
  std::size_t live;  // allocations not yet freed
  std::size_t used;  // bytes handed out, the header included
};
constexpr std::size_t HEADER = (sizeof(Header) + ALIGN - 1) & ~(ALIGN - 1);

Header* current = nullptr;

std::size_t round_up(std::size_t n, std::size_t to) { return (n + to - 1) & ~(to - 1); }

void* map(std::size_t bytes) {
  void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return p;
}

Header* map_block() {
  // Twice the size, then the unaligned ends go back.
  auto* raw = static_cast<char*>(map(2 * BLOCK));
  auto at = reinterpret_cast<std::uintptr_t>(raw);
  auto start = (at + BLOCK - 1) & ~(BLOCK - 1);
  auto* block = reinterpret_cast<char*>(start);
  if (block > raw) ::munmap(raw, static_cast<std::size_t>(block - raw));
  char* end = raw + 2 * BLOCK;
  if (end > block + BLOCK) ::munmap(block + BLOCK, static_cast<std::size_t>(end - (block + BLOCK)));
  auto* h = reinterpret_cast<Header*>(block);
  h->live = 0;
  h->used = HEADER;
  return h;
}

}  // namespace

void* allocate(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
#ifdef ZAVO_RETURNED_MEMORY_ON_HEAP
  return ::operator new(bytes);
#endif
  if (bytes > LARGE) return map(round_up(bytes, 4096));
  bytes = round_up(bytes, ALIGN);
  if (!current || current->used + bytes > BLOCK) {
    // A full block stays mapped until its last allocation is freed (an
    // empty one starts over, so a full one is never empty).
    current = map_block();
  }
  void* p = reinterpret_cast<char*>(current) + current->used;
  current->used += bytes;
  ++current->live;
  return p;
}

void deallocate(void* p, std::size_t bytes) noexcept {
  if (!p) return;
#ifdef ZAVO_RETURNED_MEMORY_ON_HEAP
  ::operator delete(p);
  return;
#endif
  if (bytes == 0) bytes = 1;
  if (bytes > LARGE) {
    ::munmap(p, round_up(bytes, 4096));
    return;
  }
  auto* h = reinterpret_cast<Header*>(reinterpret_cast<std::uintptr_t>(p) & ~(BLOCK - 1));
  if (--h->live != 0) return;
  if (h == current) {
    h->used = HEADER;  // empty again: start over at its beginning
    return;
  }
  ::munmap(h, BLOCK);
}

}  // namespace returned_memory

void ReturnedText::resize(std::size_t n) {
  if (n <= capacity_) {
    size_ = n;
    return;
  }
  auto* grown = static_cast<char*>(returned_memory::allocate(n));
  if (size_) std::memcpy(grown, data_, size_);
  returned_memory::deallocate(data_, capacity_);
  data_ = grown;
  size_ = capacity_ = n;
}
