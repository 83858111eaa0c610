// STUB: replaced by the pseudo-instruction expander.
#include "asm/assembler.h"

void Assembler::pseudo(const std::string& upper, const std::string&, const SourceLine&, bool) {
  throw AsmError("not implemented yet: " + upper);
}
