#pragma once
// The expression language: parse once per distinct text, evaluate many times.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/chunk_pool.h"
#include "base/numbers.h"
#include "asm/expr/symbol_table.h"
#include "base/text_index.h"

// A parsed expression: the low/high-byte prefix, the original text (for the
// messages) and the tree, or the failure the text gives whenever it is
// evaluated. Opaque to callers; built by compile_expr.
struct CompiledExpr;
namespace expr_tree {
struct Node;
struct Link;
struct ExprBuild;
}  // namespace expr_tree

// Rewrites the assembler's number forms into the grammar's (0FFh, $FF, %101, *).
std::string preprocess_expr(std::string_view expr);
// The same into `out`, whose room is reused.
void preprocess_expr(std::string_view expr, std::string& out);

// Parses `text` (the full operand text, prefix included) into a compiled
// expression, interning every name it refers to in `names`. Never throws:
// syntax failures are kept and raised by evaluate_expr.
std::shared_ptr<const CompiledExpr> compile_expr(std::string_view text, NameTable& names);

// Evaluates a compiled expression. Returns nullopt only when `required` is
// false and an undefined name was met. Throws AsmError as the language says.
std::optional<Int> evaluate_expr(const CompiledExpr& expr, const SymbolTable& symbols, Int pc,
                                 bool required = true);

// True when the trimmed text begins with "<" (the low-byte prefix).
bool expr_has_low_prefix(const CompiledExpr& expr);

// One-shot evaluation of a text (compiles without caching).
std::optional<Int> eval_expr(std::string_view expr, const SymbolTable& symbols, Int pc,
                             bool required = true);

// The low- or high-byte operator an operand may start with.
enum class BytePrefix : std::uint8_t { none, low, high };

inline Int with_byte_prefix(BytePrefix p, Int value) {
  switch (p) {
    case BytePrefix::low: return value & 0xFF;
    case BytePrefix::high: return (value >> 8) & 0xFF;
    case BytePrefix::none: break;
  }
  return value;
}

// An operand that is a name, a number, or a name plus or minus a number,
// perhaps after "<" or ">": the usual instruction operand, read without a
// compiled expression of its own.
struct PlainOperand {
  enum class Kind : std::uint8_t { number, name, name_offset };
  Kind kind = Kind::number;
  BytePrefix prefix = BytePrefix::none;
  int name = -1;      // name, name_offset: the name's id
  std::int32_t offset = 0;  // name_offset: added to the name's value (minus: subtracted)
  Int number = 0;     // number: the value, prefix applied
};

// The value of an operand read in place: the name's value plus the offset,
// the prefix applied. nullopt when the name has no value or the sum does not
// fit; the operand's compiled expression then gives the value or message.
[[gnu::always_inline]] inline std::optional<Int> read_in_place(const SymbolTable& symbols,
                                                               int name, std::int32_t offset,
                                                               BytePrefix prefix) {
  Int sum;
  std::optional<Int> v = symbols.get(name);
  if (!v || __builtin_add_overflow(*v, Int{offset}, &sum)) return std::nullopt;
  return with_byte_prefix(prefix, sum);
}

// Compiled expressions by text, so every distinct text is parsed once per run.
class ExprCache {
 public:
  // Out of line: only expr.cpp sees CompiledExpr whole.
  explicit ExprCache(std::shared_ptr<NameTable> names);
  ~ExprCache();
  ExprCache(const ExprCache&) = delete;
  ExprCache& operator=(const ExprCache&) = delete;
  const CompiledExpr& get(std::string_view text);
  // What the text reads as when it is a plain operand (interning the name as
  // compiling it would, and evaluating as its compiled expression would
  // whenever the name is defined and the sum fits), nullopt otherwise;
  // nothing is stored.
  std::optional<PlainOperand> plain(std::string_view text);
  // Room for n more texts without growing.
  void reserve(size_t n) { texts_.reserve(texts_.size() + n); }

 private:
  // Compiles a text not seen yet into the next slot of store_; returns the
  // view that keys it.
  std::string_view compile(std::string_view text);

  std::shared_ptr<NameTable> names_;
  // The expressions stay where they were made. Expression number n of
  // texts_ is store_[n]; its key views its own text, or a copy when the text
  // looked up differs from the compiled one. Their arrays and texts are in
  // the pools.
  StableVector<CompiledExpr> store_;
  TextIndex texts_;
  ChunkPool<expr_tree::Node> nodes_;
  ChunkPool<expr_tree::Link> links_;
  TextPool chars_;
  std::deque<std::vector<std::string>> messages_;
  std::unique_ptr<expr_tree::ExprBuild> build_;  // reused by every compile
};
