/*
 * Reads assembler source as plain text to find the names it defines, the places where names are
 * written, and what stands at a given line or column. The scanners cut a line down to its code,
 * take off its leading labels and match what remains against keywords. The pieces stay views into
 * the original line, so that a column is simply a distance between pointers. Going down the lines,
 * both scanners carry the last global label as the scope that resolve_name joins to local labels.
 */
#include "lsp/source_scan.h"

#include "asm/text/text_stage_scan.h"

namespace {

// `part` must be a view into the same characters as `whole`; for a copied string the distance
// would mean nothing.
size_t offset_in(std::string_view whole, std::string_view part) {
  return static_cast<size_t>(part.data() - whole.data());
}

// A label name at the start of s: an identifier or a full stop and one.
size_t label_length(std::string_view s) {
  if (!s.empty() && s[0] == '.') {
    size_t n = identifier_length(s.substr(1));
    // A full stop alone is no label, so the length stays 0.
    return n ? n + 1 : 0;
  }
  return identifier_length(s);
}

// The word after an optional full stop, when it is `keyword` (lower case)
// followed by white space; gives the text after the white space.
bool keyword_then_space(std::string_view s, std::string_view keyword, std::string_view& rest) {
  if (!s.empty() && s[0] == '.') s.remove_prefix(1);
  if (!starts_with_nocase(s, keyword)) return false;
  size_t i = skip_spaces(s, keyword.size());
  // Without white space a longer word such as "defined" would pass for "define". `rest` is left as
  // it was on failure.
  if (i == keyword.size()) return false;
  rest = s.substr(i);
  return true;
}

// Bytes from 0x80 up count too, so a macro name with UTF-8 letters is not cut in the middle.
bool is_word_char(char c) { return is_ident_char(c) || static_cast<unsigned char>(c) >= 0x80; }

}  // namespace

// Grows both ways from the cursor, then takes in a leading full stop: in "jmp .loop" column 9
// gives start 5 and end 9, and the full stop moves start to 4.
std::optional<WordAt> word_at(std::string_view line, size_t col) {
  col = std::min(col, line.size());
  size_t start = col;
  while (start > 0 && is_ident_char(line[start - 1])) --start;
  size_t end = col;
  while (end < line.size() && is_ident_char(line[end])) ++end;
  if (start == end) return std::nullopt;
  if (!is_ident_start(line[start])) {
    // A number ("20h", "$FF") is no name.
    return std::nullopt;
  }
  // The letters of "$FF" look like an identifier, so only the character before them shows that
  // they are a number.
  if (start > 0 && (line[start - 1] == '$' || line[start - 1] == '%')) return std::nullopt;
  if (start > 0 && line[start - 1] == '.' && (start < 2 || !is_ident_char(line[start - 2])))
    --start;
  return WordAt{std::string(line.substr(start, end - start)), start, end};
}

std::string resolve_name(std::string_view written, std::string_view scope) {
  if (written.empty() || written[0] != '.') return std::string(written);
  // Directive words keep their full stop; joined to the scope they would look like local labels.
  // So does a local label written before the first global one.
  if (scope.empty() || is_dotted_directive_word(written.substr(1))) return std::string(written);
  return std::string(scope) + "__" + std::string(written.substr(1));
}

