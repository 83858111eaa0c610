#pragma once
// Pseudo-instructions: fixed instruction sequences under one name.
#include <string_view>

// PUSH, POP, INC16, DEC16, MOV16, MEMCPY or CLEAR (the word upper-cased).
bool is_pseudo_name(std::string_view upper);
