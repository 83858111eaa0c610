/*
 * Prints the sections of the `list` command: templates, SDK modules, examples and help topic
 * names. list_command picks one section or all of them from the "what" argument, and each printer
 * gathers its data through the discovery functions, or from the help table, and writes it straight
 * to the output. Each section ends with an empty line, so several can follow one another.
 */
#include <algorithm>
#include <filesystem>
#include <iostream>

#include "base/unicode_text.h"
#include "cli/discovery.h"
#include "cli/discovery_commands.h"
#include "cli/help_topics.h"
#include "cli/install_dir.h"

namespace fs = std::filesystem;

namespace {

// The separator goes before each item but the first: {"a", "b"} gives "a, b", and an empty list
// gives an empty string.
std::string joined(const std::vector<std::string>& items) {
  std::string s;
  for (size_t i = 0; i < items.size(); ++i) s += (i ? ", " : "") + items[i];
  return s;
}

// " -> build/game.nes" when the template's project file names an output.
std::string output_suffix(const std::string& name) {
  // Each failure on the way (no project file, unreadable, not UTF-8, no output value) gives an
  // empty suffix, so one broken template does not stop the listing.
  fs::path project = fs::path(template_dir()) / name / "zavo_project.toml";
  std::error_code ec;
  if (!fs::exists(project, ec)) return "";
  std::optional<std::string> bytes = read_file_bytes(project.string());
  if (!bytes || !is_valid_utf8(*bytes)) return "";
  std::optional<std::string> output = find_output_value(*bytes);
  return output ? " -> " + *output : "";
}

void print_templates(bool with_long) {
  std::cout << "TEMPLATES\n";
  for (const std::string& name : discover_templates()) {
    std::cout << "  " << name << output_suffix(name) << '\n';
    if (with_long) {
      std::string description = read_template_summary(name);
      // The placeholder keeps a line under each template in the long form, even when it has no
      // summary.
      std::cout << "      " << (description.empty() ? "(no description)" : description) << '\n';
    }
  }
  std::cout << '\n';
}

// Asking for dependencies switches to the detailed layout by itself, so descriptions appear with
// --deps even without --long. The tree is a separate block after the list and reads the includes
// again.
void print_sdk_modules(bool with_long, bool with_deps, bool with_tree) {
  std::cout << "SDK MODULES\n";
  std::vector<fs::path> modules = discover_sdk_modules();
  for (const fs::path& module : modules) {
    if (with_long || with_deps) {
      std::cout << "  " << sdk_module_key(module) << '\n';
      std::string description = describe_sdk_module(module);
      if (!description.empty()) std::cout << "      " << description << '\n';
      if (with_deps) {
        std::vector<std::string> deps = scan_include_deps(module);
        std::cout << "      deps: " << (deps.empty() ? "(none)" : joined(deps)) << '\n';
      }
    } else {
      // The short form shows the path from the installation directory, as in sdk/nes/nes.inc,
      // where the detailed form shows the module key. The relative path is computed from the text
      // of both paths without touching the disk, so they must share the same root form.
      std::cout << "  " << module.lexically_relative(script_dir()).generic_string() << '\n';
    }
  }
  if (with_tree) {
    std::cout << "\nSDK INCLUDE TREE\n";
    for (const fs::path& module : modules) {
      std::cout << "  " << sdk_module_key(module) << '\n';
      // One level only: a dependency is printed below its module but not followed into its own
      // includes.
      for (const std::string& dep : scan_include_deps(module)) std::cout << "    -> " << dep << '\n';
    }
  }
  std::cout << '\n';
}

void print_examples() {
  std::cout << "EXAMPLES / SAMPLE SETS\n";
  for (const fs::path& dir : discover_examples()) std::cout << "  " << dir.filename().string() << '\n';
  std::cout << '\n';
}

void print_help_topic_names() {
  // The table is constant and keeps its documented order, so the sorting is done on a list of
  // views of its names.
  std::vector<std::string_view> names;
  for (const HelpTopic& t : HELP_TOPICS) names.push_back(t.name);
  std::sort(names.begin(), names.end());
  std::cout << "HELP TOPICS\n";
  for (std::string_view name : names) std::cout << "  " << name << '\n';
  std::cout << '\n';
}

}  // namespace

int list_command(const CliArgs& args) {
  // Without an argument every section is printed. The flags pass only to the sections that use
  // them, so --deps has no effect on templates. The status is 0 even when a section turns out
  // empty.
  std::string what = args.get_or("what", "all");
  bool all = what == "all";
  if (all || what == "templates") print_templates(args.flag("long"));
  if (all || what == "sdk") print_sdk_modules(args.flag("long"), args.flag("deps"), args.flag("tree"));
  if (all || what == "examples") print_examples();
  if (all || what == "help") print_help_topic_names();
  return 0;
}
