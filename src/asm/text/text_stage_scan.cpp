/*
 * Compares words without regard to ASCII letter case and upper-cases them for the text stages.
 * Only the text being tested is folded, so the word it is compared with must already be lower
 * case.
 */
#include "asm/text/text_stage_scan.h"

#include "asm/text/directive_table.h"

namespace {
char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
}  // namespace

bool starts_with_nocase(std::string_view s, std::string_view word) {
  if (s.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (lower_ascii(s[i]) != word[i]) return false;
  return true;
}

bool equals_nocase(std::string_view s, std::string_view word) {
  return s.size() == word.size() && starts_with_nocase(s, word);
}

bool is_dotted_directive_word(std::string_view ident) {
  // Keywords have two to eight letters; anything else cannot be one.
  if (ident.size() < 2 || ident.size() > 8) return false;
  // The length check above keeps the copy within these eight bytes.
  char buf[8];
  for (size_t i = 0; i < ident.size(); ++i) buf[i] = lower_ascii(ident[i]);
  return is_directive(std::string_view(buf, ident.size()));
}

void upper_into(std::string_view word, std::string& out) {
  out.clear();
  for (char c : word) {
    // One byte beyond ASCII discards what was built so far and maps the whole word again.
    if (static_cast<unsigned char>(c) >= 0x80) {
      out = to_upper(word);
      return;
    }
    out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  }
}
