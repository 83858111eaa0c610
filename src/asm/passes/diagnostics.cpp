/*
 * Turns an assembly error into the text shown to the user: a head with file and line number, the
 * source lines around the failure and, where the message is recognised, a hint. format_diagnostic
 * builds the whole text and calls diagnostic_hint, which chooses its advice by searching the
 * message for fixed phrases, so rewording an error elsewhere can lose its hint. Suggestions for a
 * misspelt word come from the assembler's current names or from the mnemonic and directive tables.
 */
#include <algorithm>
#include <cctype>
#include <set>

#include "asm/assembler.h"
#include "base/close_matches.h"
#include "asm/text/directive_table.h"
#include "asm/text/text_scan.h"
#include "base/unicode_text.h"

namespace {

constexpr size_t MAX_SUGGESTIONS = 5;

std::string join(const std::vector<std::string>& items, std::string_view sep) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += sep;
    out += items[i];
  }
  return out;
}

// "{mark} {n:>5} | {text}"
std::string context_row(bool failing, Int n, const std::string& text) {
  std::string num = std::to_string(n);
  std::string row = failing ? ">" : " ";
  row += ' ';
  // Numbers are right-aligned in five columns; one of six digits or more is printed whole and
  // pushes the bar to the right.
  if (num.size() < 5) row.append(5 - num.size(), ' ');
  row += num;
  row += " | ";
  row += text;
  return row;
}

// The first identifier directly after some "undefined symbol: ", or empty.
std::string missing_symbol(std::string_view msg) {
  constexpr std::string_view key = "undefined symbol: ";
  // An occurrence with no identifier after it is passed over, and the search resumes one character
  // on, so a later one can still supply the name.
  for (size_t at = msg.find(key); at != std::string_view::npos; at = msg.find(key, at + 1)) {
    size_t n = identifier_length(msg.substr(at + key.size()));
    if (n) return std::string(msg.substr(at + key.size(), n));
  }
  return {};
}

// When `missing` is what the trailing-"h" number form made of a name in the
// line ("pitch" reads as "pit" and 0xc), the name as written; otherwise empty.
std::string name_read_as_number(const std::string& missing, std::string_view line_text) {
  size_t at = missing.rfind("0x");
  if (at == std::string::npos || at == 0 || at + 2 == missing.size()) return {};
  const char before = missing[at - 1];
  // A hexadecimal digit here would have belonged to the digits before the "h", so the split could
  // not have fallen at this point.
  if (std::isxdigit(static_cast<unsigned char>(before))) return {};
  for (size_t i = at + 2; i < missing.size(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(missing[i]))) return {};
  // For "pit0xc", `at` is 3, and joining "pit", "c" and "h" gives back "pitch".
  std::string written = missing.substr(0, at) + missing.substr(at + 2) + "h";
  size_t found = line_text.find(written);
  while (found != std::string::npos) {
    const size_t end = found + written.size();
    // Both neighbours are tested so that a match inside a longer name does not count: "pitch" in
    // "pitches" is followed by "es" and the search goes on.
    const bool starts_word = found == 0 || identifier_length(line_text.substr(found - 1)) == 0;
    const bool ends_word = end == line_text.size() || identifier_length(line_text.substr(end)) == 0;
    if (starts_word && ends_word) return written;
    found = line_text.find(written, found + 1);
  }
  return {};
}

// The first white-space separated word of the text.
std::string_view first_word(std::string_view s) {
  size_t i = 0, len = 1;
  while (i < s.size() && is_space_cp(decode_at(s, i, len))) i += len;
  size_t start = i;
  while (i < s.size() && !is_space_cp(decode_at(s, i, len))) i += len;
  return s.substr(start, i - start);
}

std::string_view after_colon(std::string_view msg) {
  size_t colon = msg.find(':');
  return colon == std::string_view::npos ? std::string_view{} : msg.substr(colon + 1);
}

}  // namespace

