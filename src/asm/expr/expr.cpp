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

// The operand text without its low/high-byte prefix, which goes into `prefix`
// (left as it was when there is none).
std::string_view strip_prefix(Prefix& prefix, std::string_view text) {
  std::string_view s = trim_view(text);
  if (!s.empty() && (s[0] == '<' || s[0] == '>')) {
    prefix = s[0] == '<' ? Prefix::Low : Prefix::High;
    s = trim_view(s.substr(1));
  }
  return s;
}
std::string_view strip_prefix(expr_tree::ExprBuild& e, std::string_view text) {
  return strip_prefix(e.prefix, text);
}

constexpr bool ascii_word_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
constexpr bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
// ASCII letters, digits and the underscore, as a table: one load per byte of
// a name.
struct WordBytes {
  bool word[256] = {};
  constexpr WordBytes() {
    for (int c = 0; c < 256; ++c)
      word[c] = ascii_word_start(static_cast<char>(c)) || ascii_digit(static_cast<char>(c));
  }
  bool operator()(char c) const { return word[static_cast<unsigned char>(c)]; }
};
constexpr WordBytes ascii_word_char;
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
bool read_simple(std::string_view s, NameTable& names, expr_tree::Node& out) {
  using expr_tree::Node;
  using expr_tree::NodeKind;
  if (s.empty()) return false;
  if (ascii_word_start(s[0])) {
    for (char c : s)
      if (!ascii_word_char(c)) return false;
    if (s.back() == 'h' || is_expr_keyword(s)) return false;
    if (s == "PC") out = Node{NodeKind::Pc};
    else out = Node{NodeKind::Name, 0, names.intern(s), 0, 0};
  } else if (ascii_digit(s[0])) {
    if (s.size() > 15 || (s[0] == '0' && s.size() > 1)) return false;
    Int v = 0;
    for (char c : s) {
      if (!ascii_digit(c)) return false;
      v = v * 10 + (c - '0');
    }
    out = Node{NodeKind::Const, 0, 0, 0, v};
  } else if (s[0] == '$') {
    if (s.size() < 2 || s.size() > 16) return false;
    Int v = 0;
    for (char c : s.substr(1)) {
      int d = hex_value(c);
      if (d < 0) return false;
      v = v * 16 + d;
    }
    out = Node{NodeKind::Const, 0, 0, 0, v};
  } else {
    return false;
  }
  return true;
}

