/*
 * Turns operand text into a tree and evaluates it against a symbol table and a pc. build_expr
 * takes off a leading "<" or ">", then rewrites and parses the rest; a syntax error becomes a tree
 * that fails when evaluated. compile_expr gives each result storage of its own, while
 * ExprCache::get copies it into pools and returns it again for the same text.
 */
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
void compile_failure(expr_tree::ExprBuild& e, const std::string& detail) {
  // Nodes from a parse that stopped midway must go, so that the Fail node lands at index 0, where
  // root points.
  e.nodes.clear();
  e.links.clear();
  e.messages.assign(1, expr_tree::bad_expression(e.text, detail));
  e.nodes.push_back(expr_tree::Node{expr_tree::NodeKind::Fail, 0, 0, 0, 0});
  e.root = 0;
}

}  // namespace

void expr_tree::build_expr(ExprBuild& e, std::string_view text, NameTable& names) {
  e.clear();
  std::string_view s = trim_view(text);
  if (!s.empty() && (s[0] == '<' || s[0] == '>')) {
    e.prefix = s[0] == '<' ? Prefix::Low : Prefix::High;
    s = trim_view(s.substr(1));
  }
  // Set before the parse because compile_failure quotes it in the message.
  e.text = std::string(s);
  try {
    expr_tree::parse_into(e, preprocess_expr(s), names);
  } catch (const ExprSyntaxError& err) {
    compile_failure(e, err.detail);
  } catch (const std::bad_alloc&) {
    compile_failure(e, "out of memory");
  }
}

std::shared_ptr<const CompiledExpr> compile_expr(std::string_view text, NameTable& names) {
  // The expression views the arrays of the build it shares ownership with.
  struct Owned {
    expr_tree::ExprBuild build;
    CompiledExpr expr;
  };
  auto owned = std::make_shared<Owned>();
  expr_tree::build_expr(owned->build, text, names);
  owned->expr = owned->build.view();
  // Points at expr but shares the count of the whole Owned, so the build lives as long as the
  // expression.
  return std::shared_ptr<const CompiledExpr>(owned, &owned->expr);
}

std::optional<Int> evaluate_expr(const CompiledExpr& e, const SymbolTable& symbols, Int pc,
                                 bool required) {
  Int value = 0;
  expr_tree::Outcome outcome;
  switch (expr_tree::eval_node(e, e.root, &symbols, pc, value, outcome)) {
    case Status::Ok: break;
    case Status::Undefined:
      // Only an undefined name is excused when not required; a Failed status throws either way.
      if (!required) return std::nullopt;
      throw AsmError("undefined symbol: " + symbols.names().name(outcome.undefined_name) +
                     " in expression: " + std::string(e.text));
    case Status::Failed: throw AsmError(expr_tree::failure_message(e, outcome));
  }
  // For 0x1234, "<" gives 0x34 and ">" gives 0x12.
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

ExprCache::ExprCache(std::shared_ptr<NameTable> names)
    : names_(std::move(names)), build_(std::make_unique<expr_tree::ExprBuild>()) {}
ExprCache::~ExprCache() = default;

const CompiledExpr& ExprCache::get(std::string_view text) {
  std::uint32_t known = texts_.find(text);
  if (known != TextIndex::NONE) return store_[known];
  expr_tree::ExprBuild& b = *build_;
  expr_tree::build_expr(b, text, *names_);
  // Store and index grow together: the slot made here must match the number texts_.add gives the
  // key below.
  CompiledExpr& e = store_.emplace_back();
  e.prefix = b.prefix;
  e.root = b.root;
  // Copied out because the next new text clears and refills build_.
  e.text = chars_.copy(b.text);
  e.nodes = nodes_.copy(b.nodes.data(), b.nodes.size());
  e.links = links_.copy(b.links.data(), b.links.size());
  if (!b.messages.empty()) e.messages = messages_.emplace_back(std::move(b.messages)).data();
  // Operands usually arrive trimmed and without a prefix: then the compiled
  // text itself can key the map.
  std::string_view key = e.text;
  // For "<foo" the compiled text is "foo"; keyed by that, a later plain "foo" would get the low
  // byte.
  if (key != text) key = chars_.copy(text);
  texts_.add(key);
  return e;
}
