// STUB: replaced by the expression evaluator.
#include "asm/expr.h"

#include "asm/asm_error.h"

struct CompiledExpr {
  std::string text;
};

std::string preprocess_expr(std::string_view expr) { return std::string(expr); }

std::shared_ptr<const CompiledExpr> compile_expr(std::string_view text, NameTable&) {
  return std::make_shared<CompiledExpr>(CompiledExpr{std::string(text)});
}

std::optional<Int> evaluate_expr(const CompiledExpr& e, const SymbolTable&, Int, bool) {
  throw AsmError("not implemented yet: expression " + e.text);
}

bool expr_has_low_prefix(const CompiledExpr&) { return false; }

std::optional<Int> eval_expr(std::string_view expr, const SymbolTable& symbols, Int pc,
                             bool required) {
  return evaluate_expr(*compile_expr(expr, symbols.names()), symbols, pc, required);
}

const CompiledExpr& ExprCache::get(std::string_view text) {
  auto it = map_.find(text);
  if (it == map_.end()) it = map_.emplace(std::string(text), compile_expr(text, *names_)).first;
  return *it->second;
}
