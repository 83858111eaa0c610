// STUB: replaced by the project commands.
#include <iostream>

#include "project/project_commands.h"

namespace {
// Gives the handlers below one shared failure: a message naming the command and status 1, with
// their arguments ignored.
int not_yet(const char* what) {
  std::cerr << "ERROR: " << what << " is not available yet\n";
  return 1;
}
}  // namespace

int build_project(const CliArgs&) { return not_yet("build"); }
int run_project(const CliArgs&) { return not_yet("run"); }
int audit_project(const CliArgs&) { return not_yet("audit"); }
int new_project(const CliArgs&) { return not_yet("new"); }
