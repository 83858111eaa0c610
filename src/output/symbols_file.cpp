#include "asm/assembler.h"

std::string Assembler::format_symbols() const {
  std::string out;
  for (const auto& [name, value] : symbols.sorted()) {
    out += name;
    out += " = $";
    out += hex4(value);
    out += '\n';
  }
  return out.empty() ? "\n" : out;
}
