#pragma once
// The names a compiled expression reads, taken from its tree rather than its
// text: no number or register is mistaken for a name.
#include <cstdint>

#include "asm/expr/expr_tree.h"

namespace expr_tree {

// Calls f(id) for each name read from node `index` down, once per
// occurrence, left to right. Nesting is bounded by the parser, so the
// recursion is too.
template <typename F>
void for_each_name_from(const CompiledExpr& expr, std::int32_t index, F& f) {
  const Node& node = expr.nodes[index];
  switch (node.kind) {
    case NodeKind::Name:
    case NodeKind::NameOffset:
      f(static_cast<int>(node.a));
      return;
    case NodeKind::Unary:
      for_each_name_from(expr, node.a, f);
      return;
    case NodeKind::Arith:
    case NodeKind::And:
    case NodeKind::Or:
    case NodeKind::Compare:
      for (std::int32_t k = node.a; k < node.a + node.n; ++k) for_each_name_from(expr, expr.links[k].node, f);
      return;
    case NodeKind::Const:
    case NodeKind::Pc:
    case NodeKind::Fail:
      return;
  }
}

}  // namespace expr_tree

// Calls f(id) for each name the expression reads.
template <typename F>
void for_each_name(const CompiledExpr& expr, F f) {
  if (expr.root >= 0 && expr.nodes) expr_tree::for_each_name_from(expr, expr.root, f);
}
