#pragma once
// Allocation-free scanning shared by the text stages (source loading, macro
// expansion, local labels), which look at every line of the program once.
// ASCII takes a fast path everywhere; other characters go through the
// Unicode classes of unicode_text.h.
#include <string>
#include <string_view>

#include "asm/text/text_scan.h"
#include "base/unicode_text.h"

// Whether the character at byte offset i is white space; `n` gets its length.
inline bool space_at(std::string_view s, size_t i, size_t& n) {
  auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    n = 1;
    return is_ascii_space(c);
  }
  return is_space_cp(decode_at(s, i, n));
}

// Offset of the first character at or after i that is not white space.
inline size_t skip_spaces(std::string_view s, size_t i) {
  size_t n;
  while (i < s.size() && space_at(s, i, n)) i += n;
  return i;
}

// Offset just after the last character before `end` that is not white space.
inline size_t skip_spaces_back(std::string_view s, size_t end) {
  while (end > 0) {
    auto c = static_cast<unsigned char>(s[end - 1]);
    size_t n = 1;
    if (c < 0x80 ? !is_ascii_space(c) : !is_space_cp(decode_before(s, end, n))) break;
    end -= n;
  }
  return end;
}

inline std::string_view trim_spaces(std::string_view s) {
  size_t start = skip_spaces(s, 0);
  return s.substr(start, skip_spaces_back(s, s.size()) - start);
}

// Whether the comment-free text of `raw` may start with `word` (lower case),
// after an optional full stop, in any ASCII letter case: false only when it
// cannot. A line indented with spaces and tabs is judged from its bytes; any
// other blank or a byte beyond ASCII leaves it to the full scan. Lets the text
// stages pass most lines by without looking for a comment.
inline bool may_start_keyword(std::string_view raw, std::string_view word) {
  size_t i = leading_blanks(raw);
  if (i == raw.size()) return false;
  const auto c = static_cast<unsigned char>(raw[i]);
  if (c >= 0x80 || is_ascii_space(c)) return true;
  if (c == '.') ++i;
  if (raw.size() - i < word.size()) return false;
  for (size_t k = 0; k < word.size(); ++k, ++i) {
    const char r = raw[i];
    if (r != word[k] && r != word[k] - 32) return false;
  }
  return true;
}

// The same text as strip_comment, as a view into `line`.
inline std::string_view comment_free_view(std::string_view line) { return strip_comment_view(line); }

// True when the view starts with `word` (lower case) in any ASCII letter case.
bool starts_with_nocase(std::string_view s, std::string_view word);
bool equals_nocase(std::string_view s, std::string_view word);

// True when `ident` (without its full stop) lower-cased is a directive keyword.
bool is_dotted_directive_word(std::string_view ident);

// Upper-cases a word into `out` (Unicode mapping), reusing its buffer.
void upper_into(std::string_view word, std::string& out);

// Leading "name:" labels of an already trimmed text. `name_len` gives the length
// of a label name at the start of a view (0 for none). Calls `on_label` with each
// name and returns what follows the last colon, trimmed.
template <class NameLen, class OnLabel>
std::string_view take_leading_labels(std::string_view s, NameLen name_len, OnLabel on_label) {
  for (;;) {
    size_t n = name_len(s);
    if (n == 0) return s;
    size_t i = skip_spaces(s, n);
    if (i >= s.size() || s[i] != ':') return s;
    on_label(s.substr(0, n));
    s = trim_spaces(s.substr(i + 1));
  }
}

// Finds every dot-name of `text`: a full stop not directly after an ASCII
// letter, digit or underscore, then an identifier that is not followed by a
// word character of any script. Appends the text to `out` with each dot-name
// handed to `replace(out, ident)`, which appends what stands there instead
// (`ident` excludes the full stop). Returns false, leaving `out` untouched,
// when the text holds no dot-name.
template <class Replace>
bool rewrite_dot_names(std::string_view text, std::string& out, Replace replace) {
  size_t copied = 0;
  bool any = false;
  for (size_t p = text.find('.'); p != std::string_view::npos; p = text.find('.', p + 1)) {
    if (p > 0 && is_ident_char(text[p - 1])) continue;
    size_t len = identifier_length(text.substr(p + 1));
    if (len == 0) continue;
    size_t end = p + 1 + len;
    if (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80) {
      size_t n;
      if (is_word_cp(decode_at(text, end, n))) continue;
    }
    if (!any) {
      out.reserve(out.size() + text.size() + 32);
      any = true;
    }
    out.append(text, copied, p - copied);
    replace(out, text.substr(p + 1, len));
    copied = end;
    p = end - 1;
  }
  if (any) out.append(text, copied);
  return any;
}
