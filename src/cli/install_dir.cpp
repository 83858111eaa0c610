#include "cli/install_dir.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The kernel's link to the running image, resolved; should it be unavailable,
// the current directory is the only honest guess left.
std::string resolve_program_path() {
  std::error_code ec;
  fs::path p = fs::canonical("/proc/self/exe", ec);
  if (ec) p = fs::weakly_canonical(fs::current_path(ec) / "zavo6502", ec);
  return p.string();
}

}  // namespace

const std::string& program_path() {
  static const std::string path = resolve_program_path();
  return path;
}

const std::string& script_dir() {
  static const std::string dir = fs::path(program_path()).parent_path().string();
  return dir;
}

std::string sdk_dir() { return (fs::path(script_dir()) / "sdk").string(); }
std::string template_dir() { return (fs::path(script_dir()) / "templates").string(); }
