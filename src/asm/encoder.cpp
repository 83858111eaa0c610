// STUB: replaced by the instruction encoder.
#include "asm/assembler.h"

// Rejects each instruction with an AsmError naming it, which instruction_shaped reaches by passing
// on op and rest; detect_mode throws too, while prefer_zp answers false and mark_refs does
// nothing.
void Assembler::instruction(const std::string& upper, const std::string&, bool) {
  throw AsmError("unknown instruction: " + upper);
}
std::pair<Mode, std::string> Assembler::detect_mode(std::string_view, std::string_view) {
  throw AsmError("not implemented yet: detect_mode");
}
bool Assembler::prefer_zp(std::string_view, Mode, std::string_view) { return false; }
void Assembler::mark_refs(std::string_view) {}
void Assembler::instruction_shaped(const LineShape& shape, bool emit) {
  instruction(shape.op, shape.rest, emit);
}
