// STUB: replaced by macro expansion.
#include "asm/assembler.h"

std::vector<SourceLine> Assembler::collect_macros_and_expand(const std::vector<SourceLine>& lines) {
  return lines;
}
std::vector<SourceLine> Assembler::expand_macro_line(const SourceLine& line) { return {line}; }
