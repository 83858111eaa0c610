#pragma once
// The instruction encoder: the operand's analysis, made once per distinct
// line, and the pass over it, which only evaluates, chooses between the
// zero-page and absolute forms, and counts or emits.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "asm/passes/line_analysis.h"
#include "asm/passes/opcodes.h"
#include "asm/text/text_scan.h"
#include "base/numbers.h"

class PassContext;

// What the operand's syntax alone says about the addressing mode.
struct OperandSyntax {
  // With zp_choice, the zero-page candidate (zpg, zpx or zpy); the absolute
  // form is taken when the zero-page preference does not hold.
  Mode mode = Mode::imp;
  bool zp_choice = false;
  std::string_view expr;  // the operand without its mode syntax, trimmed: a view of rest
};

// The ten mode rules, without the zero-page decision.
OperandSyntax classify_operand(std::string_view upper, std::string_view rest);
// The same when whether the mnemonic is a branch is known.
OperandSyntax classify_operand_syntax(bool branch, std::string_view rest);

// zpg -> abs, zpx -> abx, zpy -> aby; other modes unchanged.
Mode absolute_form(Mode zero_page_mode);

// The names an operand expression refers to, in order of appearance, repeats
// included: identifiers other than A, X, Y, PC and hexadecimal numbers
// written with a trailing "h".
std::vector<std::string_view> referenced_names(std::string_view expr);
// An identifier that is not such a name (A, X, Y, PC, an "h" number, or a run
// that starts with a digit).
bool names_nothing(std::string_view id);
// Calls f with each of those names, without gathering them.
template <class F>
void for_each_referenced_name(std::string_view expr, F&& f) {
  size_t i = 0;
  while (i < expr.size()) {
    if (!is_ident_char(expr[i])) {
      ++i;
      continue;
    }
    // A maximal run of identifier characters; it names something only when
    // it begins with a letter or underscore.
    size_t j = i;
    while (j < expr.size() && is_ident_char(expr[j])) ++j;
    const std::string_view id = expr.substr(i, j - i);
    if (!names_nothing(id)) f(id);
    i = j;
  }
}

// True when the text, trimmed, begins with the low-byte operator "<".
bool has_low_byte_prefix(std::string_view expr);

// The zero-page preference on an analysed expression at a given location
// counter.
bool zero_page_preferred(const PassContext& ctx, const OpcodeRow& row, Mode zero_page_mode,
                         const CompiledExpr& expr, bool low_prefix, Int pc);
// The same on a value already read (nullopt: an undefined name).
bool zero_page_preferred(const OpcodeRow& row, Mode zero_page_mode, bool low_prefix,
                         std::optional<Int> value);

// Analyses an instruction line; the name ids its operand refers to go into
// ref_pool.
InstrShape analyse_instruction(PassContext& ctx, std::string_view upper, std::string_view rest,
                               std::vector<int>& ref_pool);

// One pass over an analysed instruction: chooses the form, checks it, marks
// the references (refs: the pool it was analysed into), evaluates and emits
// the bytes or moves the counter on.
void encode_instruction(PassContext& ctx, const InstrShape& shape, const int* refs,
                        const InstructionWordsSource& words, bool emit);

// The same for a line not analysed before (the analysis is thrown away).
void encode_instruction(PassContext& ctx, std::string_view upper, std::string_view rest,
                        bool emit);

// The addressing mode and operand expression the encoder takes at the
// current location counter.
std::pair<Mode, std::string> detect_mode(PassContext& ctx, std::string_view upper,
                                         std::string_view rest);
// Whether the zero-page form wins for the operand expression.
bool prefer_zp(PassContext& ctx, std::string_view upper, Mode zero_page_mode,
               std::string_view expr);
// Records every name the expression refers to as met in an operand.
void mark_refs(PassContext& ctx, std::string_view expr);
