/*
 * Classifies, decodes, trims and case-maps UTF-8 text with utf8proc, and loads files as bytes,
 * checked text or lines. Decoding rests on decode_at: decode_before finds a start byte and hands
 * over to it, and the trims and map_case step by the length it reports. The readers share
 * read_file_into, which fills whichever buffer type it is given; those that promise text then run
 * is_valid_utf8 before returning, which meets the precondition of the line splitter.
 */
#include "base/unicode_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utf8proc.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

bool is_space_cp(char32_t cp) {
  if (cp < 0x80) return is_ascii_space(static_cast<unsigned char>(cp));
  const utf8proc_property_t* p = utf8proc_get_property(static_cast<utf8proc_int32_t>(cp));
  return p->category == UTF8PROC_CATEGORY_ZS || p->bidi_class == UTF8PROC_BIDI_CLASS_WS ||
         p->bidi_class == UTF8PROC_BIDI_CLASS_B || p->bidi_class == UTF8PROC_BIDI_CLASS_S;
}

// Combining marks (categories Mn and Mc) are not in the list, so a separate accent such as U+0301
// is not a word character even after a letter.
bool is_word_cp(char32_t cp) {
  if (cp < 0x80) {
    return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9') ||
           cp == '_';
  }
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(cp))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO:
      return true;
    default:
      return false;
  }
}

// i must be below s.size(), because s[i] is read before any check. The length is at least 1 even
// on failure, so scanning loops move on. Bytes C3 A9 give U+00E9 with len 2; a byte from 0x80 up
// with len 1 means the sequence was invalid.
char32_t decode_at(std::string_view s, size_t i, size_t& len) {
  auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    len = 1;
    return c;
  }
  utf8proc_int32_t cp = 0;
  utf8proc_ssize_t n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data() + i),
                                        static_cast<utf8proc_ssize_t>(s.size() - i), &cp);
  if (n <= 0) {
    len = 1;
    return c;
  }
  len = static_cast<size_t>(n);
  return static_cast<char32_t>(cp);
}

// i must be at least 1. Steps back over continuation bytes (10xxxxxx), looking at four bytes at
// most, the longest UTF-8 sequence.
char32_t decode_before(std::string_view s, size_t i, size_t& len) {
  size_t start = i - 1;
  while (start > 0 && i - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80)
    --start;
  size_t n = 0;
  char32_t cp = decode_at(s, start, n);
  // The sequence must end exactly at i. For 'a' followed by a stray 0x80 and i = 2, the walk stops
  // at 'a', whose length 1 ends at offset 1, so the stray byte is returned by itself.
  if (start + n != i) {
    len = 1;
    return static_cast<unsigned char>(s[i - 1]);
  }
  len = n;
  return cp;
}

std::string_view text_detail::trim_left_scan(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      if (!is_ascii_space(c)) break;
      ++i;
      continue;
    }
    size_t n;
    if (!is_space_cp(decode_at(s, i, n))) break;
    i += n;
  }
  return s.substr(i);
}

// Mirror of the left scan. The loop condition keeps end above zero, as decode_before needs; text
// that is all white space comes back empty.
std::string_view text_detail::trim_right_scan(std::string_view s) {
  size_t end = s.size();
  while (end > 0) {
    auto c = static_cast<unsigned char>(s[end - 1]);
    if (c < 0x80) {
      if (!is_ascii_space(c)) break;
      --end;
      continue;
    }
    size_t n;
    if (!is_space_cp(decode_before(s, end, n))) break;
    end -= n;
  }
  return s.substr(0, end);
}


namespace {

void append_utf8(std::string& out, utf8proc_int32_t cp) {
  utf8proc_uint8_t buf[4];
  utf8proc_ssize_t n = utf8proc_encode_char(cp, buf);
  out.append(reinterpret_cast<char*>(buf), static_cast<size_t>(n));
}

template <class F>
std::string map_case(std::string_view s, F f, char (*ascii)(char)) {
  std::string out;
  // Words are nearly always ASCII: one pass over the bytes.
  size_t k = 0;
  while (k < s.size() && static_cast<unsigned char>(s[k]) < 0x80) ++k;
  if (k == s.size()) {
    out.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) out[i] = ascii(s[i]);
    return out;
  }
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += ascii(static_cast<char>(c));
      ++i;
      continue;
    }
    size_t n;
    char32_t cp = decode_at(s, i, n);
    // ASCII was handled above, so length 1 here means an invalid byte. It is copied unchanged;
    // encoding it as a code point would turn 0xFF into the two bytes C3 BF.
    if (n == 1) {
      out += static_cast<char>(c);
    } else {
      append_utf8(out, f(static_cast<utf8proc_int32_t>(cp)));
    }
    i += n;
  }
  return out;
}

