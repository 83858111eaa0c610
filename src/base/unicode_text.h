#pragma once
// Unicode-aware text helpers over UTF-8 strings. Character classes and case
// mapping come from utf8proc; ASCII takes a fast path everywhere.
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/returned_memory.h"

// White space as Unicode counts it: category Zs or bidirectional class WS, B, S
// (tab, LF, VT, FF, CR, FS..US, NEL, NBSP, U+2028 and so on).
bool is_space_cp(char32_t cp);
// The same for a byte below 0x80.
inline bool is_ascii_space(unsigned char c) {
  // One bit per byte up to the space: a compare and a bit test.
  constexpr std::uint64_t SPACES = (1ull << ' ') | (0x1Full << 0x09) | (0xFull << 0x1C);
  return c <= ' ' && ((SPACES >> c) & 1) != 0;
}
// A word character: a letter or digit of any script, or the underscore.
bool is_word_cp(char32_t cp);

// Decodes the code point at byte offset i of valid UTF-8 text, returning it and
// setting `len` to its length in bytes. Invalid bytes decode as themselves, one
// byte long.
char32_t decode_at(std::string_view s, size_t i, size_t& len);
// Decodes the code point that ends just before byte offset i.
char32_t decode_before(std::string_view s, size_t i, size_t& len);

// The trims: most texts start and end with a plain ASCII character and are
// returned at once; the rest take the Unicode-aware scan.
namespace text_detail {
std::string_view trim_left_scan(std::string_view s);
std::string_view trim_right_scan(std::string_view s);
// An ASCII byte that is not white space: a trim stops at it.
inline bool stops_trim(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 0x80 && !is_ascii_space(u);
}
}  // namespace text_detail
// How many spaces and tabs s starts with: lines are indented with them.
inline size_t leading_blanks(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return i;
}

// Past the spaces and tabs, only another blank or a byte beyond ASCII takes
// the scan.
inline std::string_view trim_left_view(std::string_view s) {
  const size_t i = leading_blanks(s);
  if (i < s.size() && !text_detail::stops_trim(s[i])) return text_detail::trim_left_scan(s.substr(i));
  return s.substr(i);
}
inline std::string_view trim_right_view(std::string_view s) {
  size_t end = s.size();
  while (end > 0 && (s[end - 1] == ' ' || s[end - 1] == '\t')) --end;
  if (end > 0 && !text_detail::stops_trim(s[end - 1]))
    return text_detail::trim_right_scan(s.substr(0, end));
  return s.substr(0, end);
}
inline std::string_view trim_view(std::string_view s) { return trim_right_view(trim_left_view(s)); }
inline std::string trim(std::string_view s) { return std::string(trim_view(s)); }

// Unicode upper/lower case mapping, code point by code point.
std::string to_upper(std::string_view s);
std::string to_lower(std::string_view s);
// ASCII-only case mapping for keywords.
std::string ascii_lower(std::string_view s);
std::string ascii_upper(std::string_view s);

// True when the bytes are strict UTF-8 (no overlong forms, no surrogates).
bool is_valid_utf8(std::string_view bytes);

// Splits text into lines at LF, CR LF, CR, VT, FF, FS, GS, RS, NEL, U+2028 and
// U+2029. A line end at the very end opens no further line; empty text gives
// no lines. The text must be valid UTF-8.
std::vector<std::string> split_text_lines(std::string_view text);

// The same split, handing each line to `f` as a view into `text`.
template <class F>
void for_each_text_line(std::string_view text, F&& f) {
  size_t start = 0, i = 0;
  const size_t n = text.size();
  const char* p = text.data();
  while (i < n) {
    // Eight printable ASCII bytes at a time: no byte with the high bit set
    // and none below 0x20 (for bytes below 0x80, x - 0x20 borrows into the
    // high bit exactly when x < 0x20).
    // The lowest flagged byte is exact (a borrow only runs upward), so the
    // scan jumps straight to the first byte that needs a look.
    while (i + 8 <= n) {
      std::uint64_t w;
      std::memcpy(&w, p + i, 8);
      constexpr std::uint64_t high = 0x8080808080808080ull;
      const std::uint64_t special = (w & high) | ((w - 0x2020202020202020ull) & ~w & high);
      if (special) {
        if constexpr (std::endian::native == std::endian::little)
          i += static_cast<size_t>(std::countr_zero(special)) / 8;
        break;
      }
      i += 8;
    }
    if (i >= n) break;
    auto c = static_cast<unsigned char>(p[i]);
    // Every line end begins with a byte below 0x20 or with 0xC2 / 0xE2.
    if (c >= 0x20 && c != 0xC2 && c != 0xE2) {
      ++i;
      continue;
    }
    size_t boundary = 0;  // length of the line end found at i
    if (c == '\n' || c == 0x0B || c == 0x0C || c == 0x1C || c == 0x1D || c == 0x1E) {
      boundary = 1;
    } else if (c == '\r') {
      boundary = (i + 1 < n && p[i + 1] == '\n') ? 2 : 1;
    } else if (c == 0xC2 && i + 1 < n && static_cast<unsigned char>(p[i + 1]) == 0x85) {
      boundary = 2;  // NEL
    } else if (c == 0xE2 && i + 2 < n && static_cast<unsigned char>(p[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(p[i + 2]) == 0xA8 ||
                static_cast<unsigned char>(p[i + 2]) == 0xA9)) {
      boundary = 3;  // LINE SEPARATOR, PARAGRAPH SEPARATOR
    }
    if (boundary) {
      f(text.substr(start, i - start));
      i += boundary;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < n) f(text.substr(start));
}

// Reads a whole file that must be strict UTF-8 text. On failure returns
// nullopt and puts a readable reason into `error`.
std::optional<std::string> read_text_file(const std::string& path, std::string* error = nullptr);
// The same, into memory that goes back to the system when the text is freed:
// for a program's source files, which are dropped once it is analysed.
std::optional<ReturnedText> read_source_text(const std::string& path, std::string* error = nullptr);

// Reads a whole file as strict UTF-8 and splits it into lines. On failure
// returns nullopt and puts a readable reason into `error`.
std::optional<std::vector<std::string>> read_text_lines(const std::string& path,
                                                        std::string* error = nullptr);
// Reads a whole file's bytes. On failure returns nullopt and sets `error`.
std::optional<std::string> read_file_bytes(const std::string& path, std::string* error = nullptr);
