/*
 * Turns a 6502 pseudo-instruction into the text of the real instructions it stands for.
 * expand_pseudo builds the lines once, or sets an error, and pseudo_line then hands them out by
 * index. For INC16 and DEC16 the branch at index 1 stays open until its turn, because its distance
 * depends on the size of the instruction after it, judged at the location counter of that moment.
 * So that line must be asked for only when the one before it has been assembled.
 */
#include "asm/passes/pseudo.h"

#include <array>

#include "asm/passes/pass_context.h"
#include "base/asm_error.h"
#include "asm/passes/encoder.h"
#include "asm/text/text_scan.h"
#include "base/unicode_text.h"

namespace {

constexpr size_t BRANCH_LINE = 1;

struct PseudoUsage {
  std::string_view name;
  size_t count;
  std::string_view params;
};

constexpr std::array<PseudoUsage, 5> USAGES = {{
    {"INC16", 1, "addr"},
    {"DEC16", 1, "addr"},
    {"MOV16", 2, "dst, src"},
    {"CLEAR", 2, "dst, count"},
    {"MEMCPY", 3, "dst, src, count"},
}};

// Fails the expansion unless the first `count` arguments are there and not
// empty.
bool has_arguments(PseudoExpansion& x, const PseudoUsage& u, const std::vector<std::string>& args) {
  // A minimum, not an exact count: "INC16 table,X" splits into two arguments and passes. Testing
  // ok in the loop keeps args[i] in range.
  bool ok = args.size() >= u.count;
  for (size_t i = 0; ok && i < u.count; ++i) ok = !args[i].empty();
  if (!ok) {
    x.error = std::string(u.name) + " needs " + std::to_string(u.count) +
              (u.count == 1 ? " argument: " : " arguments: ") + std::string(u.name) + " " +
              std::string(u.params);
  }
  return ok;
}

PseudoExpansion expand(PassContext& a, std::string_view upper, std::string_view rest) {
  PseudoExpansion x;
  std::vector<std::string> args = split_args(rest);

  if (upper == "PUSH" || upper == "POP") {
    std::string reg = args.empty() ? std::string() : to_upper(args[0]);
    bool push = upper == "PUSH";
    // PHA and PLA handle only A, so pushing or popping X or Y overwrites A.
    if (reg == "A") x.lines = {push ? "PHA" : "PLA"};
    else if (reg == "X") x.lines = push ? std::vector<std::string>{"TXA", "PHA"}
                                        : std::vector<std::string>{"PLA", "TAX"};
    else if (reg == "Y") x.lines = push ? std::vector<std::string>{"TYA", "PHA"}
                                        : std::vector<std::string>{"PLA", "TAY"};
    else x.error = std::string(upper) + " supports A/X/Y";
    return x;
  }

  // A name added to USAGES alone would reach the final else below and expand as MEMCPY, so each
  // row needs its own branch.
  const PseudoUsage* usage = nullptr;
  for (const PseudoUsage& u : USAGES)
    if (u.name == upper) usage = &u;
  if (!usage) {
    x.error = "unknown pseudo instruction: " + std::string(upper);
    return x;
  }
  if (!has_arguments(x, *usage, args)) return x;

  if (upper == "INC16" || upper == "DEC16") {
    // The whole operand is the address: "INC16 table,X" must fail on
    // "table,X+1" rather than quietly increment table.
    const std::string addr(trim_view(rest));
    std::string high = addr + "+1";
    const char* step = upper == "INC16" ? "INC" : "DEC";
    // From $00FF, INC makes the low byte $00, BNE falls through and the high byte becomes $01. Any
    // other low byte skips the second INC. Slot 1 is left for that branch.
    if (upper == "INC16") x.lines = {"INC " + addr, "", "INC " + high};
    else x.lines = {"LDA " + addr, "", "DEC " + high, "DEC " + addr};
    x.high_row = find_opcode(step);
    x.high_expr = &a.compiled(high);
    x.high_low_prefix = has_low_byte_prefix(high);
  } else if (upper == "MOV16") {
    const std::string &dst = args[0], &src = args[1];
    // An immediate word is split into its two bytes; "#value+1" would load
    // the low byte plus one, not the high byte.
    if (src.starts_with('#')) {
      const std::string value = src.substr(1);
      x.lines = {"LDA #<(" + value + ")", "STA " + dst, "LDA #>(" + value + ")", "STA " + dst + "+1"};
    } else {
      x.lines = {"LDA " + src, "STA " + dst, "LDA " + src + "+1", "STA " + dst + "+1"};
    }
  } else if (upper == "CLEAR") {
    const std::string &dst = args[0], &count = args[1];
    // The test follows the store: count 3 writes offsets 0 to 2, while count 0 writes 256 bytes,
    // until X wraps to 0.
    x.lines = {"LDA #0", "LDX #0", "CLEAR_LOOP:", "STA " + dst + ",X", "INX",
               "CPX #" + count, "BNE CLEAR_LOOP"};
  } else {
    const std::string &dst = args[0], &src = args[1], &count = args[2];
    x.lines = {"LDX #0", "MEMCPY_LOOP:", "LDA " + src + ",X", "STA " + dst + ",X", "INX",
               "CPX #" + count, "BNE MEMCPY_LOOP"};
  }
  return x;
}

}  // namespace

bool is_pseudo_name(std::string_view upper) {
  if (upper == "PUSH" || upper == "POP") return true;
  for (const PseudoUsage& u : USAGES)
    if (u.name == upper) return true;
  return false;
}

PseudoExpansion expand_pseudo(PassContext& ctx, std::string_view upper, std::string_view rest) {
  return expand(ctx, upper, rest);
}

std::string_view pseudo_line(PassContext& ctx, const PseudoExpansion& x, std::size_t i) {
  if (!x.high_row || i != BRANCH_LINE) return x.lines[i];
  // The branch is two bytes long, so the high-byte instruction starts at
  // PC + 2: decide its form exactly as the encoder will there.
  Int high_pc;
  if (__builtin_add_overflow(ctx.pc(), Int{2}, &high_pc))
    throw AsmError("location counter overflow in segment " + ctx.cur->name);
  bool zp = zero_page_preferred(ctx, *x.high_row, Mode::zpg, *x.high_expr, x.high_low_prefix,
                                high_pc);
  // The distance counts from the branch itself: its 2 bytes plus 2 for a zero-page instruction or
  // 3 for an absolute one. INC16 lands past the sequence, DEC16 on its last DEC.
  return zp ? "BNE *+4" : "BNE *+5";
}
