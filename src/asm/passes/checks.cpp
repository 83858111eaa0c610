#include <algorithm>

#include "asm/assembler.h"
#include "base/unicode_text.h"

namespace {

// Handlers the hardware calls through the vectors are never referenced by an
// instruction, so they are not reported.
bool is_vector_handler(std::string_view name) {
  return name.starts_with("NMI") || name.starts_with("RESET") || name.starts_with("IRQ");
}

// Ends in "_ZP" once upper-cased. Only "z" and "p" upper-case to "Z" and
// "P", so the last three bytes decide.
bool has_zp_suffix(std::string_view name) {
  if (name.size() < 3) return false;
  std::string_view end = name.substr(name.size() - 3);
  return end[0] == '_' && (end[1] == 'z' || end[1] == 'Z') && (end[2] == 'p' || end[2] == 'P');
}

}  // namespace

void Assembler::build_warnings() {
  warnings.clear();
  if (segment_order.size() > 1) {
    warnings.emplace_back(
        "multiple output segments detected; default binary concatenates segments in declaration "
        "order");
  }
  // Filter first, then sort what is reported: a large program defines tens of
  // thousands of labels and nearly all of them are used.
  auto by_name = [this](int a, int b) { return names->name(a) < names->name(b); };
  std::vector<int> unused;
  for (const auto& [id, site] : symbol_defs) {
    if (!is_symbol_ref_id(id) && !is_vector_handler(names->name(id))) unused.push_back(id);
  }
  std::sort(unused.begin(), unused.end(), by_name);
  for (int id : unused) {
    const DefSite& site = symbol_defs.at(id);
    warnings.push_back("unused label: " + std::string(names->name(id)) + " (" +
                       std::string(base_name(site.file)) + ":" + std::to_string(site.line_no) + ")");
  }
  std::vector<int> suspicious;
  for (int id : symbols.ids()) {
    if (!has_zp_suffix(names->name(id))) continue;
    Int value = *symbols.get(id);
    if (value < 0 || value > 255) suspicious.push_back(id);
  }
  std::sort(suspicious.begin(), suspicious.end(), by_name);
  for (int id : suspicious) {
    warnings.push_back("suspicious zero-page symbol outside $00-$FF: " +
                       std::string(names->name(id)) + "=$" + hex4(*symbols.get(id)));
  }
}