// The phrases are tried in order and the first one that yields a hint decides. An empty result
// means there is no advice, and the caller then adds nothing.
std::string Assembler::diagnostic_hint(const std::string& msg, const SourceLine& line) {
  std::string_view m = msg;
  std::string missing = missing_symbol(m);
  if (!missing.empty()) {
    std::vector<std::string> candidates;
    // The same id can turn up in more than one of these three sources; the set keeps a name from
    // being offered twice.
    std::set<int> ids;
    for (int id : symbols.ids()) ids.insert(id);
    for (int id : constants.ids()) ids.insert(id);
    for (const auto& entry : symbol_defs) ids.insert(entry.first);
    candidates.reserve(ids.size());
    for (int id : ids) candidates.emplace_back(names->name(id));
    auto found = close_matches(missing, candidates, MAX_SUGGESTIONS, 11, 20);
    std::string hint = "Hint: symbol \"" + missing + "\" is not defined.\n";
    if (!found.empty()) hint += "Did you mean: " + join(found, ", ") + " ?\n";
    hint += "Check spelling, include order, or add the missing label/DEFINE.";
    const std::string written = name_read_as_number(missing, line.text.view());
    if (!written.empty())
      hint += "\nNote: a name ending in hexadecimal digits and \"h\" reads as a number, so \"" +
              written + "\" became \"" + missing + "\"; choose another name, such as \"" +
              written + "_\".";
    return hint;
  }
  if (m.find("unknown instruction") != std::string_view::npos) {
    std::string word = to_upper(first_word(after_colon(m)));
    std::vector<std::string> candidates;
    for (const OpcodeRow& row : OPCODES)
      if (row.mnemonic) candidates.emplace_back(row.mnemonic);
    auto found = close_matches(word, candidates, MAX_SUGGESTIONS, 9, 20);
    std::string hint = "Hint: unknown CPU mnemonic.";
    if (!found.empty()) return hint + " Did you mean: " + join(found, ", ") + " ?";
    return hint + " Check for a missing label colon or unsupported pseudo instruction.";
  }
  if (m.find("unknown directive") != std::string_view::npos) {
    // Dots at both ends and letter case are dropped before matching, so ".BYT" is compared as
    // "byt".
    std::string_view rest = trim_view(after_colon(m));
    while (!rest.empty() && rest.front() == '.') rest.remove_prefix(1);
    while (!rest.empty() && rest.back() == '.') rest.remove_suffix(1);
    std::string word = to_lower(rest);
    std::vector<std::string> candidates(DIRECTIVE_NAMES.begin(), DIRECTIVE_NAMES.end());
    auto found = close_matches(word, candidates, MAX_SUGGESTIONS, 9, 20);
    std::string hint = "Hint: unknown assembler directive.";
    if (!found.empty()) return hint + " Similar directives: " + join(found, ", ");
    return hint + " Check spelling such as .byte, .word, .include, .segment.";
  }
  if (m.find("branch target out of range") != std::string_view::npos) {
    return "Hint: 6502 relative branches can only reach about -128..+127 bytes. Use JMP, move "
           "code closer, or invert the branch condition.";
  }
  if (m.find("does not support addressing mode") != std::string_view::npos) {
    return "Hint: that mnemonic/addressing mode combination is illegal on NMOS 6502. Check # "
           "immediate, ,X/,Y suffixes, and parentheses.";
  }
  return {};
}

std::string Assembler::format_diagnostic(const SourceLine& line, const std::string& msg) {
  // Built before the try block because the handler returns it when reading the file or adding the
  // excerpt throws.
  std::string head = line.file + ":" + std::to_string(line.line_no) + ": " + msg;
  try {
    std::string out = head;
    // Read again with the loader's own splitting so the numbers agree.
    if (auto lines = read_text_lines(line.file)) {
      out += "\n";
      Int count = static_cast<Int>(lines->size());
      Int first = std::max<Int>(1, line.line_no - 2);
      Int last = std::min<Int>(count, line.line_no + 2);
      for (Int n = first; n <= last; ++n)
        out += "\n" + context_row(n == line.line_no, n, (*lines)[static_cast<size_t>(n - 1)]);
    } else {
      // With no file content to quote, the text held in the line itself stands in for the excerpt.
      out += "\n    " + line.text;
    }
    std::string hint = diagnostic_hint(msg, line);
    if (!hint.empty()) out += "\n\n" + hint;
    return out;
  } catch (...) {
    // The diagnostic must reach the user even when memory runs short.
    return head;
  }
}
