/*
 * Recognises directive keywords by a linear search through a fixed table of bare names, after a
 * length check.
 */
#include "asm/text/directive_table.h"

const std::array<std::string_view, 28> DIRECTIVE_NAMES = {
    "segment", "org",     "byte",    "db",      "dm",      "word",    "dw",
    "ascii",   "text",    "res",     "ds",      "incbin",  "align",   "assert",
    "end",     "include", "macro",   "endmacro", "endm",   "if",      "else",
    "endif",   "define",  "equ",     "inesprg", "ineschr", "inesmap", "inesmir"};

// One full stop at most is dropped: ".org" matches as "org", but "..org" leaves ".org" and is
// refused.
bool is_directive(std::string_view lower) {
  if (!lower.empty() && lower[0] == '.') lower.remove_prefix(1);
  // Every name is two to eight letters long.
  if (lower.size() < 2 || lower.size() > 8) return false;
  for (auto name : DIRECTIVE_NAMES)
    if (name == lower) return true;
  return false;
}
