#pragma once
// Handlers of the project commands; each returns the exit status.
#include "cli/cli_args.h"

int build_project(const CliArgs& args);
int run_project(const CliArgs& args);
int audit_project(const CliArgs& args);
int new_project(const CliArgs& args);
