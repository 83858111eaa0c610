/*
 * Rebuilds the engine's warning list from scratch out of its segment order, symbol definitions and
 * symbol values, so a repeated call does not pile up duplicates.
 */
#include "asm/assembler.h"
#include "asm/unicode_text.h"
#include "output/text_format.h"

namespace {

// Handlers the hardware calls through the vectors are never referenced by an
// instruction, so they are not reported.
bool is_vector_handler(std::string_view name) {
  // This is a prefix test and case-sensitive: "IRQ_DONE" is exempt too, while "irq" is not.
  return name.starts_with("NMI") || name.starts_with("RESET") || name.starts_with("IRQ");
}

}  // namespace

void Assembler::build_warnings() {
  warnings.clear();
  if (segment_order.size() > 1) {
    warnings.emplace_back(
        "multiple output segments detected; default binary concatenates segments in declaration "
        "order");
  }
  for (const auto& [name, site] : sorted_symbol_defs()) {
    if (is_symbol_ref(name) || is_vector_handler(name)) continue;
    warnings.push_back("unused label: " + name + " (" + std::string(base_name(site.file)) + ":" +
                       std::to_string(site.line_no) + ")");
  }
  for (const auto& [name, value] : symbols.sorted()) {
    // The suffix matches in either case, and both bounds are inclusive: "ptr_zp" at 255 passes, at
    // 256 or -1 it is reported.
    if (!to_upper(name).ends_with("_ZP") || (value >= 0 && value <= 255)) continue;
    warnings.push_back("suspicious zero-page symbol outside $00-$FF: " + name + "=$" + hex4(value));
  }
}
