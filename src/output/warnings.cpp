// STUB: replaced by the warnings.
#include "asm/assembler.h"

void Assembler::build_warnings() { warnings.clear(); }