std::vector<SourceSymbol> scan_symbols(const std::vector<std::string_view>& lines) {
  std::vector<SourceSymbol> out;
  std::string scope;
  bool in_macro = false;
  for (size_t ln = 0; ln < lines.size(); ++ln) {
    const std::string_view raw = lines[ln];
    std::string_view s = trim_spaces(comment_free_view(raw));
    if (s.empty()) continue;
    const int line = static_cast<int>(ln);
    std::string_view after;
    if (in_macro) {
      std::string_view t = s;
      if (!t.empty() && t[0] == '.') t.remove_prefix(1);
      if (equals_nocase(t, "endm") || equals_nocase(t, "endmacro")) in_macro = false;
      // Nothing in a macro's body is listed, and labels there do not move the scope.
      continue;
    }
    if (keyword_then_space(s, "macro", after)) {
      size_t n = 0;
      while (n < after.size() && is_word_char(after[n])) ++n;
      if (n == 0) continue;
      std::string shown(after.substr(0, n));
      std::string upper;
      upper_into(shown, upper);
      // "macro Copy src, dst" gives the name COPY, shown as Copy, with the detail "src, dst",
      // column 6 and length 4.
      out.push_back({upper, shown, SourceSymbolKind::macro,
                     std::string(trim_spaces(after.substr(n))), line, offset_in(raw, after), n});
      in_macro = true;
      continue;
    }
    std::string_view rest = take_leading_labels(s, label_length, [&](std::string_view name) {
      bool local = name[0] == '.';
      // The scope is set before the name is resolved, so a local label after a global one on the
      // same line already belongs to it.
      if (!local) scope = std::string(name);
      out.push_back({resolve_name(name, scope), std::string(name),
                     local ? SourceSymbolKind::local_label : SourceSymbolKind::label, {}, line,
                     offset_in(raw, name), name.size()});
    });
    if (rest.empty()) continue;
    if (keyword_then_space(rest, "define", after)) {
      size_t n = identifier_length(after);
      if (n)
        out.push_back({std::string(after.substr(0, n)), std::string(after.substr(0, n)),
                       SourceSymbolKind::constant, {}, line, offset_in(raw, after), n});
      continue;
    }
    if (keyword_then_space(rest, "segment", after)) {
      if (after.size() >= 2 && after[0] == '"') {
        size_t close = after.find('"', 1);
        // An empty name is left out. For `segment "CODE"` the closing quote is at 5 in `after`,
        // which gives length 4 at column 9, just inside the quotes.
        if (close != std::string_view::npos && close > 1)
          out.push_back({std::string(after.substr(1, close - 1)),
                         std::string(after.substr(1, close - 1)), SourceSymbolKind::segment, {},
                         line, offset_in(raw, after) + 1, close - 1});
      }
      continue;
    }
    size_t n = identifier_length(rest);
    if (n == 0) continue;
    size_t i = skip_spaces(rest, n);
    std::string_view tail = rest.substr(i);
    bool equ = false;
    // "==" is a comparison and defines nothing; the size test comes first because tail[1] may not
    // exist.
    if (!tail.empty() && tail[0] == '=' && (tail.size() == 1 || tail[1] != '=')) equ = true;
    std::string_view ignored;
    // keyword_then_space would also accept ".equ", hence the separate test for the full stop.
    if (i > n && keyword_then_space(tail, "equ", ignored) && tail[0] != '.') equ = true;
    if (equ)
      out.push_back({std::string(rest.substr(0, n)), std::string(rest.substr(0, n)),
                     SourceSymbolKind::constant, {}, line, offset_in(raw, rest), n});
  }
  return out;
}

// Lists each identifier outside strings and numbers, operation words and keywords included, so a
// caller has to pick out the names it wants.
std::vector<NameUse> scan_names(const std::vector<std::string_view>& lines) {
  std::vector<NameUse> out;
  std::string scope;
  for (size_t ln = 0; ln < lines.size(); ++ln) {
    const std::string_view raw = lines[ln];
    const std::string_view code = comment_free_view(raw);
    const size_t base = offset_in(raw, code);
    // The scope moves on at the line's own leading global labels first.
    take_leading_labels(trim_spaces(code), label_length, [&](std::string_view name) {
      if (name[0] != '.') scope = std::string(name);
    });
    for (size_t i = 0; i < code.size();) {
      char c = code[i];
      if (c == '"' || c == '\'') {
        size_t close = code.find(c, i + 1);
        // An unclosed quote takes the rest of the line with it.
        i = close == std::string_view::npos ? code.size() : close + 1;
        continue;
      }
      // Numbers are passed over whole; otherwise the FF of "$FF" or the h of "20h" would be listed
      // as a name.
      if ((c >= '0' && c <= '9') || c == '$' || c == '%') {
        ++i;
        while (i < code.size() && is_ident_char(code[i])) ++i;
        continue;
      }
      // The same rule as in word_at: a full stop right after an identifier character does not
      // start a local label, so "a.b" gives a and b.
      bool dot = c == '.' && (i == 0 || !is_ident_char(code[i - 1]));
      size_t n = identifier_length(code.substr(dot ? i + 1 : i));
      if (n == 0) {
        // Always moves on by at least one byte, or the loop would not end.
        ++i;
        continue;
      }
      size_t len = n + (dot ? 1 : 0);
      std::string_view written = code.substr(i, len);
      out.push_back({resolve_name(written, scope), static_cast<int>(ln), base + i, len});
      i += len;
    }
  }
  return out;
}

