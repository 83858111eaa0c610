#pragma once
#include "cli/cli_args.h"

// Assembles one source file as the option record says (the legacy form and the
// asm command). Prints "OK: wrote ..." and, on request, the warnings; failures
// go to the error stream. Returns 0 or 1.
int asm_command(const CliArgs& args);
