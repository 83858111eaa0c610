#pragma once
// Small formatting helpers shared by the text output files.
#include <string>
#include <string_view>

// Appends s, then spaces up to `width` characters (code points); a longer
// text is appended whole.
inline void append_padded(std::string& out, std::string_view s, size_t width) {
  out += s;
  size_t chars = 0;
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++chars;
  if (chars < width) out.append(width - chars, ' ');
}

// The last component of a path text.
inline std::string_view base_name(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}
