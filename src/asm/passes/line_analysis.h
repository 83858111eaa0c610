#pragma once
// What the instruction, directive and pseudo-instruction handlers learn about
// a line once, kept by the pass loop for every later pass: passes then only
// evaluate, choose forms, and count or emit.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "asm/expr/expr.h"
#include "asm/passes/opcodes.h"
#include "base/numbers.h"

// ---- Instructions ---------------------------------------------------------

// What the instruction encoder learned about one line: 24 bytes.
struct InstrShape {
  const OpcodeRow* row = nullptr;  // nullptr: not a mnemonic
  // The operand, whenever the mode takes one. Most are a name, a number or
  // a name plus or minus a number, kept here without a compiled expression
  // of their own.
  enum class Operand : std::uint8_t { compiled, name, number, name_offset };
  struct NameOffset {
    int name;             // the id
    std::int32_t offset;  // added to its value
  };
  union {
    const CompiledExpr* compiled = nullptr;  // Operand::compiled
    Int number;                              // Operand::number, prefix applied
    int name;                                // Operand::name: the id
    NameOffset name_offset;                  // Operand::name_offset
  };
  // The name ids the operand refers to, in the pool the shape was analysed
  // into: refs_count ids from refs_at or, when there are MANY_REFS or more,
  // their count at refs_at and the ids after it (see refs and count_refs).
  static constexpr std::uint8_t MANY_REFS = UINT8_MAX;
  std::uint32_t refs_at = 0;
  Mode mode = Mode::imp;  // with zp_choice: the zero-page candidate
  Operand operand = Operand::compiled;
  bool zp_choice : 1 = false;
  bool low_prefix : 1 = false;
  // The references have been recorded: a line's names count as met once.
  mutable bool refs_marked : 1 = false;
  BytePrefix prefix : 2 = BytePrefix::none;  // Operand::name_offset
  std::uint8_t refs_count = 0;

  std::span<const int> refs(const int* pool) const {
    if (refs_count != MANY_REFS) return {pool + refs_at, refs_count};
    return {pool + refs_at + 1, static_cast<size_t>(pool[refs_at])};
  }
};

// Sets the count of the names an analysis has just added to the pool after
// shape.refs_at.
void count_many_refs(InstrShape& shape, std::vector<int>& pool);
inline void count_refs(InstrShape& shape, std::vector<int>& pool) {
  const size_t n = pool.size() - shape.refs_at;
  if (n < InstrShape::MANY_REFS) [[likely]]
    shape.refs_count = static_cast<std::uint8_t>(n);
  else
    count_many_refs(shape, pool);
}

// The first word (upper case) and operand text of an instruction line.
struct InstructionWords {
  std::string_view upper;
  std::string_view rest;
};

// Where the encoder finds a line's words. Only messages and an operand
// compiled from its text read them, so a pass over an analysed line hands
// over a way to look them up rather than the texts: find(owner, line).
struct InstructionWordsSource {
  InstructionWords (*find)(const void* owner, std::uint32_t line);
  const void* owner;
  std::uint32_t line;
  InstructionWords operator()() const { return find(owner, line); }
};

// ---- Directives -------------------------------------------------------------

enum class DirectiveKind : std::uint8_t {
  segment, org, byte, word, ascii, res, incbin, align, assert_, end, ignored, ines, unknown
};

// One item of a BYTE or WORD list: an expression, an operand read in place,
// literal bytes, or the failure the item gives when it is reached. The
// operands, bytes and failure texts are in the directive store.
struct DataItem {
  static constexpr std::uint32_t FAILS = UINT32_MAX;
  static constexpr std::uint32_t IN_PLACE = UINT32_MAX - 1;
  const CompiledExpr* expr = nullptr;  // nullptr: in place, bytes, or a failure
  // in place: the operand's number in the store; bytes: the first in the
  // store's bytes; failure: its number
  std::uint32_t at = 0;
  std::uint32_t count = 0;  // bytes: how many; IN_PLACE; FAILS: a failure
};

// A data value that is a name or a name plus or minus a number, perhaps
// after "<" or ">", read without a compiled expression. Its text (a view of
// the line's) is compiled only to raise the expression's own message.
struct InPlaceItem {
  const char* text;
  std::uint32_t size;
  int name;
  std::int32_t offset;
  BytePrefix prefix;
  std::string_view view() const { return {text, size}; }
};

// One option of a SEGMENT line, in source order.
struct SegmentOption {
  enum class Key : std::uint8_t { origin, size, fill, unknown };
  Key key = Key::origin;
  std::string key_text;  // lower case, for the unknown-option message
  const CompiledExpr* value = nullptr;
};

// Where an INCBIN line of a given source file found its file.
struct IncbinSite {
  std::string source_file;
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;
};

// The analysis of a directive line, sixteen bytes: its arguments are `count`
// entries from `at` in the store's array for its kind (BYTE and WORD: items;
// ASCII: bytes; the others: expressions, in order). What only the rare lines need
// is in an extra record.
struct DirectiveShape {
  static constexpr std::uint32_t NO_EXTRA = UINT32_MAX;
  DirectiveKind kind = DirectiveKind::unknown;
  std::uint32_t at = 0;
  std::uint32_t count = 0;
  std::uint32_t extra = NO_EXTRA;
};

// The parts of a directive's analysis that data lines never have.
struct DirectiveExtra {
  std::string name;     // SEGMENT and INCBIN: the name, quotes removed
  std::string message;  // ASSERT: the failure text
  std::optional<std::string> error;  // a failure the text alone decides
  std::vector<SegmentOption> options;  // SEGMENT
  std::vector<IncbinSite> sites;       // INCBIN, by source file
};

// Every directive line analysed in a run, in a few flat arrays: a data line
// costs its shape and its arguments, with no heap block of its own.
struct DirectiveStore {
  std::vector<DirectiveShape> shapes;
  std::vector<const CompiledExpr*> exprs;
  std::vector<DataItem> items;  // BYTE and WORD
  std::vector<InPlaceItem> in_place;
  std::vector<Int> bytes;
  std::vector<std::string> failures;  // of BYTE items
  std::deque<DirectiveExtra> extras;  // stay in place: INCBIN adds sites while handled
  // Working room, reused by every line.
  std::vector<std::string_view> args;
  std::vector<Int> out;

  DirectiveExtra& extra_of(DirectiveShape& d) {
    if (d.extra == DirectiveShape::NO_EXTRA) {
      d.extra = static_cast<std::uint32_t>(extras.size());
      extras.emplace_back();
    }
    return extras[d.extra];
  }
};

// ---- Pseudo-instructions ----------------------------------------------------

// The generated lines of one pseudo-instruction line, worked out once.
struct PseudoExpansion {
  std::string error;               // when set, the line fails with this message
  std::vector<std::string> lines;  // the generated texts, in order
  // INC16 and DEC16: lines[1] is the branch over the high-byte instruction,
  // whose length depends on that instruction's form in the current pass.
  const OpcodeRow* high_row = nullptr;
  const CompiledExpr* high_expr = nullptr;
  bool high_low_prefix = false;
};
