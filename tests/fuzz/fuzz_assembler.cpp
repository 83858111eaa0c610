// The whole assembler on a small source tree made from one input: a main
// file, two include files and a binary file, separated by lines ";@@". Every
// output file is asked for, all inside the process's scratch directory; the
// SDK and library of the source tree are on the include path.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/asm_error.h"
#include "asm/assembler.h"
#include "base/file_write.h"
#include "fuzz_input.h"
#include "output/write_outputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const NAMES[] = {"main.asm", "a.inc", "b.inc", "data.bin"};
  std::vector<std::string> parts = fuzz::split_input(data, size, "\n;@@\n", 4);
  std::string main_path;
  for (std::size_t i = 0; i < 4; ++i) {
    std::string path = fuzz::write_scratch(NAMES[i], i < parts.size() ? parts[i] : std::string());
    if (i == 0) main_path = path;
  }
  const std::string& dir = fuzz::scratch_dir();
  try {
    Assembler as({dir, ZAVO_SOURCE_DIR "/sdk", ZAVO_SOURCE_DIR "/sdk/nes", ZAVO_SOURCE_DIR "/lib"});
    OutputRequest request;
    request.image = dir + "/out.bin";
    request.symbols = dir + "/out.sym";
    request.listing = dir + "/out.lst";
    request.map = dir + "/out.map";
    request.hex = dir + "/out.hex";
    assemble_and_write(as, main_path, request);
  } catch (const AsmError&) {
  }
  // No removal of a replaced output goes on into the next input.
  wait_for_replaced_files();
  return 0;
}
