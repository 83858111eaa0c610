#pragma once
// A throw-away installation: a copy of the staged program in a temporary
// directory, so that its own data directories are whatever a test puts beside
// it there.
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace zt {

class FakeInstall {
 public:
  FakeInstall() {
    std::filesystem::copy_file(zavo_bin(), dir_ / "zavo6502");
  }
  const TempDir& dir() const { return dir_; }
  std::string str() const { return dir_.str(); }
  std::filesystem::path write(const std::string& rel, const std::string& content) const {
    return dir_.write(rel, content);
  }
  void mkdir(const std::string& rel) const { std::filesystem::create_directories(dir_ / rel); }
  RunResult run(const std::vector<std::string>& args, const std::filesystem::path& cwd = {}) const {
    return run_program((dir_ / "zavo6502").string(), args, cwd.empty() ? dir_.path() : cwd);
  }

 private:
  TempDir dir_;
};

}  // namespace zt
