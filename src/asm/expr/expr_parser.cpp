// Recursive-descent parser of the expression grammar. It accepts the whole
// grammar of a general expression language, so that constructs the evaluator
// refuses are named in their message; those become Fail nodes that raise
// their message when evaluation reaches them. Operators of one binding level
// form one n-ary node, so long chains cost no recursion, and every construct
// that nests counts against a depth limit, so no input can exhaust the stack.
// Subtrees without names are folded to their value (or their failure) here.
#include <fmt/format.h>

#include <limits>

#include "asm/expr/expr_lexer.h"
#include "asm/expr/expr_tree.h"

namespace expr_tree {
namespace {

// The 256th level is still accepted and the 257th fails.
constexpr int MAX_NESTING = 256;

constexpr const char* OPERATOR_NOT_ALLOWED = "operator not allowed";
constexpr const char* UNSUPPORTED_CONSTANT = "unsupported constant";
constexpr const char* CHARACTER_LENGTH = "character literal must be one char";

// Ends the parse at once and is meant for text that breaks the grammar. Text that is well formed
// but cannot be evaluated goes through Parser::failure, which makes a node and lets parsing go on.
[[noreturn]] void fail(std::string detail) { throw ExprSyntaxError{std::move(detail)}; }

// Operators of the binary levels, loosest first: | ^ & shifts additive multiplicative.
constexpr int BINARY_LEVELS = 6;

// Tells whether the token is an operator of this level. op may be written even when the answer is
// no, so it counts only after true. For @ the answer is yes with refused set and op left as it
// was.
bool binary_operator(Tok kind, int level, BinOp& op, bool& refused) {
  refused = false;
  switch (level) {
    case 0:
      op = BinOp::BitOr;
      return kind == Tok::Pipe;
    case 1:
      op = BinOp::BitXor;
      return kind == Tok::Caret;
    case 2:
      op = BinOp::BitAnd;
      return kind == Tok::Amp;
    case 3:
      op = kind == Tok::LShift ? BinOp::Shl : BinOp::Shr;
      return kind == Tok::LShift || kind == Tok::RShift;
    case 4:
      op = kind == Tok::Plus ? BinOp::Add : BinOp::Sub;
      return kind == Tok::Plus || kind == Tok::Minus;
    default:
      switch (kind) {
        case Tok::Star: op = BinOp::Mul; return true;
        case Tok::Slash: op = BinOp::Div; return true;
        case Tok::DoubleSlash: op = BinOp::FloorDiv; return true;
        case Tok::Percent: op = BinOp::Mod; return true;
        case Tok::At: refused = true; return true;
        default: return false;
      }
  }
}

class Parser {
 public:
  // Lexing happens here, so a lexical error is thrown before any node is made. has_names_ is
  // emptied and then grows with each node, and both are read by the same index, so the node array
  // must be empty at the start.
  Parser(ExprBuild& expr, const std::string& source, NameTable& names)
      : e_(expr),
        src_(source),
        names_(names),
        lx_(expr.lexed),
        has_names_(expr.has_names),
        pending_(expr.pending_links) {
    lex_expr(source, lx_);
    has_names_.clear();
    pending_.clear();
  }

  void run() {
    if (kind() == Tok::End) fail("empty expression");
    int root = parse_expression();
    if (kind() == Tok::Comma) {
      while (accept(Tok::Comma) && kind() != Tok::End) parse_expression();
      root = unsupported("Tuple");
    }
    if (kind() != Tok::End) unexpected();
    // Set last, once the whole text is accepted, so a syntax error leaves the root untouched.
    e_.root = root;
  }

 private:
  // ---- Tokens -----------------------------------------------------------
  const Token& tok() const { return lx_.tokens[pos_]; }
  Tok kind() const { return tok().kind; }
  // Looking past the last token gives End, so callers need no bounds check.
  Tok ahead(size_t k = 1) const {
    size_t i = pos_ + k;
    return i < lx_.tokens.size() ? lx_.tokens[i].kind : Tok::End;
  }
  // Never moves past End, which keeps tok within the array.
  void advance() {
    if (kind() != Tok::End) ++pos_;
  }
  bool accept(Tok k) {
    if (kind() != k) return false;
    advance();
    return true;
  }
  void expect(Tok k) {
    if (!accept(k)) unexpected();
  }
  [[noreturn]] void unexpected() const {
    if (kind() == Tok::End) fail("unexpected end of expression");
    fail("invalid syntax at " + describe_token(src_, tok()));
  }

