// Walks a compiled expression: depth first, left to right, the first failure
// ends it. Failures and undefined names travel back as a status with a plain
// record of the reason, not as an exception or a string, so the sizing passes
// that meet forward references stay cheap. Arithmetic is exact on 64-bit
// whole numbers; a result beyond them fails.
#include <fmt/format.h>

#include <limits>
#include <optional>

#include "asm/expr/expr_tree.h"

namespace expr_tree {
namespace {

// Two operations have no 64-bit result at this value: dividing it by -1 and negating it. Both are
// tested before they are carried out, because signed overflow is undefined in C++.
constexpr Int INT_MIN_VALUE = std::numeric_limits<Int>::min();

const char* operator_text(BinOp op) {
  switch (op) {
    case BinOp::Add: return "+";
    case BinOp::Sub: return "-";
    case BinOp::Mul: return "*";
    case BinOp::Div: return "/";
    case BinOp::FloorDiv: return "//";
    case BinOp::Mod: return "%";
    case BinOp::Shl: return "<<";
    case BinOp::Shr: return ">>";
    case BinOp::BitAnd: return "&";
    case BinOp::BitOr: return "|";
    case BinOp::BitXor: return "^";
  }
  return "?";
}

// The operands come in by value, so a caller may pass one variable as both a and out, as
// eval_arith does with its running total. After a failure out must not be read: the add, subtract
// and multiply builtins leave the wrapped result in it.
inline ArithFailure apply(BinOp op, Int a, Int b, Int& out) {
  switch (op) {
    case BinOp::Add:
      return __builtin_add_overflow(a, b, &out) ? ArithFailure::Range : ArithFailure::None;
    case BinOp::Sub:
      return __builtin_sub_overflow(a, b, &out) ? ArithFailure::Range : ArithFailure::None;
    case BinOp::Mul:
      return __builtin_mul_overflow(a, b, &out) ? ArithFailure::Range : ArithFailure::None;
    // Both division operators give the floored whole quotient. For -7 and 2, C++ yields -3 with
    // remainder -1; the signs differ, so the quotient drops to -4. For 6 and -2 nothing remains
    // and -3 stands.
    case BinOp::Div:
    case BinOp::FloorDiv: {
      if (b == 0) return ArithFailure::DivisionByZero;
      if (a == INT_MIN_VALUE && b == -1) return ArithFailure::Range;
      Int q = a / b;
      // Round toward minus infinity, not toward zero.
      if (a % b != 0 && ((a < 0) != (b < 0))) --q;
      out = q;
      return ArithFailure::None;
    }
    case BinOp::Mod: {
      if (b == 0) return ArithFailure::ModuloByZero;
      // Any remainder by -1 is zero. Answering here keeps the lowest value away from the %
      // operator, where that pair is undefined.
      if (b == -1) {
        out = 0;
        return ArithFailure::None;
      }
      // For -7 and 3, C++ gives -1, which becomes 2; for 7 and -3 it gives 1, which becomes -2.
      // This matches the floored quotient: -7 is -3 * 3 + 2.
      Int r = a % b;
      // The remainder takes the divisor's sign.
      if (r != 0 && ((r < 0) != (b < 0))) r += b;
      out = r;
      return ArithFailure::None;
    }
    case BinOp::Shl: {
      if (b < 0) return ArithFailure::NegativeShift;
      // Zero is settled before the width test, so 0 << 100 is 0 while 1 << 100 is out of range.
      if (a == 0) {
        out = 0;
        return ArithFailure::None;
      }
      if (b >= 64) return ArithFailure::Range;
      // The shift is done unsigned and then undone to see whether bits were lost. 1 << 63 turns
      // into the lowest value, which shifts back to -1 and so fails; -1 << 63 shifts back to -1
      // and is kept.
      auto shifted = static_cast<Int>(static_cast<std::uint64_t>(a) << b);
      if ((shifted >> b) != a) return ArithFailure::Range;
      out = shifted;
      return ArithFailure::None;
    }
    case BinOp::Shr:
      if (b < 0) return ArithFailure::NegativeShift;
      // C++ leaves shifts of 64 or more undefined, so those counts get what a long arithmetic
      // shift tends to: -1 for a negative value, 0 otherwise.
      out = b >= 64 ? (a < 0 ? -1 : 0) : (a >> b);
      return ArithFailure::None;
    case BinOp::BitAnd: out = a & b; return ArithFailure::None;
    case BinOp::BitOr: out = a | b; return ArithFailure::None;
    case BinOp::BitXor: out = a ^ b; return ArithFailure::None;
  }
  return ArithFailure::None;
}

bool compare(CmpOp op, Int a, Int b) {
  switch (op) {
    case CmpOp::Eq: return a == b;
    case CmpOp::Ne: return a != b;
    case CmpOp::Lt: return a < b;
    case CmpOp::Le: return a <= b;
    case CmpOp::Gt: return a > b;
    case CmpOp::Ge: return a >= b;
    case CmpOp::Refused: break;
  }
  return false;
}

// Holds what stays the same during one walk, so the recursion passes only a node and a place for
// its value. The methods are const yet can fill in outcome, since it is a reference to the
// caller's record. A value in out counts only when the status is Ok.
struct Walk {
  const CompiledExpr& e;
  const SymbolTable* symbols;
  Int pc;
  Outcome& outcome;

