#pragma once
// What build, run and audit work out from the command line and the project
// file before doing anything.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_args.h"
#include "project/project_file.h"

// The directory argument ("." when absent or empty), resolved.
std::string project_dir_from(const CliArgs& args);
// The project directory joined with [build] output (default build/{name}.nes).
std::string project_output_path(const std::string& project_dir, const SectionTable& build);
// [build] include_paths joined to the project directory, then the project
// directory, then the installation's sdk, sdk/nes and lib.
std::vector<std::string> project_include_paths(const std::string& project_dir,
                                               const SectionTable& build);

// Runs a command body, turning any failure into "{prefix}{message}" on the
// error stream and status 1.
int report_failures(std::string_view prefix, const std::function<int()>& body);
