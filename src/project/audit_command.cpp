// The audit command: checks that a project's sources and include directories
// exist, without assembling.
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "project/build_plan.h"
#include "project/mml_compiler.h"
#include "project/project_commands.h"

namespace {

// What the audit prints, gathered completely before the first line of output.
struct AuditPlan {
  std::string project_dir;
  std::vector<std::string> sources;
  std::vector<std::string> includes;
};

// Follows the build's order: the MML sources are compiled before the source list is collected.
// Failures are thrown and left to the caller.
AuditPlan plan_audit(const CliArgs& args) {
  AuditPlan plan;
  plan.project_dir = project_dir_from(args);
  ProjectTable project = read_project(plan.project_dir);
  const SectionTable& build = project.section("build");
  compile_project_mml(plan.project_dir, false);
  plan.sources = project_sources_from_build(plan.project_dir, build);
  plan.includes = project_include_paths(plan.project_dir, build);
  return plan;
}

// Prints one marked line; returns whether the path exists.
bool print_mark(const std::string& path) {
  // With an error code, exists() reports a failed lookup as false instead of throwing, so a path
  // that cannot be examined is marked MISSING.
  std::error_code ec;
  bool ok = std::filesystem::exists(path, ec);
  std::cout << "    [" << (ok ? "OK" : "MISSING") << "] " << path << "\n";
  return ok;
}

}  // namespace

int audit_project(const CliArgs& args) {
  AuditPlan plan;
  // The plan is filled in by the lambda, and a status of 0 means that it is complete. On failure
  // the message has been printed and the status 1 becomes the command's own.
  if (int status = report_failures("ERROR: audit failed: ",
                                   [&] {
                                     plan = plan_audit(args);
                                     return 0;
                                   });
      status != 0) {
    return status;
  }
  bool all_ok = true;
  std::cout << "ZAVO6502 project audit\n"
            << "  project : " << plan.project_dir << "\n"
            << "  sources :\n";
  // The &= operator does not short-circuit, so the remaining paths are still checked and printed
  // after one is missing.
  for (const std::string& src : plan.sources) all_ok &= print_mark(src);
  std::cout << "  include paths:\n";
  for (const std::string& inc : plan.includes) all_ok &= print_mark(inc);
  std::cout << "  note    : source/include resolution is verified by `build`; use `build "
               "--print-plan --warnings` for full diagnostics.\n"
            << "  result  : " << (all_ok ? "OK" : "WARNING") << "\n";
  if (!all_ok) {
    std::cout << "Hints: run `build --print-plan`, check include_paths, and use `list sdk --long "
                 "--deps`.\n";
  }
  std::cout.flush();
  // A missing path gives exit status 1, although the result line calls it a WARNING.
  return all_ok ? 0 : 1;
}
