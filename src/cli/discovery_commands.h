#pragma once
// The discovery commands over the installation directory. Everything they
// print goes to the standard output; each returns the exit status.
#include "cli/cli_args.h"

int list_command(const CliArgs& args);
int sdk_info_command(const CliArgs& args);
int template_info_command(const CliArgs& args);
int doctor_command(const CliArgs& args);
