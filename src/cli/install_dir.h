#pragma once
#include <string>

// The directory that holds the program file (its own path made absolute with
// symbolic links resolved), and the data directories below it.
const std::string& script_dir();
std::string sdk_dir();       // SCRIPT_DIR/sdk
std::string template_dir();  // SCRIPT_DIR/templates
// The full path of the running program, resolved.
const std::string& program_path();