  // Entered by every construct that nests, so recursion stays bounded.
  struct Nest {
    explicit Nest(Parser& p) : p_(p) {
      // Counted on entry and given back by the destructor, so depth_ is the number of constructs
      // now open. When this throws the destructor does not run, but nothing in the parser catches
      // the error, so the count is not used again.
      if (++p_.depth_ > MAX_NESTING)
        fail(fmt::format("expression nested too deeply (more than {} levels)", MAX_NESTING));
    }
    ~Nest() { --p_.depth_; }
    Nest(const Nest&) = delete;
    Nest& operator=(const Nest&) = delete;
    Parser& p_;
  };

  // ---- Nodes ------------------------------------------------------------
  int add(Node node, bool has_names) {
    e_.nodes.push_back(node);
    has_names_.push_back(has_names);
    return static_cast<int>(e_.nodes.size() - 1);
  }
  int constant(Int value) { return add(Node{NodeKind::Const, 0, 0, 0, value}, false); }
  // Makes a node that fails when it is evaluated, not now. In x + 1 / 0 the division becomes such
  // a node, and an undefined x is still reported first. It counts as having no names, so a larger
  // nameless expression around it folds to the same message.
  int failure(std::string message) {
    e_.messages.push_back(std::move(message));
    return add(Node{NodeKind::Fail, 0, static_cast<std::int32_t>(e_.messages.size() - 1), 0, 0},
               false);
  }
  int unsupported(std::string_view kind) {
    return failure(fmt::format("unsupported expression: {}", kind));
  }
  int name(std::string_view text) {
    // PC is no constant, so it is marked as having names; otherwise fold would fix it at the zero
    // passed in there.
    if (text == "PC") return add(Node{NodeKind::Pc}, true);
    return add(Node{NodeKind::Name, 0, names_.intern(text), 0, 0}, true);
  }
  int unary(UnaryOp op, int operand) {
    return fold(add(Node{NodeKind::Unary, static_cast<std::uint8_t>(op), operand, 0, 0},
                    has_names_[static_cast<size_t>(operand)]));
  }
  // A node over the links its chain gathered from `from` on in the pending
  // links (nested parsing adds links of its own, so they are appended only
  // once all operands are parsed; a nested chain takes its own off first).
  int linked(NodeKind k, size_t from) {
    // One operand with a name is enough to keep the whole chain from being folded.
    bool names = false;
    for (size_t i = from; i < pending_.size(); ++i)
      names = names || has_names_[static_cast<size_t>(pending_[i].node)];
    auto first = static_cast<std::int32_t>(e_.links.size());
    auto count = static_cast<std::int32_t>(pending_.size() - from);
    e_.links.insert(e_.links.end(), pending_.begin() + static_cast<std::ptrdiff_t>(from),
                    pending_.end());
    // Cuts the pending links back to where this chain began, leaving those of the enclosing chains
    // in place.
    pending_.resize(from);
    return fold(add(Node{k, 0, first, count, 0}, names));
  }
  // A node whose operands have no names has one fixed outcome.
  int fold(int index) {
    // Runs as each operator node is made, so nameless operands are already single constants or
    // failures and one step is enough. In 2 + 3 * 4 the product becomes 12 first and the sum then
    // becomes 14. The node is replaced in place, so its index stays valid.
    if (has_names_[static_cast<size_t>(index)]) return index;
    Int value = 0;
    Outcome outcome;
    // No symbol table and a zero PC will do, since a node that reads either is returned above.
    if (eval_node(e_.view(), index, nullptr, 0, value, outcome) == Status::Ok) {
      e_.nodes[static_cast<size_t>(index)] = Node{NodeKind::Const, 0, 0, 0, value};
    } else {
      e_.messages.push_back(failure_message(e_.view(), outcome));
      e_.nodes[static_cast<size_t>(index)] =
          Node{NodeKind::Fail, 0, static_cast<std::int32_t>(e_.messages.size() - 1), 0, 0};
    }
    return index;
  }

  // ---- Grammar, loosest binding first -----------------------------------
  int parse_expression() {
    if (kind() == Tok::KwLambda) return parse_lambda();
    int body = parse_disjunction();
    if (kind() != Tok::KwIf) return body;
    // The level is held while the else branch is parsed, which is where a chain of conditionals
    // recurses.
    Nest nest(*this);
    advance();
    parse_disjunction();
    expect(Tok::KwElse);
    parse_expression();
    return unsupported("IfExp");
  }

