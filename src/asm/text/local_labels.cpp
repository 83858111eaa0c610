// Local labels: ties every `.name` to the global label before it in the text,
// turning it into `global__name` where it is defined and wherever it is used.
#include "asm/assembler.h"
#include "asm/text/text_stage_scan.h"

namespace {

// A local definition at the very start of a raw line: optional white space, a
// full stop, an identifier, optional white space and a colon. Gives the
// offset of the full stop, the identifier and the offset after the colon.
bool local_definition(std::string_view raw, size_t& dot, std::string_view& ident,
                      size_t& after_colon) {
  dot = skip_spaces(raw, 0);
  if (dot >= raw.size() || raw[dot] != '.') return false;
  size_t len = identifier_length(raw.substr(dot + 1));
  if (len == 0) return false;
  size_t colon = skip_spaces(raw, dot + 1 + len);
  if (colon >= raw.size() || raw[colon] != ':') return false;
  ident = raw.substr(dot + 1, len);
  after_colon = colon + 1;
  return true;
}

}  // namespace

LineList Assembler::expand_local_labels(LineList&& lines) {
  std::string global;  // the current global label; empty for none
  std::string defined, rewritten;
  for (SourceLine& line : lines) {
    std::string_view raw = line.text;
    // Most lines hold neither a label nor a full stop: nothing to do.
    const bool has_colon = raw.find(':') != std::string_view::npos;
    const bool has_dot = raw.find('.') != std::string_view::npos;
    if (!has_colon && !has_dot) continue;
    // Leading labels hold no quote or semicolon, so the raw text shows them
    // exactly as the comment-free text would.
    if (has_colon)
      take_leading_labels(raw.substr(skip_spaces(raw, 0)), identifier_length,
                          [&](std::string_view name) { global.assign(name); });
    if (!has_dot) continue;

    std::string* result = nullptr;
    size_t dot, after_colon;
    std::string_view ident;
    if (local_definition(raw, dot, ident, after_colon)) {
      if (global.empty()) {
        throw AsmError(line.file + ":" + std::to_string(line.line_no) +
                       ": local label before global label");
      }
      defined.clear();
      defined.append(raw, 0, dot).append(global).append("__").append(ident);
      std::string key = "." + std::string(ident);
      auto [it, fresh] = local_expansions.try_emplace(key);
      if (!fresh) {
        key += "@" + std::to_string(line.line_no);
        it = local_expansions.try_emplace(key).first;
      }
      it->second.assign(defined, dot);
      defined.append(":").append(raw, after_colon);
      result = &defined;
    }

    rewritten.clear();
    if (!global.empty() &&
        rewrite_dot_names(result ? std::string_view(*result) : raw, rewritten,
                          [&](std::string& o, std::string_view name) {
                            if (is_dotted_directive_word(name)) o.append(".").append(name);
                            else o.append(global).append("__").append(name);
                          })) {
      result = &rewritten;
    }
    if (result && *result != raw) line.text = LineText(*result);
  }
  return std::move(lines);
}

LineList Assembler::expand_local_labels(const LineList& lines) {
  return expand_local_labels(LineList(lines));
}
