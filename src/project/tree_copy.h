#pragma once
// Copying a directory tree as it is: file bytes, permission bits,
// modification times and names unchanged.
#include <string>

// Copies the directory src to dst (created if missing), following symbolic
// links. Throws AsmError on any failure, including a link loop.
void copy_tree(const std::string& src, const std::string& dst);
