#include "asm/expr/expr.h"

#include <new>

#include "base/asm_error.h"
#include "asm/expr/expr_lexer.h"
#include "asm/expr/expr_tree.h"
#include "base/unicode_text.h"

using expr_tree::Prefix;
using expr_tree::Status;

namespace {

// A text that cannot be parsed compiles into a single failing node.
void compile_failure(expr_tree::ExprBuild& e, const std::string& detail) {
  e.nodes.clear();
  e.links.clear();
  e.messages.assign(1, expr_tree::bad_expression(e.text, detail));
  e.nodes.push_back(expr_tree::Node{expr_tree::NodeKind::Fail, 0, 0, 0, 0});
  e.root = 0;
}

// The operand text without its low/high-byte prefix, which goes into `e`.
std::string_view strip_prefix(expr_tree::ExprBuild& e, std::string_view text) {
  std::string_view s = trim_view(text);
  if (!s.empty() && (s[0] == '<' || s[0] == '>')) {
    e.prefix = s[0] == '<' ? Prefix::Low : Prefix::High;
    s = trim_view(s.substr(1));
  }
  return s;
}

bool ascii_word_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
int hex_value(char c) {
  if (ascii_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Most operands are a plain name or a small number. Those need neither the
// rewrites nor the parser: the node is made directly, exactly as the parser
// would make it. Anything else (a name ending in "h", which may read as a
// number; a keyword; a leading zero; more than fifteen digits) returns false.
bool build_simple(expr_tree::ExprBuild& e, std::string_view s, NameTable& names) {
  using expr_tree::Node;
  using expr_tree::NodeKind;
  if (s.empty()) return false;
  if (ascii_word_start(s[0])) {
    for (char c : s)
      if (!ascii_word_start(c) && !ascii_digit(c)) return false;
    if (s.back() == 'h' || is_expr_keyword(s)) return false;
    if (s == "PC") e.nodes.push_back(Node{NodeKind::Pc});
    else e.nodes.push_back(Node{NodeKind::Name, 0, names.intern(s), 0, 0});
  } else if (ascii_digit(s[0])) {
    if (s.size() > 15 || (s[0] == '0' && s.size() > 1)) return false;
    Int v = 0;
    for (char c : s) {
      if (!ascii_digit(c)) return false;
      v = v * 10 + (c - '0');
    }
    e.nodes.push_back(Node{NodeKind::Const, 0, 0, 0, v});
  } else if (s[0] == '$') {
    if (s.size() < 2 || s.size() > 16) return false;
    Int v = 0;
    for (char c : s.substr(1)) {
      int d = hex_value(c);
      if (d < 0) return false;
      v = v * 16 + d;
    }
    e.nodes.push_back(Node{NodeKind::Const, 0, 0, 0, v});
  } else {
    return false;
  }
  e.text = std::string(s);
  e.root = 0;
  return true;
}

}  // namespace

void expr_tree::build_expr(ExprBuild& e, std::string_view text, NameTable& names) {
  e.clear();
  if (build_simple(e, strip_prefix(e, text), names)) return;
  build_expr_parsed(e, text, names);
}

void expr_tree::build_expr_parsed(ExprBuild& e, std::string_view text, NameTable& names) {
  e.clear();
  std::string_view s = strip_prefix(e, text);
  e.text = std::string(s);
  try {
    preprocess_expr(s, e.rewritten);
    expr_tree::parse_into(e, e.rewritten, names);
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
  // The parser's working room is not kept with the expression.
  owned->build.lexed = {};
  owned->build.has_names = {};
  owned->build.pending_links = {};
  owned->build.rewritten = {};
  owned->expr = owned->build.view();
  return std::shared_ptr<const CompiledExpr>(owned, &owned->expr);
}

namespace {

Int with_prefix(const CompiledExpr& e, Int value) {
  switch (e.prefix) {
    case Prefix::Low: return value & 0xFF;
    case Prefix::High: return (value >> 8) & 0xFF;
    case Prefix::None: break;
  }
  return value;
}

}  // namespace

std::optional<Int> evaluate_expr(const CompiledExpr& e, const SymbolTable& symbols, Int pc,
                                 bool required) {
  // A defined name or a number, the usual operand, is read straight away.
  const expr_tree::Node& root = e.nodes[static_cast<size_t>(e.root)];
  if (root.kind == expr_tree::NodeKind::Const) return with_prefix(e, root.value);
  if (root.kind == expr_tree::NodeKind::Name) {
    if (std::optional<Int> v = symbols.get(root.a)) return with_prefix(e, *v);
  }
  Int value = 0;
  expr_tree::Outcome outcome;
  switch (expr_tree::eval_node(e, e.root, &symbols, pc, value, outcome)) {
    case Status::Ok: break;
    case Status::Undefined:
      if (!required) return std::nullopt;
      throw AsmError("undefined symbol: " +
                     std::string(symbols.names().name(outcome.undefined_name)) +
                     " in expression: " + std::string(e.text));
    case Status::Failed: throw AsmError(expr_tree::failure_message(e, outcome));
  }
  return with_prefix(e, value);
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
  bool added;
  // A new text is compiled into the store under the number it gets.
  std::uint32_t n = texts_.find_or_add(text, [&](std::string_view t) { return compile(t); }, added);
  return store_[n];
}

std::optional<PlainOperand> ExprCache::plain(std::string_view text) {
  expr_tree::ExprBuild& b = *build_;
  b.clear();
  std::string_view s = strip_prefix(b, text);
  if (b.prefix != Prefix::None || !build_simple(b, s, *names_)) return std::nullopt;
  const expr_tree::Node& n = b.nodes[0];
  if (n.kind == expr_tree::NodeKind::Name) return PlainOperand{true, n.a, 0};
  if (n.kind == expr_tree::NodeKind::Const) return PlainOperand{false, -1, n.value};
  return std::nullopt;  // PC: its value is the location counter's
}

std::string_view ExprCache::compile(std::string_view text) {
  expr_tree::ExprBuild& b = *build_;
  expr_tree::build_expr(b, text, *names_);
  CompiledExpr& e = store_.push_back(CompiledExpr{});
  e.prefix = b.prefix;
  e.root = b.root;
  e.text = chars_.copy(b.text);
  e.nodes = nodes_.copy(b.nodes.data(), b.nodes.size());
  e.links = links_.copy(b.links.data(), b.links.size());
  if (!b.messages.empty()) e.messages = messages_.emplace_back(std::move(b.messages)).data();
  // Operands usually arrive trimmed and without a prefix: then the compiled
  // text itself can key the map.
  return e.text == text ? e.text : chars_.copy(text);
}