std::string scope_at(const std::vector<std::string_view>& lines, int line) {
  // A line past the end starts at the last one; with no lines or a negative line the result is
  // empty.
  for (int ln = std::min(line, static_cast<int>(lines.size()) - 1); ln >= 0; --ln) {
    std::string found;
    take_leading_labels(trim_spaces(comment_free_view(lines[static_cast<size_t>(ln)])),
                        label_length, [&](std::string_view name) {
                          // Later labels overwrite earlier ones, so the last global label on a
                          // line wins, as in scan_names.
                          if (name[0] != '.') found = std::string(name);
                        });
    if (!found.empty()) return found;
  }
  return {};
}

std::optional<QuotedFile> quoted_file(std::string_view line) {
  std::string_view s = trim_spaces(comment_free_view(line));
  s = take_leading_labels(s, label_length, [](std::string_view) {});
  std::string_view after;
  bool binary = false;
  if (keyword_then_space(s, "incbin", after)) binary = true;
  else if (!keyword_then_space(s, "include", after)) return std::nullopt;
  if (after.size() < 2 || after[0] != '"') return std::nullopt;
  size_t close = after.find('"', 1);
  if (close == std::string_view::npos) return std::nullopt;
  size_t start = offset_in(line, after) + 1;
  // For `incbin "a.bin"` start is 8 and end 13. An empty name is still returned, with start equal
  // to end.
  return QuotedFile{std::string(after.substr(1, close - 1)), start, start + close - 1, binary};
}

std::optional<WordAt> operation_word(std::string_view line) {
  std::string_view s = trim_spaces(comment_free_view(line));
  s = take_leading_labels(s, label_length, [](std::string_view) {});
  if (s.empty()) return std::nullopt;
  size_t n = 0;
  if (s[0] == '.') n = 1;
  while (n < s.size() && is_word_char(s[n])) ++n;
  // A full stop with no word after it is not an operation.
  if (n == 0 || (n == 1 && s[0] == '.')) return std::nullopt;
  size_t start = offset_in(line, s);
  return WordAt{std::string(s.substr(0, n)), start, start + n};
}

// Walks up to the first line that is blank or not a comment, then reads down again to keep the
// order. `line` itself is not read and may be at most lines.size().
std::string comment_above(const std::vector<std::string_view>& lines, int line) {
  int first = line;
  while (first > 0) {
    std::string_view t = trim_spaces(lines[static_cast<size_t>(first - 1)]);
    if (t.empty() || t[0] != ';') break;
    --first;
  }
  std::string out;
  for (int ln = first; ln < line; ++ln) {
    std::string_view t = trim_spaces(lines[static_cast<size_t>(ln)]);
    while (!t.empty() && t[0] == ';') t.remove_prefix(1);
    // Only one space goes, so deeper indentation in the comment survives: ";;   x" becomes "  x".
    if (!t.empty() && t[0] == ' ') t.remove_prefix(1);
    out += t;
    out += '\n';
  }
  return out;
}