char upper_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

}  // namespace

std::string to_upper(std::string_view s) { return map_case(s, utf8proc_toupper, upper_ascii); }
std::string to_lower(std::string_view s) { return map_case(s, utf8proc_tolower, lower_ascii); }

// Bytes from 0x80 up pass through unchanged, so multi-byte sequences stay intact and the length is
// kept.
std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lower_ascii(c);
  return out;
}

std::string ascii_upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upper_ascii(c);
  return out;
}

bool is_valid_utf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(bytes.data());
  size_t i = 0, n = bytes.size();
  while (i < n) {
    // ASCII eight bytes at a time.
    while (i + 8 <= n) {
      std::uint64_t w;
      std::memcpy(&w, p + i, 8);
      // A set high bit in one of the eight bytes ends the fast loop. The code below then moves
      // past one character, and the outer loop tries eight bytes again.
      if (w & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= n) break;
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    utf8proc_int32_t cp;
    utf8proc_ssize_t k = utf8proc_iterate(p + i, static_cast<utf8proc_ssize_t>(n - i), &cp);
    // The length passed in stops at the end of the text, so a sequence cut off there is rejected
    // too.
    if (k <= 0 || !utf8proc_codepoint_valid(cp)) return false;
    i += static_cast<size_t>(k);
  }
  return true;
}

std::vector<std::string> split_text_lines(std::string_view text) {
  std::vector<std::string> lines;
  // LF ends nearly every line; the other boundaries only add a few.
  lines.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  for_each_text_line(text, [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

namespace {

// Reads a whole regular file into data (a std::string or a ReturnedText).
template <class Buffer>
bool read_file_into(const std::string& path, Buffer& data, std::string* error) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    if (error) *error = std::string("cannot read ") + path + ": " + std::strerror(errno);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    if (error) *error = "cannot read " + path + ": is a directory";
    return false;
  }
  // Refused before opening, since opening a pipe for reading can block until a writer appears.
  if (!S_ISREG(st.st_mode)) {
    if (error) *error = "cannot read " + path + ": not a regular file";
    return false;
  }
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = std::string("cannot read ") + path + ": " + std::strerror(errno);
    return false;
  }
  // Read straight into the result; the size from stat is only a first guess.
  data.resize(static_cast<size_t>(st.st_size) + 1);
  // Bytes before used are file content. The extra byte in the first size lets an unchanged file
  // finish without growing: for 100 bytes the buffer is 101, one read returns 100 and the next
  // returns 0.
  size_t used = 0;
  for (;;) {
    // A read into a full buffer would ask for zero bytes and return 0, which looks like the end of
    // the file. A file reported as empty starts with 1 byte of room and grows to 4098.
    if (used == data.size()) data.resize(data.size() * 2 + 4096);
    ssize_t n = ::read(fd, data.data() + used, data.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved first, because close may overwrite errno.
      int e = errno;
      ::close(fd);
      if (error) *error = std::string("cannot read ") + path + ": " + std::strerror(e);
      return false;
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  ::close(fd);
  data.resize(used);
  return true;
}

}  // namespace

std::optional<std::string> read_file_bytes(const std::string& path, std::string* error) {
  std::string data;
  if (!read_file_into(path, data, error)) return std::nullopt;
  return data;
}

// The bytes are returned as read: line ends and a byte order mark stay in place.
std::optional<std::string> read_text_file(const std::string& path, std::string* error) {
  auto bytes = read_file_bytes(path, error);
  if (!bytes) return std::nullopt;
  if (!is_valid_utf8(*bytes)) {
    if (error) *error = "cannot read " + path + ": not valid UTF-8 text";
    return std::nullopt;
  }
  return bytes;
}

std::optional<ReturnedText> read_source_text(const std::string& path, std::string* error) {
  ReturnedText text;
  if (!read_file_into(path, text, error)) return std::nullopt;
  if (!is_valid_utf8(text.view())) {
    if (error) *error = "cannot read " + path + ": not valid UTF-8 text";
    return std::nullopt;
  }
  // ReturnedText cannot be copied, so the buffer is moved into the optional and its memory changes
  // owner.
  return text;
}

std::optional<std::vector<std::string>> read_text_lines(const std::string& path,
                                                        std::string* error) {
  auto text = read_text_file(path, error);
  if (!text) return std::nullopt;
  // The lines are copies, so the file's text can be freed on return.
  return split_text_lines(*text);
}
