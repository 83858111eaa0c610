// Macro expansion: one forward scan that collects definitions, drops them from
// the program and replaces each invocation by its body, one level deep.
#include <algorithm>

#include "asm/assembler.h"
#include "asm/text/macro_text.h"
#include "asm/text/text_stage_scan.h"

namespace {

// A definition line: optional full stop, `macro` in any case, white space, a
// name of word characters of any script, then the parameter text.
bool parse_definition(std::string_view clean, std::string_view& name, std::string_view& params) {
  std::string_view s = clean;
  if (!s.empty() && s[0] == '.') s.remove_prefix(1);
  if (!starts_with_nocase(s, "macro")) return false;
  size_t i = skip_spaces(s, 5);
  if (i == 5) return false;
  size_t start = i;
  while (i < s.size()) {
    size_t n;
    if (!is_word_cp(decode_at(s, i, n))) break;
    i += n;
  }
  if (i == start) return false;
  name = s.substr(start, i - start);
  params = s.substr(i);
  return true;
}

// An end line: optional full stop, then endm or endmacro in any case.
bool is_end_line(std::string_view raw) {
  std::string_view s = comment_free_view(raw);
  if (!s.empty() && s[0] == '.') s.remove_prefix(1);
  return equals_nocase(s, "endm") || equals_nocase(s, "endmacro");
}

// Leading labels of an invocation line: a letter, underscore or full stop, then
// letters, digits, underscores or full stops.
size_t macro_label_length(std::string_view s) {
  if (s.empty() || !(is_ident_start(s[0]) || s[0] == '.')) return 0;
  size_t i = 1;
  while (i < s.size() && (is_ident_char(s[i]) || s[i] == '.')) ++i;
  return i;
}

// Length of the first word of `rest` (up to the first white space).
size_t word_length(std::string_view rest) {
  size_t end = 0, n;
  while (end < rest.size() && !space_at(rest, end, n)) end += n;
  return end;
}

// The first word after the leading labels, as the comment-free text shows it,
// read straight from the raw text. Labels hold no quote or semicolon, so only
// a word that holds a quote needs the full comment scan.
std::string_view first_word(std::string_view raw) {
  std::string_view rest = take_leading_labels(raw.substr(skip_spaces(raw, 0)), macro_label_length,
                                              [](std::string_view) {});
  size_t end = 0, n;
  while (end < rest.size() && rest[end] != ';' && !space_at(rest, end, n)) {
    if (rest[end] == '"' || rest[end] == '\'') {
      rest = take_leading_labels(comment_free_view(raw), macro_label_length,
                                 [](std::string_view) {});
      return rest.substr(0, word_length(rest));
    }
    end += n;
  }
  return rest.substr(0, end);
}

// When `line` invokes a known macro, appends its expansion to `out` and
// returns true; otherwise leaves `out` alone and returns false.
// `key` is scratch space for the upper-cased first word.
bool expand_invocation(Assembler& as, const SourceLine& line, std::vector<SourceLine>& out,
                       std::string& key) {
  std::string_view word = first_word(line.text);
  if (word.empty()) return false;
  upper_into(word, key);
  auto found = as.macros.find(key);
  if (found == as.macros.end()) return false;
  const Macro& macro = found->second;

  std::string_view clean = comment_free_view(line.text);
  std::string_view rest = take_leading_labels(clean, macro_label_length, [](std::string_view) {});
  size_t word_end = word_length(rest);
  std::vector<std::string> args = split_args(rest.substr(skip_spaces(rest, word_end)));
  SubstitutionTable table = build_substitution_table(args, macro.params);

  ++as.macro_expansion_counter;
  const std::string suffix = "__m" + std::to_string(as.macro_expansion_counter) + "_";

  // The labels of the invocation stay, as a line of their own: "a: .b:".
  std::string label_line;
  take_leading_labels(clean, macro_label_length, [&](std::string_view l) {
    if (!label_line.empty()) label_line += ' ';
    label_line.append(l);
    label_line += ':';
  });
  if (!label_line.empty())
    out.push_back(SourceLine{line.file, line.line_no, std::move(label_line)});
  for (const SourceLine& body : macro.body) {
    std::string text = uniquify_local_labels(body.text, suffix);
    apply_substitutions(text, table);
    out.push_back(SourceLine{body.file, body.line_no, std::move(text)});
  }
  return true;
}

// How many lines expanded macros may add: a few large bodies invoked many
// times would otherwise make a small file grow without bound.
size_t expansion_line_limit(size_t source_lines) {
  constexpr size_t BASE = 1'000'000, PER_SOURCE_LINE = 64, CEILING = 8'000'000;
  return std::min(CEILING, BASE + PER_SOURCE_LINE * source_lines);
}

}  // namespace

