#pragma once
// Read-only discovery over the installation directory: templates, SDK modules,
// example directories, and the small text scans the discovery commands show.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Subdirectory names of the templates directory, in code-point order.
std::vector<std::string> discover_templates();
// Every regular *.inc file below SCRIPT_DIR/sdk, sorted component by component.
std::vector<std::filesystem::path> discover_sdk_modules();
// Directories directly in SCRIPT_DIR named examples* or galaxy114/galaxy115.
std::vector<std::filesystem::path> discover_examples();
// Regular files below `dir`, relative to it, sorted component by component.
std::vector<std::filesystem::path> list_files_below(const std::filesystem::path& dir);

// The module's path relative to sdk/, with "/" separators ("nes/game.inc").
std::string sdk_module_key(const std::filesystem::path& path);
std::string describe_sdk_module(const std::filesystem::path& path);
std::string read_template_summary(std::string_view name);

// A file's text with bytes that are not UTF-8 dropped; nullopt when unreadable
// (with the reason in `error`).
std::optional<std::string> read_text_lenient(const std::filesystem::path& path,
                                             std::string* error = nullptr);
// The same with undecodable bytes removed from a byte string.
std::string drop_invalid_utf8(std::string_view bytes);

// Names from lines `.include "name"`, in file order, repeats kept; an
// unreadable file gives none.
std::vector<std::string> scan_include_deps(const std::filesystem::path& path);
// Names from lines that begin with `keyword` (MACRO, DEFINE) and a name.
std::vector<std::string> scan_keyword_names(std::string_view text, std::string_view keyword);
// The first `output = "value"` anywhere in the text (white space optional).
std::optional<std::string> find_output_value(std::string_view text);