  Status lookup(const Node& n, Int& out) const {
    // With no table at all, a name is reported as undefined, just like one the table lacks.
    if (symbols != nullptr) {
      if (std::optional<Int> v = symbols->get(n.a)) {
        out = *v;
        return Status::Ok;
      }
    }
    outcome.undefined_name = n.a;
    return Status::Undefined;
  }

  // Constants and names, the usual operands, are read without a call.
  Status operand(std::int32_t index, Int& out) const {
    const Node& n = e.nodes[static_cast<size_t>(index)];
    if (n.kind == NodeKind::Const) {
      out = n.value;
      return Status::Ok;
    }
    if (n.kind == NodeKind::Name) return lookup(n, out);
    return eval(index, out);
  }

  // One node stands for a name combined with a constant: the name is in n.a, the right operand in
  // n.value and the operator in n.op. The name is looked up first, so an undefined name is
  // reported before any arithmetic failure.
  Status eval_name_offset(const Node& n, Int& out) const {
    Int v = 0;
    if (Status s = lookup(n, v); s != Status::Ok) return s;
    ArithFailure f = apply(static_cast<BinOp>(n.op), v, n.value, out);
    if (f != ArithFailure::None) {
      outcome.arith = f;
      outcome.op = n.op;
      return Status::Failed;
    }
    return Status::Ok;
  }

  Status eval(std::int32_t index, Int& out) const {
    const Node& n = e.nodes[static_cast<size_t>(index)];
    switch (n.kind) {
      case NodeKind::Const: out = n.value; return Status::Ok;
      case NodeKind::Pc: out = pc; return Status::Ok;
      case NodeKind::Name: return lookup(n, out);
      case NodeKind::Fail: outcome.fail_message = n.a; return Status::Failed;
      case NodeKind::Unary: return eval_unary(n, out);
      case NodeKind::Arith: return eval_arith(n, out);
      case NodeKind::And:
      case NodeKind::Or: return eval_boolean(n, out);
      case NodeKind::Compare: return eval_compare(n, out);
      case NodeKind::NameOffset: return eval_name_offset(n, out);
    }
    // Reached when the kind matches no case. The negative index keeps failure_message from reading
    // the message array.
    outcome.fail_message = -1;
    return Status::Failed;
  }

  Status eval_unary(const Node& n, Int& out) const {
    Int v = 0;
    if (Status s = operand(n.a, v); s != Status::Ok) return s;
    switch (static_cast<UnaryOp>(n.op)) {
      case UnaryOp::Neg:
        if (v == INT_MIN_VALUE) {
          outcome.arith = ArithFailure::Range;
          outcome.unary_minus = true;
          return Status::Failed;
        }
        out = -v;
        break;
      case UnaryOp::Pos: out = v; break;
      case UnaryOp::Invert: out = ~v; break;
      case UnaryOp::Not: out = v == 0 ? 1 : 0; break;
    }
    return Status::Ok;
  }

