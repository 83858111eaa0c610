#pragma once
// Finding the files that source lines name.
#include <filesystem>
#include <string>
#include <vector>

// Absolute, `.` and `..` removed, symbolic links resolved; the file need not
// exist.
std::string canonical_text(const std::filesystem::path& p);

// Where a file named in a source file of `current_dir` is: beside it, then
// along the include paths in order; fails with "include file not found".
std::string find_include_file(const std::string& name, const std::string& current_dir,
                              const std::vector<std::string>& include_paths);
