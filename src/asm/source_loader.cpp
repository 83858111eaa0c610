// STUB: reads one file without splicing includes; replaced by the source loader.
#include <filesystem>

#include "asm/assembler.h"
#include "asm/unicode_text.h"

std::string Assembler::find_include(const std::string& name, const std::string&) {
  throw AsmError("include file not found: " + name);
}

std::vector<SourceLine> Assembler::load_source(const std::string& path,
                                               const std::vector<std::string>&) {
  // weakly_canonical accepts a path whose tail does not exist, so a missing file does not throw
  // here.
  std::string canon = std::filesystem::weakly_canonical(std::filesystem::absolute(path)).string();
  // Recorded before the read, so a file that fails to load is listed too.
  dependencies.push_back(canon);
  std::string err;
  auto lines = read_text_lines(canon, &err);
  if (!lines) throw AsmError(err);
  std::vector<SourceLine> out;
  Int n = 0;
  // The counter rises before use, so numbering starts at 1.
  for (auto& t : *lines) out.push_back({canon, ++n, t});
  return out;
}
