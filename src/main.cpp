#include <malloc.h>

#include "cli/entry.h"

int main(int argc, char** argv) {
  // One short-lived command per process: keep freed memory for reuse instead
  // of handing it back to the system and faulting it in again page by page.
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  mallopt(M_TOP_PAD, 16 << 20);
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  return zavo_main(argc, argv);
}