  // Folds the chain from the left: 10 - 4 - 3 takes the total from 10 to 6 to 3. Each link carries
  // the operator that stands before its operand, so the operator of link 0 is not read. The chain
  // must have at least one link.
  Status eval_arith(const Node& n, Int& out) const {
    const Link* links = &e.links[static_cast<size_t>(n.a)];
    Int acc = 0;
    if (Status s = operand(links[0].node, acc); s != Status::Ok) return s;
    for (std::int32_t k = 1; k < n.n; ++k) {
      Int v = 0;
      if (Status s = operand(links[k].node, v); s != Status::Ok) return s;
      ArithFailure f = apply(static_cast<BinOp>(links[k].op), acc, v, acc);
      if (f != ArithFailure::None) {
        outcome.arith = f;
        outcome.op = links[k].op;
        return Status::Failed;
      }
    }
    out = acc;
    return Status::Ok;
  }

  // Every operand is evaluated, whatever the earlier ones gave.
  Status eval_boolean(const Node& n, Int& out) const {
    const Link* links = &e.links[static_cast<size_t>(n.a)];
    bool all = true, any = false;
    for (std::int32_t k = 0; k < n.n; ++k) {
      Int v = 0;
      if (Status s = operand(links[k].node, v); s != Status::Ok) return s;
      all = all && v != 0;
      any = any || v != 0;
    }
    // The result is a truth value, not one of the operands: 5 and 7 gives 1.
    out = (n.kind == NodeKind::And ? all : any) ? 1 : 0;
    return Status::Ok;
  }

  // Each link's operand is evaluated before its operator is tested; once a
  // link is false the rest are still evaluated and tested, not compared.
  Status eval_compare(const Node& n, Int& out) const {
    const Link* links = &e.links[static_cast<size_t>(n.a)];
    Int left = 0;
    if (Status s = operand(links[0].node, left); s != Status::Ok) return s;
    bool holds = true;
    for (std::int32_t k = 1; k < n.n; ++k) {
      Int right = 0;
      if (Status s = operand(links[k].node, right); s != Status::Ok) return s;
      auto op = static_cast<CmpOp>(links[k].op);
      if (op == CmpOp::Refused) {
        outcome.refused_comparison = true;
        return Status::Failed;
      }
      // Neighbours are compared, not the previous truth value: 3 > 2 > 1 tests 3 > 2 and then 2 >
      // 1, and holds.
      if (holds) holds = compare(op, left, right);
      left = right;
    }
    out = holds ? 1 : 0;
    return Status::Ok;
  }
};

}  // namespace

// Only the fields that explain the result are written to outcome; it is not reset here, so each
// call needs a fresh one, as fold in the parser provides.
Status eval_node(const CompiledExpr& expr, std::int32_t index, const SymbolTable* symbols, Int pc,
                 Int& out, Outcome& outcome) {
  return Walk{expr, symbols, pc, outcome}.eval(index, out);
}

// Must get the expression that produced the outcome, as fail_message indexes its messages. The
// tests run in order of precedence: a stored message is returned as it stands, then a refused
// comparison, and only then is an arithmetic reason wrapped with the expression's text.
std::string failure_message(const CompiledExpr& expr, const Outcome& outcome) {
  if (outcome.fail_message >= 0) return expr.messages[static_cast<size_t>(outcome.fail_message)];
  if (outcome.refused_comparison) return "comparison not allowed";
  switch (outcome.arith) {
    case ArithFailure::DivisionByZero: return bad_expression(expr.text, "division by zero");
    case ArithFailure::ModuloByZero: return bad_expression(expr.text, "modulo by zero");
    case ArithFailure::NegativeShift: return bad_expression(expr.text, "negative shift count");
    case ArithFailure::Range:
      if (outcome.unary_minus)
        return bad_expression(expr.text, "result of unary '-' out of the 64-bit range");
      return bad_expression(expr.text,
                            fmt::format("result of '{}' out of the 64-bit range",
                                        operator_text(static_cast<BinOp>(outcome.op))));
    case ArithFailure::None: break;
  }
  return bad_expression(expr.text, "evaluation failed");
}

std::string bad_expression(std::string_view text, const std::string& detail) {
  return fmt::format("bad expression \"{}\": {}", text, detail);
}

}  // namespace expr_tree
