/*
 * Builds one make rule in memory, then hands it whole to write_file_atomic. Repeated dependencies
 * keep only their first place.
 */
#include "output/depfile.h"

#include <filesystem>
#include <unordered_set>

#include "base/asm_error.h"
#include "base/file_write.h"

namespace {

// make splits words at blanks; a backslash before a blank keeps it in the word.
std::string escape_blanks(const std::string& path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    if (c == ' ') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

void write_depfile(const std::string& depfile, const std::string& target,
                   const std::vector<std::string>& deps) {
  std::filesystem::path parent = std::filesystem::path(depfile).parent_path();
  // A bare file name has an empty parent, and there is no directory to create for it.
  if (!parent.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) throw AsmError("cannot create directory " + parent.string() + ": " + ec.message());
  }
  std::string line = escape_blanks(target) + ": ";
  std::unordered_set<std::string> seen;
  for (const std::string& dep : deps) {
    if (!seen.insert(dep).second) continue;
    // The set already counts this dependency, so the first adds no second blank after the colon:
    // a, b, a gives "a b".
    if (seen.size() > 1) line += ' ';
    line += escape_blanks(dep);
  }
  line += '\n';
  write_file_atomic(depfile, line);
}
