// STUB: replaced by local-label renaming.
#include "asm/assembler.h"

std::vector<SourceLine> Assembler::expand_local_labels(const std::vector<SourceLine>& lines) {
  return lines;
}
