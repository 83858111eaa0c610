/*
 * Shows the details of the SDK modules whose key ends with what the user typed: description,
 * direct includes, and the macros and defines found in the text. sdk_info_command collects all
 * matches before printing, so an ambiguous name shows several modules one after another and no
 * match gives a hint and status 1.
 */
#include <algorithm>
#include <filesystem>
#include <iostream>

#include "cli/discovery.h"
#include "cli/discovery_commands.h"

namespace fs = std::filesystem;

namespace {

// Limits the macro and define lists; the dependency list is printed in full.
constexpr size_t MAX_NAMES_SHOWN = 40;

// Joins at most `limit` items and marks the rest: 45 names with a limit of 40 give the first 40
// and " ...", while exactly 40 get no mark.
std::string joined(const std::vector<std::string>& items, size_t limit) {
  std::string s;
  for (size_t i = 0; i < items.size() && i < limit; ++i) s += (i ? ", " : "") + items[i];
  if (items.size() > limit) s += " ...";
  return s;
}

void print_module(const fs::path& module) {
  std::cout << "SDK MODULE: " << sdk_module_key(module) << '\n';
  std::string description = describe_sdk_module(module);
  if (!description.empty()) std::cout << "  description: " << description << '\n';
  std::vector<std::string> deps = scan_include_deps(module);
  std::cout << "  direct deps : " << (deps.empty() ? "(none)" : joined(deps, deps.size())) << '\n';
  std::optional<std::string> text = read_text_lenient(module);
  // A module whose text cannot be read still shows the lines above; it just has no macro or define
  // lists, and the status does not change.
  if (!text) return;
  std::vector<std::string> macros = scan_keyword_names(*text, "MACRO");
  std::vector<std::string> defines = scan_keyword_names(*text, "DEFINE");
  if (!macros.empty()) std::cout << "  macros      : " << joined(macros, MAX_NAMES_SHOWN) << '\n';
  if (!defines.empty()) std::cout << "  defines     : " << joined(defines, MAX_NAMES_SHOWN) << '\n';
}

}  // namespace

int sdk_info_command(const CliArgs& args) {
  std::string typed = args.get_or("module", "");
  std::string query = typed;
  // Keys are compared with forward slashes, so nes\game.inc finds nes/game.inc. The text as typed
  // is kept for the message below.
  std::replace(query.begin(), query.end(), '\\', '/');

  std::vector<fs::path> matches;
  // A suffix match: "game.inc" finds "nes/game.inc". An empty query is a suffix of every key and
  // so shows all modules.
  for (const fs::path& module : discover_sdk_modules())
    if (sdk_module_key(module).ends_with(query)) matches.push_back(module);
  if (matches.empty()) {
    std::cout << "SDK module not found: " << typed << '\n'
              << "Try: zavo6502 list sdk --long\n";
    return 1;
  }
  for (const fs::path& module : matches) print_module(module);
  return 0;
}
