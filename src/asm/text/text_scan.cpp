#include "asm/text/text_scan.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "base/unicode_text.h"

std::string strip_comment(std::string_view line) { return std::string(strip_comment_view(line)); }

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

// Offset of the first ';', '"' or '\'' at or after i, or the size. Eight bytes
// at a time: a byte equal to c gives a zero byte in w ^ c, and the lowest
// zero byte found by the borrow trick is exact (a borrow only runs upward).
size_t find_comment_stop(std::string_view s, size_t i) {
  const char* p = s.data();
  const size_t n = s.size();
  constexpr std::uint64_t ones = 0x0101010101010101ull, high = 0x8080808080808080ull;
  auto zero_bytes = [](std::uint64_t x) { return (x - ones) & ~x & high; };
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= n; i += 8) {
      std::uint64_t w;
      std::memcpy(&w, p + i, 8);
      const std::uint64_t found = zero_bytes(w ^ (ones * ';')) | zero_bytes(w ^ (ones * '"')) |
                                  zero_bytes(w ^ (ones * '\''));
      if (found) return i + static_cast<size_t>(std::countr_zero(found)) / 8;
    }
  }
  while (i < n && !COMMENT_STOPS.stop[static_cast<unsigned char>(p[i])]) ++i;
  return i;
}

}  // namespace

std::string_view strip_comment_view(std::string_view line) {
  const size_t n = line.size();
  size_t i = find_comment_stop(line, 0);
  while (i < n && line[i] != ';') {
    // Inside a string: a backslash makes the next character ordinary; a
    // string left open runs to the end of the line.
    const char quote = line[i];
    for (++i; i < n && line[i] != quote; ++i)
      if (line[i] == '\\') ++i;
    if (++i >= n) break;
    i = find_comment_stop(line, i);
  }
  return trim_view(line.substr(0, std::min(i, n)));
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
