#pragma once
// A small installation tree for the project commands' end-to-end tests: the
// staged program placed beside its own sdk/, sdk/nes/, lib/ and templates/,
// so that the program's installation directory is this tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "test_support.h"

namespace zt {

class FakeInstall {
 public:
  explicit FakeInstall(bool with_lib = true) {
    std::error_code ec;
    fs::create_hard_link(zavo_bin(), dir_ / "zavo6502", ec);
    if (ec) fs::copy_file(zavo_bin(), dir_ / "zavo6502");
    fs::create_directories(dir_ / "sdk/nes");
    fs::create_directories(dir_ / "templates");
    if (with_lib) fs::create_directories(dir_ / "lib");
  }
  std::string bin() const { return (dir_ / "zavo6502").string(); }
  std::string root() const { return dir_.str(); }
  // The include directories every project build adds after its own.
  std::vector<std::string> builtin_includes() const {
    return {root() + "/sdk", root() + "/sdk/nes", root() + "/lib"};
  }
  fs::path write(const std::string& rel, const std::string& content) const {
    return dir_.write(rel, content);
  }
  RunResult run(const std::vector<std::string>& args, const fs::path& cwd,
                const std::string& input = {}) const {
    return run_program(bin(), args, cwd, input);
  }

 private:
  TempDir dir_;
};

}  // namespace zt
