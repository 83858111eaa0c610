#include "asm/text_stage_scan.h"

namespace {

// The characters that stop the scan for a comment outside strings.
struct CommentStops {
  bool stop[256] = {};
  constexpr CommentStops() {
    stop[static_cast<unsigned char>(';')] = true;
    stop[static_cast<unsigned char>('"')] = true;
    stop[static_cast<unsigned char>('\'')] = true;
  }
};
constexpr CommentStops COMMENT_STOPS;

}  // namespace

std::string_view comment_free_view(std::string_view line) {
  const size_t n = line.size();
  size_t i = 0;
  for (;;) {
    while (i < n && !COMMENT_STOPS.stop[static_cast<unsigned char>(line[i])]) ++i;
    if (i >= n || line[i] == ';') break;
    // Inside a string: a backslash makes the next character ordinary; a
    // string left open runs to the end of the line.
    const char quote = line[i];
    for (++i; i < n && line[i] != quote; ++i)
      if (line[i] == '\\') ++i;
    ++i;
  }
  if (i > n) i = n;
  return trim_spaces(line.substr(0, i));
}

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
  // Keywords have two to eight letters; compare only with those of the same
  // length, as this runs for every dot-name of the program.
  if (ident.size() < 2 || ident.size() > 8) return false;
  char buf[8];
  for (size_t i = 0; i < ident.size(); ++i) buf[i] = lower_ascii(ident[i]);
  const std::string_view w(buf, ident.size());
  switch (w.size()) {
    case 2: return w == "db" || w == "dm" || w == "ds" || w == "dw" || w == "if";
    case 3: return w == "end" || w == "equ" || w == "org" || w == "res";
    case 4: return w == "byte" || w == "else" || w == "endm" || w == "text" || w == "word";
    case 5: return w == "align" || w == "ascii" || w == "endif" || w == "macro";
    case 6: return w == "assert" || w == "define" || w == "incbin";
    case 7:
      return w == "include" || w == "ineschr" || w == "inesmap" || w == "inesmir" ||
             w == "segment";
    default: return w == "endmacro";
  }
}

void upper_into(std::string_view word, std::string& out) {
  out.clear();
  for (char c : word) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      out = to_upper(word);
      return;
    }
    out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  }
}
