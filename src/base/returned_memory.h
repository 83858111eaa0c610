#pragma once
// Memory for large, short-lived data that would otherwise leave holes in the
// heap: a program's line list between the text stages and the texts of its
// source files. It comes from blocks mapped from the system for it alone, and
// a block goes back to the system as soon as nothing in it is used. The heap
// then holds only what lasts, and a run's peak memory is what it really uses.
// For one thread at a time: the assembler runs on one.
#include <cstddef>
#include <string_view>

namespace returned_memory {

// Bytes from the current block (or a mapping of their own when large);
// throws std::bad_alloc when the system has none.
void* allocate(std::size_t bytes);
void deallocate(void* p, std::size_t bytes) noexcept;
// False in a build under the address sanitizer, where the memory comes from
// the ordinary heap so that the sanitizer checks every access to it.
bool from_system();

}  // namespace returned_memory

// An allocator for containers of such data (the line list's deque).
template <class T>
struct ReturnedAllocator {
  using value_type = T;
  ReturnedAllocator() = default;
  template <class U>
  ReturnedAllocator(const ReturnedAllocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(returned_memory::allocate(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { returned_memory::deallocate(p, n * sizeof(T)); }
  friend bool operator==(const ReturnedAllocator&, const ReturnedAllocator&) { return true; }
};

// A byte buffer in such memory (a source file's text); movable, freed when
// it goes.
class ReturnedText {
 public:
  ReturnedText() = default;
  ReturnedText(ReturnedText&& other) noexcept
      : data_(other.data_), size_(other.size_), capacity_(other.capacity_) {
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
  }
  ReturnedText& operator=(ReturnedText&& other) noexcept {
    if (this != &other) {
      returned_memory::deallocate(data_, capacity_);
      data_ = other.data_;
      size_ = other.size_;
      capacity_ = other.capacity_;
      other.data_ = nullptr;
      other.size_ = other.capacity_ = 0;
    }
    return *this;
  }
  ReturnedText(const ReturnedText&) = delete;
  ~ReturnedText() { returned_memory::deallocate(data_, capacity_); }

  // Grows or shrinks the text; bytes added are not set.
  void resize(std::size_t n);
  char* data() { return data_; }
  std::size_t size() const { return size_; }
  std::string_view view() const { return {data_, size_}; }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};
