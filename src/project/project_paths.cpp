/*
 * Path helpers that work on text with "/" as the separator. Joining, resolving and splitting off a
 * parent or last component share one tidied form, while removing an extension leaves the rest of
 * the text untouched. Only resolving and making directories consult the file system, and they
 * report failure as AsmError.
 */
#include "project/project_paths.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "base/asm_error.h"

namespace fs = std::filesystem;

namespace {

// Collapses repeated separators and "." components and drops a trailing
// separator, keeping ".." and a leading "/".
std::string tidy(const std::string& path) {
  bool absolute = !path.empty() && path[0] == '/';
  std::vector<std::string> parts;
  size_t i = 0;
  // The bound includes path.size() so that an empty path passes through once. "/a//./b/" gives the
  // parts a and b, hence "/a/b".
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string part = path.substr(i, j - i);
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
    i = j + 1;
  }
  std::string out = absolute ? "/" : "";
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k) out += '/';
    out += parts[k];
  }
  if (out.empty()) out = ".";
  return out;
}

}  // namespace

std::string join_path(const std::string& base, const std::string& rel) {
  // An absolute rel replaces base altogether.
  if (!rel.empty() && rel[0] == '/') return tidy(rel);
  if (rel.empty()) return tidy(base);
  return tidy(base + "/" + rel);
}

std::string resolve_path(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::absolute(path.empty() ? fs::path(".") : fs::path(path), ec);
  if (ec) throw AsmError("cannot resolve path " + path + ": " + ec.message());
  fs::path r = fs::weakly_canonical(p, ec);
  // When links cannot be followed, falls back to removing "." and ".." by text alone.
  if (ec) r = p.lexically_normal();
  return tidy(r.string());
}

std::string strip_extension(const std::string& path) {
  size_t slash = path.rfind('/');
  size_t start = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = path.rfind('.');
  // Only a dot inside the last component counts, and not as its first or last character: "a.b/c",
  // ".profile" and "name." come back unchanged.
  if (dot == std::string::npos || dot <= start || dot + 1 >= path.size()) return path;
  return path.substr(0, dot);
}

std::string last_component(const std::string& path) {
  std::string t = tidy(path);
  size_t slash = t.rfind('/');
  // The root has no last component, so it gives the empty text.
  if (t == "/") return "";
  return slash == std::string::npos ? t : t.substr(slash + 1);
}

std::string parent_path(const std::string& path) {
  std::string t = tidy(path);
  size_t slash = t.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return t.substr(0, slash);
}

void make_directories(const std::string& dir) {
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return;
  fs::create_directories(dir, ec);
  // A separate code keeps the error from create_directories for the message.
  std::error_code check;
  if (ec || !fs::is_directory(dir, check)) {
    throw AsmError("cannot create directory " + dir + ": " +
                   (ec ? ec.message() : std::string("a file is in the way")));
  }
}
