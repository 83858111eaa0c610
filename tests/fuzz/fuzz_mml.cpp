// The MML compiler on any text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/asm_error.h"
#include "base/unicode_text.h"
#include "project/mml_compiler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  if (!is_valid_utf8(text)) return 0;  // the file reader refuses such text first
  try {
    (void)compile_mml_text(text, "song");
  } catch (const AsmError&) {
  }
  return 0;
}