LineList Assembler::collect_macros_and_expand(LineList&& lines) {
  // Lines that stay are compacted in place; expansions go aside and are merged
  // in at the end, so the program is copied at most once, at its final size.
  struct Insertion {
    size_t at;            // position among the kept lines
    size_t first, count;  // in `expanded`
  };
  std::vector<SourceLine> expanded;
  std::vector<Insertion> insertions;
  macro_calls.clear();
  size_t kept = 0;
  std::string key;
  const size_t n = lines.size();
  const size_t limit = expansion_line_limit(n);
  // Iterators walk the deque: indexing it costs a division per line.
  auto at = lines.begin();
  auto kept_at = lines.begin();
  for (size_t i = 0; i < n; ++i, ++at) {
    std::string_view name, param_text;
    if (!may_start_keyword(at->text, "macro") ||
        !parse_definition(comment_free_view(at->text), name, param_text)) {
      if (macros.empty() || !expand_invocation(*this, *at, expanded, key)) {
        if (kept != i) *kept_at = std::move(*at);
        ++kept;
        ++kept_at;
        continue;
      }
      if (expanded.size() > limit) {
        throw AsmError(lines[i].file + ":" + std::to_string(lines[i].line_no) +
                       ": macro expansion too large: more than " + std::to_string(limit) +
                       " lines from macros (the limit is 1000000 plus 64 per source line, at "
                       "most 8000000)");
      }
      const size_t first =
          insertions.empty() ? 0 : insertions.back().first + insertions.back().count;
      insertions.push_back({kept, first, expanded.size() - first});
      // In the merged list the expansion starts after the kept lines before
      // it and the expansions before it.
      macro_calls.push_back({static_cast<std::uint32_t>(kept + first),
                             static_cast<std::uint32_t>(expanded.size() - first), at->file,
                             at->line_no});
      continue;
    }
    size_t end = i + 1;
    while (end < n && !is_end_line(lines[end].text)) ++end;
    if (end == n) {
      const SourceLine& last = lines.back();
      throw AsmError(last.file + ":" + std::to_string(last.line_no) +
                     ": missing ENDM/.endmacro");
    }
    Macro macro;
    for (std::string& p : split_args(trim_spaces(param_text)))
      if (!p.empty()) macro.params.push_back(std::move(p));
    macro.body.assign(std::make_move_iterator(lines.begin() + static_cast<std::ptrdiff_t>(i + 1)),
                      std::make_move_iterator(lines.begin() + static_cast<std::ptrdiff_t>(end)));
    // The source files' texts go once the program is set; a body outlives them.
    for (SourceLine& body : macro.body) body.text = LineText(body.text.view());
    macros[to_upper(name)] = std::move(macro);
    i = end;
    at = lines.begin() + static_cast<std::ptrdiff_t>(end);
  }
  lines.resize(kept);
  if (insertions.empty()) return std::move(lines);

  // The kept lines are taken from the front, so their blocks are freed as
  // the merged list grows.
  LineList out;
  size_t next = 0;
  for (const Insertion& ins : insertions) {
    for (; next < ins.at; ++next) {
      out.push_back(std::move(lines.front()));
      lines.pop_front();
    }
    for (size_t k = 0; k < ins.count; ++k) out.push_back(std::move(expanded[ins.first + k]));
  }
  for (; next < kept; ++next) {
    out.push_back(std::move(lines.front()));
    lines.pop_front();
  }
  return out;
}

LineList Assembler::collect_macros_and_expand(const LineList& lines) {
  return collect_macros_and_expand(LineList(lines));
}

std::vector<SourceLine> Assembler::expand_macro_line(const SourceLine& line) {
  std::vector<SourceLine> out;
  std::string key;
  if (!expand_invocation(*this, line, out, key)) out.push_back(line);
  return out;
}
