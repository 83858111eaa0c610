#pragma once
// Finding the files that source lines name.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Absolute, `.` and `..` removed, symbolic links resolved; the file need not
// exist.
std::string canonical_text(const std::filesystem::path& p);

// Where a file named in a source file of `current_dir` is: beside it, then
// along the include paths in order; fails with "include file not found".
// `also_present`, when given, names files that count as found though they
// are not on disk (by canonical path).
std::string find_include_file(
    const std::string& name, const std::string& current_dir,
    const std::vector<std::string>& include_paths,
    const std::function<bool(const std::string& canonical)>& also_present = {});