  int parse_named_expression() {
    // Two tokens decide this, because a name alone could start any expression.
    if (kind() == Tok::Name && ahead() == Tok::Walrus) {
      Nest nest(*this);
      advance();
      advance();
      parse_expression();
      return unsupported("NamedExpr");
    }
    return parse_expression();
  }

  int parse_boolean(Tok word, NodeKind node_kind, int (Parser::*operand)()) {
    int first = (this->*operand)();
    if (kind() != word) return first;
    // Marks where this chain's links begin. The first operand is parsed before the mark, so any
    // links it used are already gone.
    const size_t from = pending_.size();
    pending_.push_back({0, first});
    while (accept(word)) pending_.push_back({0, (this->*operand)()});
    return linked(node_kind, from);
  }
  int parse_disjunction() {
    return parse_boolean(Tok::KwOr, NodeKind::Or, &Parser::parse_conjunction);
  }
  int parse_conjunction() {
    return parse_boolean(Tok::KwAnd, NodeKind::And, &Parser::parse_inversion);
  }

  int parse_inversion() {
    if (kind() != Tok::KwNot) return parse_comparison();
    // Each not recurses once, so a run of them is held to the depth limit.
    Nest nest(*this);
    advance();
    return unary(UnaryOp::Not, parse_inversion());
  }

  // On true the operator's tokens are consumed; on false none are. The two-word forms step over
  // one word in their case and over the other after the switch. A not without a following in is
  // left for the caller, where it ends as a syntax error.
  bool comparison_operator(CmpOp& op) {
    switch (kind()) {
      case Tok::EqEq: op = CmpOp::Eq; break;
      case Tok::NotEq: op = CmpOp::Ne; break;
      case Tok::Lt: op = CmpOp::Lt; break;
      case Tok::Le: op = CmpOp::Le; break;
      case Tok::Gt: op = CmpOp::Gt; break;
      case Tok::Ge: op = CmpOp::Ge; break;
      case Tok::KwIn: op = CmpOp::Refused; break;
      case Tok::KwIs:
        op = CmpOp::Refused;
        if (ahead() == Tok::KwNot) advance();
        break;
      case Tok::KwNot:
        if (ahead() != Tok::KwIn) return false;
        op = CmpOp::Refused;
        advance();
        break;
      default: return false;
    }
    advance();
    return true;
  }

  int parse_comparison() {
    int first = parse_binary(0);
    CmpOp op;
    if (!comparison_operator(op)) return first;
    const size_t from = pending_.size();
    pending_.push_back({0, first});
    // The whole chain becomes one node, so a < b < c compares neighbours. Writing (a < b) < c
    // makes the first comparison an operand instead.
    do {
      pending_.push_back({static_cast<std::uint8_t>(op), parse_binary(0)});
    } while (comparison_operator(op));
    return linked(NodeKind::Compare, from);
  }

  int parse_binary(int level) {
    if (level == BINARY_LEVELS) return parse_factor();
    int first = parse_binary(level + 1);
    BinOp op{};
    bool refused = false;
    if (!binary_operator(kind(), level, op, refused)) return first;
    // In 1 + 2 * 3 the sum stores 1 and then parses its right side. The product adds 2 and 3 above
    // it, takes both off again when it is linked, and only then is its node stored as the sum's
    // second link.
    const size_t from = pending_.size();
    pending_.push_back({0, first});
    bool any_refused = false;
    while (binary_operator(kind(), level, op, refused)) {
      advance();
      any_refused = any_refused || refused;
      pending_.push_back({static_cast<std::uint8_t>(op), parse_binary(level + 1)});
    }
    // The outermost operator of a chain is tested before any operand, so a
    // refused one anywhere in the chain fails before the operands are met.
    if (any_refused) {
      // The links gathered so far must go, or an enclosing chain would take them as its own
      // operands.
      pending_.resize(from);
      return failure(OPERATOR_NOT_ALLOWED);
    }
    return linked(NodeKind::Arith, from);
  }

