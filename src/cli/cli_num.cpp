#include "cli/cli_num.h"

#include "base/asm_error.h"
#include "asm/expr/expr.h"

std::optional<Int> parse_cli_num(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  SymbolTable empty;
  std::optional<Int> value = eval_expr(*text, empty, 0, true);
  // With names required the evaluator either answers or throws; guard anyway.
  if (!value) throw AsmError("bad expression: " + *text);
  return value;
}
