// STUB: replaced by the diagnostics with context and hints.
#include "asm/assembler.h"

std::string Assembler::format_diagnostic(const SourceLine& line, const std::string& msg) {
  return line.file + ":" + std::to_string(line.line_no) + ": " + msg;
}
std::string Assembler::diagnostic_hint(const std::string&, const SourceLine&) { return {}; }