  int parse_factor() {
    UnaryOp op;
    switch (kind()) {
      case Tok::Plus: op = UnaryOp::Pos; break;
      case Tok::Minus: op = UnaryOp::Neg; break;
      case Tok::Tilde: op = UnaryOp::Invert; break;
      default: return parse_power();
    }
    Nest nest(*this);
    // The most negative whole number is written as minus a literal that
    // does not fit on its own.
    const Token& next = lx_.tokens[pos_ + 1];
    // Matches a minus directly before the literal 2 to the power 63, which parse_atom would turn
    // into a failure. If a power, call, subscript or attribute follows, that binds tighter than
    // the minus, so the literal is left to the normal path. Reading pos_ + 1 stays in bounds
    // because the current token is an operator and End comes later.
    if (op == UnaryOp::Neg && next.kind == Tok::Int && !next.too_big &&
        next.value == std::uint64_t{1} << 63 && !binds_postfix(ahead(2))) {
      advance();
      advance();
      return constant(std::numeric_limits<Int>::min());
    }
    advance();
    return unary(op, parse_factor());
  }
  static bool binds_postfix(Tok k) {
    return k == Tok::DoubleStar || k == Tok::LParen || k == Tok::LBracket || k == Tok::Dot;
  }

  int parse_power() {
    int base = parse_await_primary();
    if (kind() != Tok::DoubleStar) return base;
    Nest nest(*this);
    advance();
    // The exponent is parsed as a factor, so a sign is allowed, as in 2 ** -1, and further powers
    // group to the right. The result is dropped, as the operator is refused.
    parse_factor();
    return failure(OPERATOR_NOT_ALLOWED);
  }

  int parse_await_primary() {
    if (!accept(Tok::KwAwait)) return parse_primary();
    parse_primary();
    return unsupported("Await");
  }

  int parse_primary() {
    int node = parse_atom();
    // Postfix forms may follow one another, as in a.b(c)[d]. Each replaces the node, so the
    // message names the last one.
    for (;;) {
      switch (kind()) {
        case Tok::Dot:
          advance();
          if (kind() != Tok::Name) unexpected();
          advance();
          node = unsupported("Attribute");
          break;
        case Tok::LParen:
          parse_call_arguments();
          node = unsupported("Call");
          break;
        case Tok::LBracket:
          parse_subscript();
          node = unsupported("Subscript");
          break;
        default: return node;
      }
    }
  }

  int parse_atom() {
    // The reference stays valid after advance, since the token array does not change during
    // parsing.
    const Token& t = tok();
    switch (t.kind) {
      case Tok::Name: advance(); return name(std::string_view(src_).substr(t.pos, t.len));
      case Tok::KwTrue: advance(); return constant(1);
      case Tok::KwFalse: advance(); return constant(0);
      case Tok::KwNone:
      case Tok::OtherNumber:
      case Tok::Ellipsis: advance(); return failure(UNSUPPORTED_CONSTANT);
      case Tok::Int:
        advance();
        // Literals are unsigned here, so anything above the signed maximum is refused, including
        // 9223372036854775808 without its minus. The digits are cut from the scanned source, which
        // the token offsets refer to.
        if (t.too_big || t.value > static_cast<std::uint64_t>(std::numeric_limits<Int>::max()))
          return failure(bad_expression(
              e_.text, fmt::format("integer literal {} does not fit in 64 bits",
                                   std::string_view(src_).substr(t.pos, t.len))));
        return constant(static_cast<Int>(t.value));
      case Tok::String: return parse_strings();
      case Tok::LParen: return parse_parenthesised();
      case Tok::LBracket: return parse_list();
      case Tok::LBrace: return parse_braces();
      case Tok::KwOther: fail(fmt::format("{} is a reserved word", describe_token(src_, t)));
      default: unexpected();
    }
  }

  // Adjacent literals form one literal of their joined text.
  int parse_strings() {
    bool bytes = false, text = false, formatted = false;
    std::u32string joined;
    while (kind() == Tok::String) {
      const StringLiteral& s = lx_.strings[tok().aux];
      (s.bytes ? bytes : text) = true;
      formatted = formatted || s.formatted;
      joined += s.chars;
      advance();
    }
    if (bytes && text) fail("cannot mix bytes and nonbytes literals");
    if (bytes) return failure(UNSUPPORTED_CONSTANT);
    if (formatted) return unsupported("JoinedStr");
    // The length is tested after joining, so '' 'A' is valid and gives 65 while 'A' 'B' fails.
    if (joined.size() != 1) return failure(CHARACTER_LENGTH);
    return constant(static_cast<Int>(joined[0]));
  }

