#include "asm/text/file_search.h"

#include "base/asm_error.h"

namespace fs = std::filesystem;

std::string canonical_text(const std::filesystem::path& p) {
  std::error_code ec;
  fs::path abs = fs::absolute(p, ec);
  if (ec) abs = p;
  fs::path canon = fs::weakly_canonical(abs, ec);
  if (ec) canon = abs.lexically_normal();
  return canon.string();
}

std::string find_include_file(const std::string& name, const std::string& current_dir,
                              const std::vector<std::string>& include_paths,
                              const std::function<bool(const std::string& canonical)>& also_present) {
  // The file system would cut the name at a NUL and find some other file.
  if (name.find('\0') != std::string::npos) throw AsmError("include file not found: " + name);
  // Joining with an absolute name yields the name itself.
  auto try_candidate = [&also_present](const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec) || (also_present && also_present(canonical_text(p)));
  };
  fs::path beside = fs::path(current_dir) / name;
  if (try_candidate(beside)) return canonical_text(beside);
  for (const auto& dir : include_paths) {
    fs::path candidate = fs::path(dir) / name;
    if (try_candidate(candidate)) return canonical_text(candidate);
  }
  throw AsmError("include file not found: " + name);
}
