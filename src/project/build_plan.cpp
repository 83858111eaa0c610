/*
 * Helpers shared by the project commands: they derive the directories and paths a command works
 * with and turn exceptions into an exit status.
 */
#include "project/build_plan.h"

#include <exception>
#include <iostream>

#include "base/asm_error.h"
#include "cli/install_dir.h"
#include "project/project_paths.h"

std::string project_dir_from(const CliArgs& args) {
  // An empty option counts as the current directory, just like a missing one.
  std::string dir = args.get_or("project_dir", ".");
  return resolve_path(dir.empty() ? "." : dir);
}

std::string project_output_path(const std::string& project_dir, const SectionTable& build) {
  auto output = project_text(build, "build", "output");
  // Without an output setting, a project in "demo" builds to "build/demo.nes" inside its own
  // directory.
  return join_path(project_dir,
                   output ? *output : "build/" + last_component(project_dir) + ".nes");
}

std::vector<std::string> project_include_paths(const std::string& project_dir,
                                               const SectionTable& build) {
  std::vector<std::string> paths;
  for (const std::string& inc : project_text_list(build, "build", "include_paths")) {
    paths.push_back(join_path(project_dir, inc));
  }
  paths.push_back(project_dir);
  for (const char* sub : {"sdk", "sdk/nes", "lib"}) paths.push_back(join_path(script_dir(), sub));
  return paths;
}

// Returns the body's own status, or 1 after an exception. Standard output is flushed first, so
// that earlier lines appear before the error message.
int report_failures(std::string_view prefix, const std::function<int()>& body) {
  try {
    return body();
  } catch (const AsmError& e) {
    std::cout.flush();
    std::cerr << prefix << e.message() << "\n";
  } catch (const std::exception& e) {
    std::cout.flush();
    std::cerr << prefix << e.what() << "\n";
  }
  return 1;
}
