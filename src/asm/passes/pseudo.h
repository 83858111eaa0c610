#pragma once
// Pseudo-instructions: fixed instruction sequences under one name, generated
// as text once per line and fed back through the line handler by the pass
// loop, one line at a time.
#include <cstddef>
#include <string_view>

#include "asm/passes/line_analysis.h"

class PassContext;

// PUSH, POP, INC16, DEC16, MOV16, MEMCPY or CLEAR (the word upper-cased).
bool is_pseudo_name(std::string_view upper);

// The lines a pseudo-instruction (the word upper-cased) stands for, or the
// failure it gives.
PseudoExpansion expand_pseudo(PassContext& ctx, std::string_view upper, std::string_view rest);

// The text of generated line i, to be handled next: a branch over an INC16
// or DEC16 high-byte instruction is sized at the location counter now.
std::string_view pseudo_line(PassContext& ctx, const PseudoExpansion& x, std::size_t i);
