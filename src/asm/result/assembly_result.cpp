#include "asm/result/assembly_result.h"

#include "base/asm_error.h"
#include "base/unicode_text.h"

void FinishedSegment::fail() const { throw AsmError(*failure_); }

bool is_ram_segment(const std::string& name) {
  std::string u = to_upper(name);
  return u == "ZEROPAGE" || u == "BSS" || u == "RAM";
}