  bool comprehension_follows() const {
    return kind() == Tok::KwFor || (kind() == Tok::KwAsync && ahead() == Tok::KwFor);
  }

  void parse_comprehension() {
    while (comprehension_follows()) {
      accept(Tok::KwAsync);
      advance();
      do {
        accept(Tok::Star);
        // Targets are parsed below the comparison level, because there the word in would be taken
        // as an operator and the loop's own in would be missing.
        parse_binary(0);
      } while (accept(Tok::Comma) && kind() != Tok::KwIn);
      expect(Tok::KwIn);
      // The source and the filters stop short of a full expression, so that a following if starts
      // a filter and not a conditional.
      parse_disjunction();
      while (accept(Tok::KwIf)) parse_disjunction();
    }
  }

  // An element of a tuple, list or set display: "*x" or a named expression.
  int parse_element(bool& starred) {
    starred = accept(Tok::Star);
    return starred ? parse_binary(0) : parse_named_expression();
  }

  // The rest of a display after its first element: ", x" repeated, an
  // optional trailing comma, the closing bracket.
  void parse_more_elements(Tok close) {
    bool starred;
    while (accept(Tok::Comma) && kind() != close) parse_element(starred);
    expect(close);
  }

  int parse_parenthesised() {
    Nest nest(*this);
    advance();
    if (accept(Tok::RParen)) return unsupported("Tuple");
    if (kind() == Tok::KwYield) {
      int node = parse_yield();
      expect(Tok::RParen);
      return node;
    }
    bool starred;
    int first = parse_element(starred);
    if (!starred && comprehension_follows()) {
      parse_comprehension();
      expect(Tok::RParen);
      return unsupported("GeneratorExp");
    }
    if (kind() == Tok::Comma) {
      parse_more_elements(Tok::RParen);
      return unsupported("Tuple");
    }
    if (starred) fail("cannot use starred expression here");
    expect(Tok::RParen);
    // Parentheses leave no node of their own; grouping shows only in how the nodes are linked.
    return first;
  }

  int parse_list() {
    Nest nest(*this);
    advance();
    if (accept(Tok::RBracket)) return unsupported("List");
    bool starred;
    parse_element(starred);
    if (!starred && comprehension_follows()) {
      parse_comprehension();
      expect(Tok::RBracket);
      return unsupported("ListComp");
    }
    parse_more_elements(Tok::RBracket);
    return unsupported("List");
  }

  void parse_more_pairs() {
    while (accept(Tok::Comma) && kind() != Tok::RBrace) {
      if (accept(Tok::DoubleStar)) {
        parse_binary(0);
      } else {
        parse_expression();
        expect(Tok::Colon);
        parse_expression();
      }
    }
    expect(Tok::RBrace);
  }

  int parse_braces() {
    Nest nest(*this);
    advance();
    if (accept(Tok::RBrace)) return unsupported("Dict");
    if (accept(Tok::DoubleStar)) {
      parse_binary(0);
      parse_more_pairs();
      return unsupported("Dict");
    }
    // Noted before the element is parsed, since its tokens are gone afterwards. An unparenthesised
    // := cannot be a dictionary key, so its colon is not accepted below.
    bool walrus = kind() == Tok::Name && ahead() == Tok::Walrus;
    bool starred;
    parse_element(starred);
    if (!starred && !walrus && accept(Tok::Colon)) {
      parse_expression();
      if (comprehension_follows()) {
        parse_comprehension();
        expect(Tok::RBrace);
        return unsupported("DictComp");
      }
      parse_more_pairs();
      return unsupported("Dict");
    }
    if (!starred && comprehension_follows()) {
      parse_comprehension();
      expect(Tok::RBrace);
      return unsupported("SetComp");
    }
    parse_more_elements(Tok::RBrace);
    return unsupported("Set");
  }

