#pragma once
// What hover and completion say about the words of the language itself:
// mnemonics from the opcode table, directives and pseudo-instructions from
// the help topics, SDK modules as sdk-info describes them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Markdown for a mnemonic (upper case): each addressing mode with an operand
// example, its opcode and size; nothing for another word.
std::optional<std::string> mnemonic_summary(std::string_view upper);
// The help topics' line about a directive (bare or dotted, any case).
std::optional<std::string> directive_summary(std::string_view word);
// The help topics' line about a pseudo-instruction (upper case).
std::optional<std::string> pseudo_summary(std::string_view upper);
// The pseudo-instruction names in the order the help lists them.
std::vector<std::string> pseudo_names();
// "SDK MODULE: nes/ppu.inc" and its description line, as sdk-info prints
// them, for a file below the installation's sdk directory; nothing otherwise.
std::optional<std::string> sdk_module_lines(const std::string& path);
// Whether the path lies in the installation (the SDK and library files).
bool is_installed_file(const std::string& path);
