/*
 * Converts between what the client sends and what the server works with: URIs to paths and back,
 * character offsets to byte offsets and back, and text to lines. The two column functions walk a
 * line from its start by lead byte, so they share one idea of a character's length in bytes and in
 * units.
 */
#include "lsp/protocol.h"

#include "base/numbers.h"

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Length in bytes of the UTF-8 sequence that starts with `lead` (1 for a
// stray byte, which then counts as one character).
size_t sequence_length(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF7) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Under UTF-16 a four-byte sequence is a surrogate pair and counts 2; shorter ones count 1.
size_t units_of(unsigned char lead, PositionEncoding enc) {
  size_t n = sequence_length(lead);
  if (enc == PositionEncoding::utf8) return n;
  return n == 4 ? 2 : 1;
}

}  // namespace

std::string uri_to_path(std::string_view uri) {
  constexpr std::string_view scheme = "file://";
  if (uri.substr(0, scheme.size()) != scheme) return {};
  uri.remove_prefix(scheme.size());
  // "file://host/path": only the local host is meant.
  size_t slash = uri.find('/');
  if (slash == std::string_view::npos) return {};
  uri.remove_prefix(slash);
  std::string out;
  for (size_t i = 0; i < uri.size(); ++i) {
    // An incomplete or non-hex escape such as "%2" at the end is kept literally. A decoded "%3F"
    // stays in the path, while a bare '?' ends it.
    if (uri[i] == '%' && i + 2 < uri.size() && hex_value(uri[i + 1]) >= 0 &&
        hex_value(uri[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(uri[i + 1]) * 16 + hex_value(uri[i + 2]));
      i += 2;
    } else if (uri[i] == '?' || uri[i] == '#') {
      break;
    } else {
      out += uri[i];
    }
  }
  // A NUL would cut the path short in system calls taking C strings.
  if (out.find('\0') != std::string::npos) return {};
  return out;
}

std::string path_to_uri(std::string_view path) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string out = "file://";
  for (char ch : path) {
    auto c = static_cast<unsigned char>(ch);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      out += ch;
    } else {
      out += '%';
      out += HEX[c >> 4];
      out += HEX[c & 15];
    }
  }
  return out;
}

// An offset inside a surrogate pair moves past the character: for an emoji at the line start,
// UTF-16 offset 1 gives byte 4.
size_t byte_column(std::string_view line, size_t character, PositionEncoding enc) {
  size_t at = 0, units = 0;
  while (at < line.size() && units < character) {
    auto lead = static_cast<unsigned char>(line[at]);
    units += units_of(lead, enc);
    at += sequence_length(lead);
  }
  return std::min(at, line.size());
}

size_t character_column(std::string_view line, size_t byte, PositionEncoding enc) {
  size_t at = 0, units = 0;
  byte = std::min(byte, line.size());
  while (at < byte) {
    auto lead = static_cast<unsigned char>(line[at]);
    units += units_of(lead, enc);
    at += sequence_length(lead);
  }
  return units;
}

// The views point into text, which must outlive them. Empty text still gives one empty line.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  lines.push_back(text.substr(start));
  return lines;
}

std::string hex_and_decimal(long long value) {
  return "$" + hex4(value) + " (" + std::to_string(value) + ")";
}
