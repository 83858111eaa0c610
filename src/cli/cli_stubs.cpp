// STUB: replaced by the command line.
#include <filesystem>

#include "asm/asm_error.h"
#include "asm/expr.h"
#include "cli/cli_num.h"
#include "cli/depfile.h"
#include "cli/install_dir.h"

std::optional<Int> parse_cli_num(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  SymbolTable empty;
  return eval_expr(*text, empty, 0, true);
}

void write_depfile(const std::string&, const std::string&, const std::vector<std::string>&) {
  throw AsmError("not available yet: depfile");
}

const std::string& program_path() {
  // The path is resolved on the first call and then reused. canonical throws when the link cannot
  // be resolved, and the next call then tries again.
  static const std::string p = std::filesystem::canonical("/proc/self/exe").string();
  return p;
}
const std::string& script_dir() {
  // The installation directory is the one that holds the resolved executable: /opt/tool/bin/prog
  // gives /opt/tool/bin, so sdk and templates are looked for right beside the program.
  static const std::string d = std::filesystem::path(program_path()).parent_path().string();
  return d;
}
std::string sdk_dir() { return script_dir() + "/sdk"; }
std::string template_dir() { return script_dir() + "/templates"; }
