/*
 * Explains words of the assembly language to the editor, drawing on the command line's help topics
 * and the opcode table so that no second set of descriptions is needed. Instructions are laid out
 * from their opcode row, while directives and pseudo-instructions get the help line that names
 * them. A word outside the language yields nothing, so a caller can try one lookup after another;
 * a known word without a help line gets a pointer to the help command. The directive index is
 * built once and kept, whereas pseudo-instruction lines are searched on each call. Path checks
 * tell installed files and SDK modules apart from the rest.
 */
#include "lsp/language_facts.h"

#include <filesystem>
#include <map>

#include "asm/passes/opcodes.h"
#include "asm/passes/pseudo.h"
#include "asm/text/directive_table.h"
#include "asm/text/text_stage_scan.h"
#include "cli/discovery.h"
#include "cli/help_topics.h"
#include "cli/install_dir.h"

namespace fs = std::filesystem;

namespace {

// An unknown topic gives an empty text, which for_each_line passes over, so lookups end in their
// fallback message.
std::string_view topic(std::string_view name) {
  for (const HelpTopic& t : HELP_TOPICS)
    if (t.name == name) return t.text;
  return {};
}

// Blank lines are passed on as empty views, but a newline at the very end adds no extra line.
template <class F>
void for_each_line(std::string_view text, F f) {
  size_t at = 0;
  while (at < text.size()) {
    size_t eol = text.find('\n', at);
    if (eol == std::string_view::npos) eol = text.size();
    f(text.substr(at, eol - at));
    at = eol + 1;
  }
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

// Directive keyword (bare, lower case) to the help line that names it.
const std::map<std::string, std::string>& directive_lines() {
  // Built on first use; the stored strings are copies of the help lines.
  static const std::map<std::string, std::string> lines = [] {
    std::map<std::string, std::string> m;
    for_each_line(topic("directives"), [&](std::string_view line) {
      std::string_view t = trim_spaces(line);
      for (size_t i = 0; i < t.size();) {
        size_t start = i;
        if (t[i] == '.') ++i;
        size_t n = identifier_length(t.substr(i));
        if (n == 0) {
          i = start + 1;
          continue;
        }
        std::string word = lower(t.substr(i, n));
        bool dotted = i > start;
        bool shouting = t.substr(i, n) == std::string_view(word) ? false : true;
        // A word counts if it has a dot or an upper-case letter, so plain lower-case prose isn't
        // taken for a directive. emplace keeps the first line that names it.
        if ((dotted || shouting) && is_directive(word)) m.emplace(word, std::string(t));
        i += n;
      }
    });
    return m;
  }();
  return lines;
}

// "zpg" and the others as an operand written in that mode.
std::string_view operand_example(Mode m) {
  switch (m) {
    case Mode::imp: return "";
    case Mode::acc: return "A";
    case Mode::imm: return "#$nn";
    case Mode::zpg: return "$nn";
    case Mode::zpx: return "$nn,X";
    case Mode::zpy: return "$nn,Y";
    case Mode::abs: return "$nnnn";
    case Mode::abx: return "$nnnn,X";
    case Mode::aby: return "$nnnn,Y";
    case Mode::ind: return "($nnnn)";
    case Mode::izx: return "($nn,X)";
    case Mode::izy: return "($nn),Y";
    case Mode::rel: return "label";
  }
  return "";
}

// Writes the low eight bits: 169 splits into 10 and 9 and gives $A9.
std::string hex2(int v) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  return {'$', HEX[(v >> 4) & 15], HEX[v & 15]};
}

}  // namespace

std::optional<std::string> mnemonic_summary(std::string_view upper) {
  const OpcodeRow* row = find_opcode(upper);
  if (!row) return std::nullopt;
  std::string out = "**" + std::string(row->mnemonic) + "** (6502 instruction)\n\n```\n";
  for (int i = 0; i < MODE_COUNT; ++i) {
    auto m = static_cast<Mode>(i);
    if (!row->has(m)) continue;
    std::string example = std::string(row->mnemonic);
    if (!operand_example(m).empty()) example += " " + std::string(operand_example(m));
    // Pads to 14 characters to line up the codes; taking the maximum keeps resize from cutting a
    // longer example.
    example.resize(std::max<size_t>(example.size(), 14), ' ');
    out += std::string(mode_name(m)) + "  " + example + "  " + hex2(row->code(m)) + "  " +
           std::to_string(mode_size(m)) + (mode_size(m) == 1 ? " byte\n" : " bytes\n");
  }
  out += "```";
  return out;
}

std::optional<std::string> directive_summary(std::string_view word) {
  if (!word.empty() && word[0] == '.') word.remove_prefix(1);
  std::string key = lower(word);
  if (!is_directive(key)) return std::nullopt;
  auto it = directive_lines().find(key);
  if (it == directive_lines().end()) return "assembler directive (see `zavo6502 help directives`)";
  return it->second;
}

std::optional<std::string> pseudo_summary(std::string_view upper) {
  if (!is_pseudo_name(upper)) return std::nullopt;
  std::optional<std::string> found;
  for_each_line(topic("pseudo"), [&](std::string_view line) {
    std::string_view t = trim_spaces(line);
    // The character after the name must not continue an identifier, or a short name would match
    // the line of a longer one.
    if (!found && t.starts_with(upper) &&
        (t.size() == upper.size() || !is_ident_char(t[upper.size()])))
      found = std::string(t);
  });
  if (!found) return "pseudo-instruction (see `zavo6502 help pseudo`)";
  return found;
}

// Lists names in the order of the help topic, so one that starts no help line is not offered.
std::vector<std::string> pseudo_names() {
  std::vector<std::string> names;
  for_each_line(topic("pseudo"), [&](std::string_view line) {
    std::string_view t = trim_spaces(line);
    size_t n = identifier_length(t);
    std::string word(t.substr(0, n));
    if (n && is_pseudo_name(word)) names.push_back(word);
  });
  return names;
}

bool is_installed_file(const std::string& path) {
  std::string dir = script_dir();
  // The closing slash keeps a neighbouring directory with the same beginning from matching.
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return path.starts_with(dir);
}

std::optional<std::string> sdk_module_lines(const std::string& path) {
  std::error_code ec;
  // The prefix test compares plain text, so the SDK directory is resolved first to match paths
  // that are already canonical.
  fs::path sdk = fs::weakly_canonical(sdk_dir(), ec);
  if (ec) return std::nullopt;
  std::string prefix = sdk.string() + "/";
  if (!path.starts_with(prefix)) return std::nullopt;
  std::string out = "SDK MODULE: " + sdk_module_key(path);
  std::string description = describe_sdk_module(path);
  if (!description.empty()) out += "\n  description: " + description;
  return out;
}
