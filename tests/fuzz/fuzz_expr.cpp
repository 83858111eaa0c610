// The expression language: lexing, parsing and evaluation with a small
// symbol table, at several program counters, required and tolerant.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "base/asm_error.h"
#include "asm/expr/expr.h"
#include "asm/expr/symbol_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Every name an input mentions is interned in the table's names, so a
  // long run starts afresh now and then to keep its memory flat.
  static std::unique_ptr<SymbolTable> table;
  if (!table || table->names().size() > 100000) {
    table = std::make_unique<SymbolTable>();
    table->set("start", 0x8000);
    table->set("ptr", 0x10);
    table->set("RESET__loop", 0x8010);
    table->set("big", 0x7fffffffffffffffLL);
    table->set("neg", -1);
  }
  const SymbolTable& symbols = *table;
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
