#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "cli/entry.h"

namespace {

// One short-lived command per process: keep freed memory for reuse instead of
// handing it back to the system and faulting it in again page by page.
//
// A large program allocates tens of megabytes of small objects, and touching
// each fresh 4 KiB page for the first time costs more than the assembling
// itself. So the heap is grown once, up front, by a large untouched stretch
// that is marked for transparent huge pages: the kernel then fills it 2 MiB at
// a time. Nothing is touched here, so a small run's memory use stays small.
// Where the allocator or the kernel does not play along, nothing changes.
void tune_heap() {
  constexpr std::size_t reserve = std::size_t{256} << 20;
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TOP_PAD, static_cast<int>(reserve));
#if !defined(__SANITIZE_ADDRESS__)
  constexpr std::uintptr_t huge_page = std::uintptr_t{2} << 20;
  auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
  constexpr std::size_t probe_size = 1 << 20;
  void* probe = std::malloc(probe_size);
  auto after = reinterpret_cast<std::uintptr_t>(sbrk(0));
  auto at = reinterpret_cast<std::uintptr_t>(probe);
  // The probe came from the heap, and the heap grew past it by the padding.
  if (probe && before != ~std::uintptr_t{0} && after > before && at + probe_size <= after &&
      at + reserve / 2 > before) {
    std::uintptr_t from = (before + huge_page - 1) & ~(huge_page - 1);
    std::uintptr_t to = after & ~(huge_page - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
  }
  std::free(probe);
#endif
  mallopt(M_TOP_PAD, 16 << 20);
}

}  // namespace

int main(int argc, char** argv) {
  tune_heap();
  return zavo_main(argc, argv);
}
