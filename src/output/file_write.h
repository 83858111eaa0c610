#pragma once
// Output files are replaced whole and atomically: written to a temporary file
// in the same directory, then renamed over the target.
#include <string>
#include <string_view>

// Throws AsmError with a readable message when the file cannot be written.
void write_file_atomic(const std::string& path, std::string_view content);
