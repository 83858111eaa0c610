#include "asm/text/text_scan.h"

#include "base/unicode_text.h"

std::string strip_comment(std::string_view line) { return std::string(strip_comment_view(line)); }

std::string_view strip_comment_view(std::string_view line) {
  // Most lines hold no quote: the comment, if any, starts at the first ';'.
  const char* first_special = nullptr;
  for (const char& c : line) {
    if (c == ';' || c == '"' || c == '\'') {
      first_special = &c;
      break;
    }
  }
  if (first_special == nullptr) return trim_view(line);
  if (*first_special == ';')
    return trim_view(line.substr(0, static_cast<size_t>(first_special - line.data())));
  char quote = 0;
  bool escaped = false;
  size_t end = line.size();
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quote) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      end = i;
      break;
    }
  }
  return trim_view(line.substr(0, end));
}

std::vector<std::string> split_args(std::string_view s) {
  std::vector<std::string_view> views;
  split_args_view(s, views);
  return std::vector<std::string>(views.begin(), views.end());
}

void split_args_view(std::string_view s, std::vector<std::string_view>& out) {
  out.clear();
  char quote = 0;
  bool escaped = false;
  long depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (quote) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == quote) quote = 0;
      continue;
    }
    switch (c) {
      case '"':
      case '\'':
        quote = c;
        break;
      case '(':
      case '[':
      case '{':
        ++depth;
        break;
      case ')':
      case ']':
      case '}':
        --depth;
        break;
      case ',':
        if (depth == 0) {
          out.emplace_back(trim_view(s.substr(start, i - start)));
          start = i + 1;
        }
        break;
      default:
        break;
    }
  }
  std::string_view last = trim_view(s.substr(start));
  if (!last.empty() || (!trim_view(s).empty() && trim_view(s).back() == ',')) {
    out.emplace_back(last);
  }
}

std::pair<std::string, std::string> split_op(std::string_view clean) {
  auto [op, rest] = split_op_view(clean);
  return {std::string(op), std::string(rest)};
}

std::pair<std::string_view, std::string_view> split_op_view(std::string_view clean) {
  std::string_view t = trim_view(clean);
  size_t i = 0;
  while (i < t.size()) {
    auto c = static_cast<unsigned char>(t[i]);
    if (c < 0x80) {
      if (is_ascii_space(c)) break;
      ++i;
      continue;
    }
    size_t n;
    if (is_space_cp(decode_at(t, i, n))) break;
    i += n;
  }
  return {t.substr(0, i), trim_left_view(t.substr(i))};
}

bool is_identifier(std::string_view s) { return !s.empty() && identifier_length(s) == s.size(); }
