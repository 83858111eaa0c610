// The text stages alone: include splicing, macro collection and expansion,
// and local-label renaming, on a main file and two include files separated
// by lines ";@@".
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/asm_error.h"
#include "asm/assembler.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const NAMES[] = {"main.asm", "a.inc", "b.inc"};
  std::vector<std::string> parts = fuzz::split_input(data, size, "\n;@@\n", 3);
  std::string main_path;
  for (std::size_t i = 0; i < 3; ++i) {
    std::string path = fuzz::write_scratch(NAMES[i], i < parts.size() ? parts[i] : std::string());
    if (i == 0) main_path = path;
  }
  try {
    Assembler as({fuzz::scratch_dir()});
    LineList lines = as.load_source(main_path, {});
    lines = as.collect_macros_and_expand(std::move(lines));
    lines = as.expand_local_labels(std::move(lines));
  } catch (const AsmError&) {
  }
  return 0;
}