bool build_simple(expr_tree::ExprBuild& e, std::string_view s, NameTable& names) {
  expr_tree::Node node;
  if (!read_simple(s, names, node)) return false;
  e.nodes.push_back(node);
  e.text = std::string(s);
  e.root = 0;
  return true;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

// "name+number" or "name-number", in parentheses or not: read straight from
// the text as the one node the parser's tree folds to (see name_offset). Only
// forms the rewrites and the grammar read plainly: an ASCII name that is no
// keyword and does not end in "h", a number in decimal without a leading
// zero, "$" hex or "%" binary, short enough not to overflow. Anything else
// returns false and takes the parser.
bool read_name_offset(std::string_view s, NameTable& names, expr_tree::Node& out) {
  size_t i = 0;
  auto skip_blanks = [&] {
    while (i < s.size() && blank(s[i])) ++i;
  };
  const bool paren = !s.empty() && s[0] == '(';
  if (paren) {
    ++i;
    skip_blanks();
  }
  const size_t name_at = i;
  if (i >= s.size() || !ascii_word_start(s[i])) return false;
  while (i < s.size() && ascii_word_char(s[i])) ++i;
  const std::string_view name = s.substr(name_at, i - name_at);
  if (name.back() == 'h' || name == "PC" || is_expr_keyword(name)) return false;
  skip_blanks();
  if (i >= s.size() || (s[i] != '+' && s[i] != '-')) return false;
  const auto op = s[i] == '+' ? expr_tree::BinOp::Add : expr_tree::BinOp::Sub;
  ++i;
  skip_blanks();
  if (i >= s.size()) return false;
  int base = 10;
  size_t max_digits = 9;
  if (s[i] == '$') {
    base = 16;
    max_digits = 8;
    ++i;
  } else if (s[i] == '%') {
    base = 2;
    max_digits = 32;
    ++i;
  }
  const size_t digits_at = i;
  Int v = 0;
  for (; i < s.size(); ++i) {
    const int d = hex_value(s[i]);
    if (d < 0 || d >= base) break;
    v = v * base + d;
  }
  const size_t digits = i - digits_at;
  if (digits == 0 || digits > max_digits) return false;
  if (base == 10 && s[digits_at] == '0' && digits > 1) return false;
  skip_blanks();
  if (paren) {
    if (i >= s.size() || s[i] != ')') return false;
    ++i;
  }
  if (i != s.size()) return false;
  out = expr_tree::Node{expr_tree::NodeKind::NameOffset, static_cast<std::uint8_t>(op),
                        names.intern(name), 0, v};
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
  if (root.kind == expr_tree::NodeKind::NameOffset) {
    Int sum;
    if (std::optional<Int> v = symbols.get(root.a);
        v && !(root.op == static_cast<std::uint8_t>(expr_tree::BinOp::Add)
                   ? __builtin_add_overflow(*v, root.value, &sum)
                   : __builtin_sub_overflow(*v, root.value, &sum)))
      return with_prefix(e, sum);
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
  Prefix p = Prefix::None;
  const std::string_view s = strip_prefix(p, text);
  const auto prefix = static_cast<BytePrefix>(p);
  expr_tree::Node n;
  if (read_simple(s, *names_, n)) {
    if (n.kind == expr_tree::NodeKind::Name) return PlainOperand{PlainOperand::Kind::name, prefix, n.a, 0, 0};
    if (n.kind == expr_tree::NodeKind::Const)
      return PlainOperand{PlainOperand::Kind::number, prefix, -1, 0, with_byte_prefix(prefix, n.value)};
    return std::nullopt;  // PC: its value is the location counter's
  }
  if (!read_name_offset(s, *names_, n)) return std::nullopt;
  const Int offset = n.op == static_cast<std::uint8_t>(expr_tree::BinOp::Add) ? n.value : -n.value;
  // A larger offset keeps its compiled expression.
  if (offset < INT32_MIN || offset > INT32_MAX) return std::nullopt;
  return PlainOperand{PlainOperand::Kind::name_offset, prefix, n.a, static_cast<std::int32_t>(offset), 0};
}

namespace {

// A name plus or minus a number, the usual operand beyond a plain name, as
// the one node that evaluates it the same way; nullopt for any other tree.
std::optional<expr_tree::Node> name_offset(const expr_tree::ExprBuild& b) {
  using expr_tree::NodeKind;
  const expr_tree::Node& root = b.nodes[static_cast<size_t>(b.root)];
  if (root.kind != NodeKind::Arith || root.n != 2) return std::nullopt;
  const expr_tree::Link* links = &b.links[static_cast<size_t>(root.a)];
  const expr_tree::Node& left = b.nodes[static_cast<size_t>(links[0].node)];
  const expr_tree::Node& right = b.nodes[static_cast<size_t>(links[1].node)];
  const auto op = static_cast<expr_tree::BinOp>(links[1].op);
  if (left.kind != NodeKind::Name || right.kind != NodeKind::Const ||
      (op != expr_tree::BinOp::Add && op != expr_tree::BinOp::Sub))
    return std::nullopt;
  return expr_tree::Node{NodeKind::NameOffset, links[1].op, left.a, 0, right.value};
}

}  // namespace

std::string_view ExprCache::compile(std::string_view text) {
  expr_tree::ExprBuild& b = *build_;
  CompiledExpr& e = store_.push_back(CompiledExpr{});
  b.clear();
  const std::string_view stripped = strip_prefix(b, text);
  // One copy keys the map and holds the expression's text (trimmed, prefix
  // removed), which lies inside it.
  const std::string_view key = chars_.copy(text);
  e.text = key.substr(static_cast<size_t>(stripped.data() - text.data()), stripped.size());
  expr_tree::Node node;
  if (read_name_offset(stripped, *names_, node)) {
    e.prefix = b.prefix;
    e.root = 0;
    e.nodes = nodes_.copy(&node, 1);
    return key;
  }
  expr_tree::build_expr(b, text, *names_);
  e.prefix = b.prefix;
  if (std::optional<expr_tree::Node> one = name_offset(b)) {
    e.root = 0;
    e.nodes = nodes_.copy(&*one, 1);
  } else {
    e.root = b.root;
    e.nodes = nodes_.copy(b.nodes.data(), b.nodes.size());
    e.links = links_.copy(b.links.data(), b.links.size());
  }
  if (!b.messages.empty()) e.messages = messages_.emplace_back(std::move(b.messages)).data();
  return key;
}
