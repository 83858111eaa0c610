/*
 * Writes one line per symbol in sorted order; without symbols the text is a single newline.
 */
#include "output/symbols_file.h"

std::string format_symbols(const AssemblyResult& r) {
  std::string out;
  r.symbols.for_each_sorted([&](std::string_view name, Int value) {
    out += name;
    out += " = $";
    append_hex4(out, value);
    out += '\n';
  });
  return out.empty() ? "\n" : out;
}
