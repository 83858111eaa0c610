// STUB: replaced by the directive handler.
#include "asm/assembler.h"

// Ends each directive in an AsmError that names its op; the shaped form hands its op and rest on
// here.
void Assembler::directive(const std::string& op, const std::string&, const SourceLine&, bool) {
  throw AsmError("not implemented yet: directive " + op);
}
void Assembler::directive_shaped(const LineShape& shape, const SourceLine& line, bool emit) {
  directive(shape.op, shape.rest, line, emit);
}
