#include "asm/assembler.h"

std::string Assembler::format_symbols() const {
  std::string out;
  symbols.for_each_sorted([&](std::string_view name, Int value) {
    out += name;
    out += " = $";
    append_hex4(out, value);
    out += '\n';
  });
  return out.empty() ? "\n" : out;
}
