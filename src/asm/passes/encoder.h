#pragma once
// The instruction encoder's analysis of an operand, made once per distinct
// line and reused by every pass: passes only evaluate, choose between the
// zero-page and absolute forms, and count or emit.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/numbers.h"
#include "asm/passes/opcodes.h"

class Assembler;
struct CompiledExpr;

// What the operand's syntax alone says about the addressing mode.
struct OperandSyntax {
  // With zp_choice, the zero-page candidate (zpg, zpx or zpy); the absolute
  // form is taken when the zero-page preference does not hold.
  Mode mode = Mode::imp;
  bool zp_choice = false;
  std::string expr;  // the operand without its mode syntax, trimmed
};

// The ten mode rules, without the zero-page decision.
OperandSyntax classify_operand(std::string_view upper, std::string_view rest);

// zpg -> abs, zpx -> abx, zpy -> aby; other modes unchanged.
Mode absolute_form(Mode zero_page_mode);

// The names an operand expression refers to, in order of appearance, repeats
// included: identifiers other than A, X, Y, PC and hexadecimal numbers
// written with a trailing "h".
std::vector<std::string_view> referenced_names(std::string_view expr);

// True when the text, trimmed, begins with the low-byte operator "<".
bool has_low_byte_prefix(std::string_view expr);

// The zero-page preference on an analysed expression at a given location
// counter.
bool zero_page_preferred(const Assembler& a, const OpcodeRow& row, Mode zero_page_mode,
                         const CompiledExpr& expr, bool low_prefix, Int pc);
// The same on a value already read (nullopt: an undefined name).
bool zero_page_preferred(const OpcodeRow& row, Mode zero_page_mode, bool low_prefix,
                         std::optional<Int> value);

// What the instruction encoder learned about one line: 32 bytes.
struct InstrShape {
  const OpcodeRow* row = nullptr;  // nullptr: not a mnemonic
  // The operand, whenever the mode takes one. Most are a plain name or
  // number, kept here without a compiled expression of their own.
  enum class Operand : std::uint8_t { compiled, name, number };
  union {
    const CompiledExpr* compiled = nullptr;  // Operand::compiled
    Int number;                              // Operand::number
    int name;                                // Operand::name: the id
  };
  // The name ids the operand refers to: refs_count ids from refs_at in the
  // pool the shape was analysed into.
  std::uint32_t refs_at = 0;
  std::uint32_t refs_count = 0;
  Mode mode = Mode::imp;  // with zp_choice: the zero-page candidate
  Operand operand = Operand::compiled;
  bool zp_choice = false;
  bool low_prefix = false;
  // The references have been recorded: a line's names count as met once.
  mutable bool refs_marked = false;
};

InstrShape analyse_instruction(Assembler& a, std::string_view upper, std::string_view rest,
                               std::vector<int>& ref_pool);
