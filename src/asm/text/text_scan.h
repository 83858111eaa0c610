#pragma once
// The scanners every line parser rests on.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Drops a ";" comment outside quoted strings and trims the rest.
std::string strip_comment(std::string_view line);
std::string_view strip_comment_view(std::string_view line);
// Splits at commas outside quotes and brackets; each argument trimmed.
std::vector<std::string> split_args(std::string_view s);
// The same as views of `s`, into `out` (cleared first), whose room is reused.
void split_args_view(std::string_view s, std::vector<std::string_view>& out);
// First word (up to the first white space) and the rest, left-trimmed.
std::pair<std::string, std::string> split_op(std::string_view clean);
std::pair<std::string_view, std::string_view> split_op_view(std::string_view clean);

inline bool is_ident_start(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
inline bool is_ident_char(char c) { return is_ident_start(c) || (c >= '0' && c <= '9'); }
inline bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Length of the identifier (an ASCII letter or underscore, then ASCII
// letters, digits and underscores) at the start of s; 0 when there is none.
inline size_t identifier_length(std::string_view s) {
  if (s.empty() || !is_ident_start(s[0])) return 0;
  size_t i = 1;
  while (i < s.size() && is_ident_char(s[i])) ++i;
  return i;
}
// The whole of s is one identifier.
bool is_identifier(std::string_view s);
