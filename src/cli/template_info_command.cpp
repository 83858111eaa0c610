/*
 * Describes one project template: its summary, its project file with the output named there, and
 * the files below its directory. The name is checked before the disk is consulted, and a bad name
 * and an absent directory get the same answer.
 */
#include <filesystem>
#include <iostream>

#include "cli/discovery.h"
#include "cli/discovery_commands.h"
#include "cli/install_dir.h"

namespace fs = std::filesystem;

namespace {

// A template is named by one directory name; anything else ("", "..",
// "a/b", an absolute path) would reach outside the templates directory.
bool is_plain_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Returns the failure status itself, so the caller can print the notice and leave in one
// statement.
int not_found(const std::string& name) {
  std::cout << "Template not found: " << name << '\n'
            << "Try: zavo6502 list templates --long\n";
  return 1;
}

}  // namespace

int template_info_command(const CliArgs& args) {
  std::string name = args.get_or("name", "");
  // Joining paths touches no file, but an absolute name would replace the templates directory
  // altogether. The directory must therefore not be used before the name check below has passed,
  // and that check comes first in the condition.
  fs::path dir = fs::path(template_dir()) / name;
  std::error_code ec;
  if (!is_plain_name(name) || !fs::is_directory(dir, ec)) return not_found(name);

  std::cout << "TEMPLATE: " << name << '\n';
  std::string description = read_template_summary(name);
  if (!description.empty()) std::cout << "  description: " << description << '\n';

  fs::path project = dir / "zavo_project.toml";
  // The project file is optional; without it the report goes straight on to the file list.
  if (fs::exists(project, ec)) {
    std::cout << "  project file: " << project.lexically_relative(script_dir()).generic_string()
              << '\n';
    std::string error;
    // An unreadable project file is an error, unlike an absent one: the message goes to the error
    // stream, and the status is 1 although the first lines have already been printed.
    std::optional<std::string> text = read_text_lenient(project, &error);
    if (!text) {
      std::cerr << "ERROR: " << error << '\n';
      return 1;
    }
    // A project file that names no output just leaves this line out.
    if (std::optional<std::string> output = find_output_value(*text))
      std::cout << "  output      : " << *output << '\n';
  }

  std::cout << "  files:\n";
  for (const fs::path& file : list_files_below(dir))
    std::cout << "    - " << file.generic_string() << '\n';
  return 0;
}
