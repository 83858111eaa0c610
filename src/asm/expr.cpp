#include "asm/expr.h"

#include <new>

#include "asm/asm_error.h"
#include "asm/expr_lexer.h"
#include "asm/expr_tree.h"
#include "asm/unicode_text.h"

using expr_tree::Prefix;
using expr_tree::Status;

namespace {

// A text that cannot be parsed compiles into a single failing node.
void compile_failure(CompiledExpr& e, const std::string& detail) {
  e.nodes.clear();
  e.links.clear();
  e.messages.assign(1, expr_tree::bad_expression(e.text, detail));
  e.nodes.push_back(expr_tree::Node{expr_tree::NodeKind::Fail, 0, 0, 0, 0});
  e.root = 0;
}

}  // namespace

void compile_expr_into(CompiledExpr& e, std::string_view text, NameTable& names) {
  std::string_view s = trim_view(text);
  if (!s.empty() && (s[0] == '<' || s[0] == '>')) {
    e.prefix = s[0] == '<' ? Prefix::Low : Prefix::High;
    s = trim_view(s.substr(1));
  }
  e.text = std::string(s);
  try {
    expr_tree::parse_into(e, preprocess_expr(s), names);
  } catch (const ExprSyntaxError& err) {
    compile_failure(e, err.detail);
  } catch (const std::bad_alloc&) {
    compile_failure(e, "out of memory");
  }
  // Most trees are one or two nodes; the vectors keep no spare room.
  e.nodes.shrink_to_fit();
  e.links.shrink_to_fit();
}

std::shared_ptr<const CompiledExpr> compile_expr(std::string_view text, NameTable& names) {
  auto e = std::make_shared<CompiledExpr>();
  compile_expr_into(*e, text, names);
  return e;
}

std::optional<Int> evaluate_expr(const CompiledExpr& e, const SymbolTable& symbols, Int pc,
                                 bool required) {
  Int value = 0;
  expr_tree::Outcome outcome;
  switch (expr_tree::eval_node(e, e.root, &symbols, pc, value, outcome)) {
    case Status::Ok: break;
    case Status::Undefined:
      if (!required) return std::nullopt;
      throw AsmError("undefined symbol: " + symbols.names().name(outcome.undefined_name) +
                     " in expression: " + e.text);
    case Status::Failed: throw AsmError(expr_tree::failure_message(e, outcome));
  }
  switch (e.prefix) {
    case Prefix::Low: return value & 0xFF;
    case Prefix::High: return (value >> 8) & 0xFF;
    case Prefix::None: break;
  }
  return value;
}

bool expr_has_low_prefix(const CompiledExpr& expr) { return expr.prefix == Prefix::Low; }

std::optional<Int> eval_expr(std::string_view expr, const SymbolTable& symbols, Int pc,
                             bool required) {
  return evaluate_expr(*compile_expr(expr, symbols.names()), symbols, pc, required);
}

ExprCache::ExprCache(std::shared_ptr<NameTable> names) : names_(std::move(names)) {}
ExprCache::~ExprCache() = default;

const CompiledExpr& ExprCache::get(std::string_view text) {
  std::uint32_t known = texts_.find(text);
  if (known != TextIndex::NONE) return store_[known];
  CompiledExpr& e = store_.emplace_back();
  compile_expr_into(e, text, *names_);
  // Operands usually arrive trimmed and without a prefix: then the compiled
  // text itself can key the map.
  std::string_view key = e.text;
  if (key != text) key = keys_.emplace_back(text);
  texts_.add(key);
  return e;
}
