// The expression language: lexing, parsing and evaluation with a small
// symbol table, at several program counters, required and tolerant.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "asm/asm_error.h"
#include "asm/expr.h"
#include "asm/symbol_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static SymbolTable symbols = [] {
    SymbolTable t;
    t.set("start", 0x8000);
    t.set("ptr", 0x10);
    t.set("RESET__loop", 0x8010);
    t.set("big", 0x7fffffffffffffffLL);
    t.set("neg", -1);
    return t;
  }();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (Int pc : {Int{0}, Int{0x8000}, Int{-1}}) {
    for (bool required : {false, true}) {
      try {
        (void)eval_expr(text, symbols, pc, required);
      } catch (const AsmError&) {
      }
    }
  }
  return 0;
}