  void parse_call_arguments() {
    Nest nest(*this);
    advance();
    bool keyword = false, unpacked_keywords = false;
    int count = 0;
    while (kind() != Tok::RParen) {
      if (accept(Tok::Star)) {
        if (unpacked_keywords)
          fail("iterable argument unpacking follows keyword argument unpacking");
        parse_expression();
      } else if (accept(Tok::DoubleStar)) {
        // Sets both flags: after ** neither a positional argument nor a * argument may follow,
        // while after name= a * argument still may.
        keyword = unpacked_keywords = true;
        parse_expression();
      } else if (kind() == Tok::Name && ahead() == Tok::Assign) {
        keyword = true;
        advance();
        advance();
        parse_expression();
      } else {
        if (keyword)
          fail(unpacked_keywords ? "positional argument follows keyword argument unpacking"
                                 : "positional argument follows keyword argument");
        parse_named_expression();
        if (comprehension_follows()) {
          parse_comprehension();
          // A bare generator is accepted only as the sole argument: f(x for x in y) passes, but a
          // second argument or a trailing comma makes it an error.
          if (count > 0 || kind() != Tok::RParen)
            fail("generator expression must be parenthesized");
        }
      }
      ++count;
      if (!accept(Tok::Comma)) break;
    }
    expect(Tok::RParen);
  }

  void parse_subscript() {
    Nest nest(*this);
    advance();
    if (kind() == Tok::RBracket) unexpected();
    do {
      if (accept(Tok::Star)) {
        parse_expression();
        // In a do loop this jumps to the condition, so the comma after the starred item is still
        // consumed.
        continue;
      }
      if (kind() != Tok::Colon) parse_named_expression();
      // All parts of a slice are optional, so [:], [1:] and [::2] pass. A part is parsed only when
      // the next token is not another separator or the closing bracket.
      if (accept(Tok::Colon)) {
        if (kind() != Tok::Colon && kind() != Tok::Comma && kind() != Tok::RBracket)
          parse_expression();
        if (accept(Tok::Colon) && kind() != Tok::Comma && kind() != Tok::RBracket)
          parse_expression();
      }
    } while (accept(Tok::Comma) && kind() != Tok::RBracket);
    expect(Tok::RBracket);
  }

  // Parameters are checked for their order as a definition would be:
  // positional (with "/" after some), then "*" or "*name", then "**name".
  int parse_lambda() {
    Nest nest(*this);
    advance();
    bool slash = false, star = false, bare_star = false, keyword_only = false, defaults = false;
    int positional = 0;
    while (kind() != Tok::Colon) {
      if (accept(Tok::Slash)) {
        if (slash || star || positional == 0) fail("misplaced '/' among lambda parameters");
        slash = true;
      } else if (accept(Tok::Star)) {
        if (star) fail("more than one '*' among lambda parameters");
        star = true;
        // A star without a name only separates, so at least one named parameter must follow it;
        // that is tested after the loop.
        bare_star = !accept(Tok::Name);
      } else if (accept(Tok::DoubleStar)) {
        expect(Tok::Name);
        accept(Tok::Comma);
        // Nothing may follow **name except one comma, so the loop ends here and a colon is
        // expected next.
        break;
      } else {
        expect(Tok::Name);
        bool has_default = accept(Tok::Assign);
        if (has_default) parse_expression();
        if (star) {
          keyword_only = true;
        } else {
          ++positional;
          // The order of defaults matters only before the star: a=1, b is refused, while a=1, *, b
          // passes.
          if (defaults && !has_default)
            fail("parameter without a default follows parameter with a default");
        }
        defaults = defaults || has_default;
      }
      if (!accept(Tok::Comma)) break;
    }
    if (bare_star && !keyword_only) fail("named parameters must follow bare '*'");
    expect(Tok::Colon);
    parse_expression();
    return unsupported("Lambda");
  }

  int parse_yield() {
    advance();
    if (accept(Tok::KwFrom)) {
      parse_expression();
      return unsupported("YieldFrom");
    }
    // Called only inside parentheses, so a closing one right away means a yield without a value.
    if (kind() != Tok::RParen) {
      do {
        if (accept(Tok::Star))
          parse_binary(0);
        else
          parse_expression();
      } while (accept(Tok::Comma) && kind() != Tok::RParen);
    }
    return unsupported("Yield");
  }

  ExprBuild& e_;
  const std::string& src_;
  NameTable& names_;
  LexedExpr& lx_;
  size_t pos_ = 0;
  int depth_ = 0;
  // One flag per node, under the same index: true when the node's value depends on a name or on
  // PC.
  std::vector<bool>& has_names_;
  // A stack shared by all chains still being parsed; each owns the links from its own mark
  // upwards.
  std::vector<Link>& pending_;
};

}  // namespace

// Syntax errors leave as ExprSyntaxError. Failures found by folding do not: they are stored in the
// tree and appear on evaluation.
void parse_into(ExprBuild& expr, const std::string& source, NameTable& names) {
  Parser(expr, source, names).run();
}

}  // namespace expr_tree
