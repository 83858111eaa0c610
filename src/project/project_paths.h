#pragma once
// The two ways project paths are formed: joined (lexical, ".." kept) and
// resolved (absolute, ".." and symbolic links removed; need not exist).
#include <string>

// base joined with rel: an absolute rel replaces base; "." components, repeated
// separators and a trailing separator drop out, ".." stays as written.
std::string join_path(const std::string& base, const std::string& rel);
// Absolute, with ".." and symbolic links resolved as far as the path exists.
std::string resolve_path(const std::string& path);
// The path without the extension of its last component. The extension starts
// at the last "." that is neither the first nor the last character of the
// component: build/game.nes -> build/game; build/.nes and build/game stay.
std::string strip_extension(const std::string& path);
// The last component of the path ("" for the root).
std::string last_component(const std::string& path);
// The directory part of the path ("." for a bare name, "/" for the root).
std::string parent_path(const std::string& path);
// Creates a directory with any missing parents; throws AsmError on failure.
void make_directories(const std::string& dir);
