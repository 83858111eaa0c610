/*
 * Finds what the installation directory contains and pulls names out of source and project text.
 * Directory listings pass through list_dir or walk_files, which filter, sort and turn errors into
 * shorter or empty results rather than exceptions. Text read from a file is first stripped of
 * invalid UTF-8, then split into lines and matched by small hand-written scanners. Descriptions
 * come from the constant tables, with sdk_module_key converting a file path to the key used there.
 */
#include "cli/discovery.h"

#include <algorithm>

#include "base/unicode_text.h"
#include "cli/description_tables.h"
#include "cli/install_dir.h"

namespace fs = std::filesystem;

namespace {

// Compares paths component by component, each component by code point (the
// byte order of UTF-8), so "a/b" sorts before "a-b".
bool path_less(const fs::path& a, const fs::path& b) {
  // A plain string comparison would put "a-b" first, since '-' is 0x2D and '/' is 0x2F. By
  // component, "a" is compared with "a-b" and is less as its prefix.
  return std::lexicographical_compare(
      a.begin(), a.end(), b.begin(), b.end(),
      [](const fs::path& x, const fs::path& y) { return x.native() < y.native(); });
}

// Lists a directory; a missing or unreadable one lists as empty.
template <typename Keep>
std::vector<fs::path> list_dir(const fs::path& dir, Keep keep) {
  std::vector<fs::path> out;
  std::error_code ec;
  // The error_code forms of the constructor and increment keep a failure from throwing; a
  // range-based for loop would advance with the throwing form. If reading fails midway, the
  // entries found so far are still returned.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (keep(*it)) out.push_back(it->path());
  // Directory iteration has no defined order, so the output is repeatable only after sorting.
  std::sort(out.begin(), out.end(), path_less);
  return out;
}

template <typename Keep>
std::vector<fs::path> walk_files(const fs::path& dir, Keep keep) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec),
       end;
       !ec && it != end; it.increment(ec)) {
    // A separate error code keeps one entry whose type cannot be read from ending the walk: that
    // entry is skipped, while an error in ec stops the loop.
    std::error_code type_ec;
    if (it->is_regular_file(type_ec) && keep(it->path())) out.push_back(it->path());
  }
  std::sort(out.begin(), out.end(), path_less);
  return out;
}

bool is_dir(const fs::directory_entry& e) {
  std::error_code ec;
  return e.is_directory(ec);
}

size_t skip_space(std::string_view s, size_t i) {
  while (i < s.size()) {
    // A white-space character can take several bytes, so the index moves by the length decode_at
    // reports.
    size_t len;
    if (!is_space_cp(decode_at(s, i, len))) break;
    i += len;
  }
  return i;
}

// At least one white-space character at i, then any more.
std::optional<size_t> skip_required_space(std::string_view s, size_t i) {
  size_t j = skip_space(s, i);
  if (j == i) return std::nullopt;
  return j;
}

bool is_name_start(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool is_name_char(char c) { return is_name_start(c) || (c >= '0' && c <= '9'); }

// The length of a valid UTF-8 sequence at i (no overlong forms, no surrogates,
// nothing past U+10FFFF), or 0.
size_t valid_sequence_length(std::string_view s, size_t i) {
  // Plain char may be signed, which would make bytes from 0x80 up negative and break the
  // comparisons below.
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b = byte(i);
  if (b < 0x80) return 1;
  size_t n;
  unsigned char lo = 0x80, hi = 0xBF;
  // Bytes 0x80 to 0xC1 cannot start a sequence and reach the final return 0. lo and hi narrow the
  // second byte only: E0 80 80 is refused as overlong because E0 needs at least A0 next, and ED A0
  // 80 is refused as a surrogate because ED allows at most 9F.
  if (b >= 0xC2 && b <= 0xDF) n = 2;
  else if (b == 0xE0) n = 3, lo = 0xA0;
  else if (b == 0xED) n = 3, hi = 0x9F;
  else if (b >= 0xE1 && b <= 0xEF) n = 3;
  else if (b == 0xF0) n = 4, lo = 0x90;
  else if (b >= 0xF1 && b <= 0xF3) n = 4;
  else if (b == 0xF4) n = 4, hi = 0x8F;
  else return 0;
  // Has to come before the bytes after the first are read, since a sequence may be cut off at the
  // end of the text.
  if (i + n > s.size()) return 0;
  if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
  for (size_t k = 2; k < n; ++k)
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  return n;
}

}  // namespace

std::vector<std::string> discover_templates() {
  std::vector<std::string> names;
  for (const fs::path& p : list_dir(template_dir(), is_dir)) names.push_back(p.filename().string());
  return names;
}

