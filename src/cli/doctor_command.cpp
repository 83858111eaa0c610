/*
 * Prints a health report on the installation: where the program lives, its version and runtime,
 * and how many templates, SDK modules and examples it can find. The counts are for reading only;
 * the exit status depends solely on whether the few required files exist. One helper lays out the
 * report lines, another describes the build from preprocessor macros, so the runtime line is fixed
 * when the program is compiled.
 */
#include <filesystem>
#include <iostream>
#include <string>
#include <version>

#include "cli/discovery.h"
#include "cli/discovery_commands.h"
#include "cli/install_dir.h"
#include "cli/version.h"

#ifndef ZAVO_CXX_COMPILER
// The build may define this itself; the value has to be a string literal, since runtime_summary()
// makes a std::string from it.
#define ZAVO_CXX_COMPILER "unknown compiler"
#endif

namespace fs = std::filesystem;

namespace {

// The files a working installation cannot do without, below SCRIPT_DIR.
constexpr std::string_view REQUIRED_FILES[] = {
    "sdk/nes/nes.inc", "sdk/nes/game.inc", "templates/hello/zavo_project.toml"};

// Printed only after a status of OK; a report with missing files ends before them.
constexpr std::string_view TIPS[] = {
    "zavo6502 list templates --long",
    "zavo6502 list sdk --long --deps",
    "zavo6502 sdk-info nes/game.inc",
    "zavo6502 new test --target nes-nrom --template hello",
    "zavo6502 build test --listing --map --symbols",
};

// The C++ runtime this program was built against, and the compiler.
std::string runtime_summary() {
  // Exactly one branch below is compiled. The macros tested come from the standard library's own
  // headers, which <version> is enough to bring in.
  std::string library;
#if defined(_LIBCPP_VERSION)
  library = "libc++ " + std::to_string(_LIBCPP_VERSION);
#elif defined(__GLIBCXX__)
  library = "libstdc++ " + std::to_string(_GLIBCXX_RELEASE) + " (" + std::to_string(__GLIBCXX__) + ")";
#else
  library = "unknown C++ library";
#endif
  return std::string(ZAVO_CXX_COMPILER) + " / " + library;
}

void line(std::string_view label, const std::string& value) {
  std::string padded(label);
  // 11 is the length of "sdk modules", the longest label used here, so the colons line up:
  // "script" has 6 characters and gains 5 spaces. The max keeps a longer label from being cut off
  // by resize.
  padded.resize(std::max<size_t>(padded.size(), 11), ' ');
  std::cout << "  " << padded << ": " << value << '\n';
}

}  // namespace

int doctor_command(const CliArgs&) {
  std::cout << "ZAVO6502 doctor\n";
  line("script", script_dir());
  line("version", "v" + std::string(VERSION));
  line("runtime", runtime_summary());
  line("templates", std::to_string(discover_templates().size()));
  line("sdk modules", std::to_string(discover_sdk_modules().size()));
  line("examples", std::to_string(discover_examples().size()));

  std::vector<std::string_view> missing;
  for (std::string_view rel : REQUIRED_FILES) {
    // With an error code, exists() does not throw; a path that cannot be examined counts as
    // missing and the loop goes on.
    std::error_code ec;
    if (!fs::exists(fs::path(script_dir()) / rel, ec)) missing.push_back(rel);
  }
  if (!missing.empty()) {
    line("status", "WARNING");
    for (std::string_view rel : missing) std::cout << "    missing: " << rel << '\n';
    return 1;
  }
  line("status", "OK");
  std::cout << "Tips:\n";
  for (std::string_view tip : TIPS) std::cout << "  " << tip << '\n';
  return 0;
}
