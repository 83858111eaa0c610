#pragma once
// Directive keywords: 28 names, each bare and with a leading dot.
#include <array>
#include <string_view>

extern const std::array<std::string_view, 28> DIRECTIVE_NAMES;  // bare names
// True when the lower-case word is one of the 56 keywords.
bool is_directive(std::string_view lower);