std::vector<fs::path> discover_sdk_modules() {
  return walk_files(sdk_dir(), [](const fs::path& p) {
    std::string name = p.filename().string();
    return name.size() >= 4 && name.ends_with(".inc");
  });
}

std::vector<fs::path> discover_examples() {
  return list_dir(script_dir(), [](const fs::directory_entry& e) {
    std::string name = e.path().filename().string();
    return is_dir(e) && (name.starts_with("examples") || name == "galaxy114" || name == "galaxy115");
  });
}

std::vector<fs::path> list_files_below(const fs::path& dir) {
  std::vector<fs::path> files = walk_files(dir, [](const fs::path&) { return true; });
  // Made relative after sorting; the paths share the prefix dir, so removing it does not change
  // their order.
  for (fs::path& f : files) f = f.lexically_relative(dir);
  return files;
}

std::string sdk_module_key(const fs::path& path) {
  std::string key = path.lexically_relative(sdk_dir()).generic_string();
  // On POSIX systems generic_string leaves a backslash alone, so this replacement is what
  // guarantees "/" in the key.
  std::replace(key.begin(), key.end(), '\\', '/');
  return key;
}

std::string describe_sdk_module(const fs::path& path) {
  return std::string(find_description(SDK_DESCRIPTIONS, sdk_module_key(path)));
}

std::string read_template_summary(std::string_view name) {
  return std::string(find_description(TEMPLATE_DESCRIPTIONS, name));
}

std::string drop_invalid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  // Only one byte is dropped on failure, so scanning resumes at the very next byte and valid text
  // behind a broken sequence survives. For E3 81 41, both E3 and 81 are dropped and 41 ("A") is
  // kept.
  for (size_t i = 0; i < bytes.size();) {
    size_t n = valid_sequence_length(bytes, i);
    if (n == 0) {
      ++i;
      continue;
    }
    out.append(bytes.substr(i, n));
    i += n;
  }
  return out;
}

std::optional<std::string> read_text_lenient(const fs::path& path, std::string* error) {
  std::optional<std::string> bytes = read_file_bytes(path.string(), error);
  if (!bytes) return std::nullopt;
  return drop_invalid_utf8(*bytes);
}

std::vector<std::string> scan_include_deps(const fs::path& path) {
  std::vector<std::string> deps;
  std::optional<std::string> text = read_text_lenient(path);
  if (!text) return deps;
  for (const std::string& line : split_text_lines(*text)) {
    std::string_view s = line;
    size_t i = skip_space(s, 0);
    // The directive has to be the first thing on the line after white space, in lower case; the
    // required space after it rules out longer words such as .included.
    if (s.substr(i, 8) != ".include") continue;
    std::optional<size_t> q = skip_required_space(s, i + 8);
    if (!q || *q >= s.size() || s[*q] != '"') continue;
    size_t close = s.find('"', *q + 1);
    // An unclosed or empty name is skipped. For `  .include "nes/ppu.inc"`, i is 2, the opening
    // quote is at 11 and the closing one at 23, so 11 characters are taken from index 12.
    if (close == std::string_view::npos || close == *q + 1) continue;
    deps.emplace_back(s.substr(*q + 1, close - *q - 1));
  }
  return deps;
}

std::vector<std::string> scan_keyword_names(std::string_view text, std::string_view keyword) {
  std::vector<std::string> names;
  for (const std::string& line : split_text_lines(text)) {
    std::string_view s = line;
    size_t i = skip_space(s, 0);
    if (s.substr(i, keyword.size()) != keyword) continue;
    // The required space stops a keyword from matching the start of a longer word: with MACRO, the
    // line "MACROS X" gives nothing, while "MACRO WAIT arg" gives "WAIT".
    std::optional<size_t> start = skip_required_space(s, i + keyword.size());
    if (!start || *start >= s.size() || !is_name_start(s[*start])) continue;
    size_t end = *start + 1;
    while (end < s.size() && is_name_char(s[end])) ++end;
    names.emplace_back(s.substr(*start, end - *start));
  }
  return names;
}

std::optional<std::string> find_output_value(std::string_view text) {
  // A hit that is not followed by `=` and a non-empty quoted value does not end the search. In
  // `output_dir = "a"` the character after "output" is '_', so the scan moves on to the next
  // occurrence.
  for (size_t at = text.find("output"); at != std::string_view::npos;
       at = text.find("output", at + 1)) {
    size_t i = skip_space(text, at + 6);
    if (i >= text.size() || text[i] != '=') continue;
    i = skip_space(text, i + 1);
    if (i >= text.size() || text[i] != '"') continue;
    size_t close = text.find('"', i + 1);
    if (close == std::string_view::npos || close == i + 1) continue;
    return std::string(text.substr(i + 1, close - i - 1));
  }
  return std::nullopt;
}
