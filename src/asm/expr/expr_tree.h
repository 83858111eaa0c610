#pragma once
// The compiled form of an expression, shared by the parser (which builds and
// folds it) and the evaluator (which walks it). Nodes live in one vector and
// refer to each other by index, so a compiled expression is a few flat arrays
// and evaluating it does no allocation and no string work.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "asm/expr/expr_lexer.h"
#include "asm/expr/symbol_table.h"
#include "base/numbers.h"

namespace expr_tree {

enum class NodeKind : std::uint8_t {
  Const,    // value
  Name,     // a = name id, n = index into names
  Pc,       // the location counter handed in
  Fail,     // a = index into messages: fails when reached
  Unary,    // op = UnaryOp, a = operand node
  Arith,    // links [a, a+n): a left fold; links[a].op is unused
  And,      // links [a, a+n): every operand evaluated, then combined
  Or,
  Compare,  // links [a, a+n): links[a] is the first operand; each later link
            // carries the operator between it and the link before
  NameOffset,  // a = name id, op = BinOp (Add or Sub), value: the name op value.
               // Only in stored expressions: the usual "label+1" as one node.
};

enum class UnaryOp : std::uint8_t { Neg, Pos, Invert, Not };

enum class BinOp : std::uint8_t { Add, Sub, Mul, Div, FloorDiv, Mod, Shl, Shr, BitAnd, BitOr, BitXor };

enum class CmpOp : std::uint8_t { Eq, Ne, Lt, Le, Gt, Ge, Refused };

struct Node {
  NodeKind kind;
  std::uint8_t op = 0;
  std::int32_t a = 0;
  std::int32_t n = 0;
  Int value = 0;
};

struct Link {
  std::uint8_t op;
  std::int32_t node;
};

enum class Prefix : std::uint8_t { None, Low, High };

// What ended an evaluation that gave no number.
enum class Status : std::uint8_t { Ok, Undefined, Failed };

// Arithmetic that has no result.
enum class ArithFailure : std::uint8_t { None, Range, DivisionByZero, ModuloByZero, NegativeShift };

// Where a failed or undefined evaluation left its reason. Plain data, so the
// evaluation path builds no string; the message is formed only on failure.
struct Outcome {
  std::int32_t undefined_name = -1;  // name id
  std::int32_t fail_message = -1;    // index into messages
  ArithFailure arith = ArithFailure::None;
  std::uint8_t op = 0;       // the BinOp that failed
  bool unary_minus = false;  // the failure was of a negation
  bool refused_comparison = false;
};

}  // namespace expr_tree

// The arrays live in storage the expression's owner keeps (an ExprCache's
// pools, or the build it was made from).
struct CompiledExpr {
  expr_tree::Prefix prefix = expr_tree::Prefix::None;
  std::int32_t root = -1;
  std::string_view text;  // trimmed, prefix removed, before the rewrites
  const expr_tree::Node* nodes = nullptr;
  const expr_tree::Link* links = nullptr;
  const std::string* messages = nullptr;  // finished messages of Fail nodes
};

namespace expr_tree {

// An expression while it is made: growing arrays, read as a CompiledExpr
// through view() (valid until the build next changes).
struct ExprBuild {
  Prefix prefix = Prefix::None;
  std::int32_t root = -1;
  std::string text;
  std::vector<Node> nodes;
  std::vector<Link> links;
  std::vector<std::string> messages;
  // The parser's working arrays, kept only for their room: a build that
  // compiles text after text allocates them once.
  LexedExpr lexed;
  std::vector<bool> has_names;
  std::vector<Link> pending_links;
  std::string rewritten;  // the text in the grammar's number forms

  CompiledExpr view() const {
    return CompiledExpr{prefix, root, text, nodes.data(), links.data(), messages.data()};
  }
  void clear() {
    prefix = Prefix::None;
    root = -1;
    text.clear();
    nodes.clear();
    links.clear();
    messages.clear();
  }
};

// Compiles `text` (the full operand text, prefix included) into `build`,
// interning every name in `names`. Never throws for a bad text: the failure
// becomes a node that raises it whenever the expression is evaluated.
void build_expr(ExprBuild& build, std::string_view text, NameTable& names);
// The same, always through the full parser: build_expr takes a shortcut for
// plain names and numbers, which must give exactly what this gives.
void build_expr_parsed(ExprBuild& build, std::string_view text, NameTable& names);

}  // namespace expr_tree

namespace expr_tree {

// Evaluates node `index` of `expr`. Never throws.
Status eval_node(const CompiledExpr& expr, std::int32_t index, const SymbolTable* symbols, Int pc,
                 Int& out, Outcome& outcome);

// The finished message of a Failed outcome.
std::string failure_message(const CompiledExpr& expr, const Outcome& outcome);

// The finished message of a syntax or arithmetic failure.
std::string bad_expression(std::string_view text, const std::string& detail);

// Builds the tree of the rewritten text `source` into `expr`, interning names
// in `names`. Throws ExprSyntaxError (expr_lexer.h) on a syntax failure.
void parse_into(ExprBuild& expr, const std::string& source, NameTable& names);

}  // namespace expr_tree
