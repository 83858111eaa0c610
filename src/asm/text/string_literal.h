#pragma once
// String literals of the data directives: one quoted text with escapes, each
// character becoming one byte.
#include <string_view>
#include <vector>

#include "base/numbers.h"

// The byte values of the single string literal `token` holds. Fails with
// "expected string literal" for a plain decimal number and with
// "bad string literal {token}: {detail}" for anything else that is not one
// well-formed literal of ASCII characters.
std::vector<Int> parse_string(std::string_view token);
