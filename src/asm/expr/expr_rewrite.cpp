// The assembler's own number forms, rewritten textually into the grammar's.
// Each rewrite runs over the whole text, quoted characters included, in a
// fixed order, so "$10+20h" first becomes "$10+0x20" and then "0x10+0x20".
#include <string>

#include "asm/expr/expr.h"
#include "asm/text/text_scan.h"
#include "base/unicode_text.h"

namespace {

// A letter, digit or underscore of any script starts at byte i.
bool word_char_at(std::string_view s, size_t i) {
  size_t len = 0;
  return is_word_cp(decode_at(s, i, len));
}

// 0FFh -> 0x0FF: the longest run of hex digits before a lower-case h that
// does not continue into a word.
void rewrite_trailing_h(std::string_view s, std::string& out) {
  out.clear();
  out.reserve(s.size() + 8);
  size_t run = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == 'h' && run > 0 && (i + 1 == s.size() || !word_char_at(s, i + 1))) {
      out.insert(out.size() - run, "0x");
      run = 0;
      continue;
    }
    out.push_back(c);
    run = is_hex_digit(c) ? run + 1 : 0;
  }
}

// $FF -> 0xFF and %101 -> 0b101: the sigil only when a digit of its base
// follows. In place: most texts have no sigil and are left untouched.
void rewrite_sigil(std::string& s, char sigil, const char* prefix, bool (*is_digit)(char)) {
  if (s.find(sigil) == std::string::npos) return;
  std::string out;
  out.reserve(s.size() + 8);
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == sigil && i + 1 < s.size() && is_digit(s[i + 1]))
      out += prefix;
    else
      out.push_back(s[i]);
  }
  s = std::move(out);
}

bool is_binary_digit(char c) { return c == '0' || c == '1'; }

}  // namespace

std::string preprocess_expr(std::string_view expr) {
  std::string s;
  preprocess_expr(expr, s);
  return s;
}

void preprocess_expr(std::string_view expr, std::string& s) {
  rewrite_trailing_h(trim_view(expr), s);
  rewrite_sigil(s, '$', "0x", is_hex_digit);
  rewrite_sigil(s, '%', "0b", is_binary_digit);
  // A leading "*" is the location counter; anywhere else it multiplies.
  if (!s.empty() && s[0] == '*') s.replace(0, 1, "PC");
}
