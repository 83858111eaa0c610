#include <malloc.h>

#include "cli/entry.h"
#include "base/file_write.h"

namespace {

// One short-lived command per process: keep freed memory for reuse instead of
// handing it back to the system and faulting it in again page by page, and
// grow the heap in large untouched steps (untouched pages cost nothing).
void tune_heap() {
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TOP_PAD, 16 << 20);
}

}  // namespace

int main(int argc, char** argv) {
  tune_heap();
  int status = zavo_main(argc, argv);
  wait_for_replaced_files();
  return status;
}
