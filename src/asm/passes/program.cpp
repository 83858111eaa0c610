// The analysed program: each distinct line text's shape, worked out once, and
// the program as a list of shape numbers.
#include <algorithm>
#include <array>

#include "asm/assembler.h"
#include "asm/passes/pseudo.h"
#include "asm/text/directive_table.h"
#include "asm/text/text_scan.h"
#include "asm/text/text_stage_scan.h"
#include "base/unicode_text.h"

namespace {

// Length of a run of white space at i (0 when there is none).
size_t spaces_at(std::string_view s, size_t i) { return skip_spaces(s, i) - i; }

struct ConstantForm {
  std::string_view name;
  std::string_view expr;
};

// The three constant forms: NAME = expr, [.]define NAME expr, NAME [.]equ expr.
std::optional<ConstantForm> match_constant(std::string_view t) {
  size_t id = identifier_length(t);
  if (id) {
    size_t i = skip_spaces(t, id);
    if (i < t.size() && t[i] == '=') {
      size_t e = skip_spaces(t, i + 1);
      if (e < t.size()) return ConstantForm{t.substr(0, id), t.substr(e)};
    }
  }
  {
    size_t i = (!t.empty() && t[0] == '.') ? 1 : 0;
    if (starts_with_nocase(t.substr(i), "define")) {
      i += 6;
      size_t ws = spaces_at(t, i);
      if (ws) {
        i += ws;
        size_t n = identifier_length(t.substr(i));
        if (n) {
          size_t ws2 = spaces_at(t, i + n);
          size_t e = i + n + ws2;
          if (ws2 && e < t.size())
            return ConstantForm{t.substr(i, n), t.substr(e)};
        }
      }
    }
  }
  if (id) {
    size_t ws = spaces_at(t, id);
    if (ws) {
      size_t i = id + ws;
      if (i < t.size() && t[i] == '.') ++i;
      if (starts_with_nocase(t.substr(i), "equ")) {
        i += 3;
        size_t ws2 = spaces_at(t, i);
        size_t e = i + ws2;
        if (ws2 && e < t.size())
          return ConstantForm{t.substr(0, id), t.substr(e)};
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::uint32_t Assembler::op_number(std::string&& text) {
  auto [it, fresh] = op_ids_.try_emplace(std::move(text), static_cast<std::uint32_t>(op_texts_.size()));
  if (fresh) op_texts_.push_back(it->first);  // the map's nodes stay in place
  return it->second;
}

LineAnalysis Assembler::analyse_line(std::string_view text) {
  LineAnalysis s;
  std::string_view clean = strip_comment_view(text);
  if (clean.empty()) return s;

  // Only a word that starts with a full stop, an i or an e, in either case,
  // or with a character beyond ASCII (whose lower case may be one), can be
  // a conditional keyword.
  const auto c0 = static_cast<unsigned char>(clean[0]);
  if (c0 == '.' || c0 == 'i' || c0 == 'I' || c0 == 'e' || c0 == 'E' || c0 >= 0x80) {
    auto [first_word, after_first] = split_op_view(clean);
    // Beyond ASCII, a letter may lower-case to an ASCII one.
    std::string lowered;
    std::string_view keyword = first_word;
    if (c0 >= 0x80 || std::any_of(first_word.begin(), first_word.end(),
                                  [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
      keyword = lowered = to_lower(first_word);
    if (keyword.size() > 1 && keyword[0] == '.') keyword.remove_prefix(1);
    if (equals_nocase(keyword, "if")) {
      s.cond = LineShape::Cond::if_;
      s.set_rest(after_first.empty() ? "0" : after_first);
    } else if (equals_nocase(keyword, "else")) {
      s.cond = LineShape::Cond::else_;
    } else if (equals_nocase(keyword, "endif")) {
      s.cond = LineShape::Cond::endif;
    }
  }
  // The pass loop takes these lines itself; as ordinary lines they would do
  // nothing (no labels can stand before the keyword, the directive is a no-op).
  if (s.cond != LineShape::Cond::none) return s;

  // Leading labels: identifier, optional white space, colon.
  std::string_view t = clean;
  for (;;) {
    size_t n = identifier_length(t);
    if (!n) break;
    size_t i = skip_spaces(t, n);
    if (i >= t.size() || t[i] != ':') break;
    if (s.label_count++ == 0) s.labels_at = static_cast<std::uint32_t>(label_pool_.size());
    label_pool_.push_back(names->intern(t.substr(0, n)));
    t = trim_view(t.substr(i + 1));
  }
  if (t.empty()) {
    s.kind = LineShape::Kind::labels_only;
    return s;
  }
  if (auto c = match_constant(t)) {
    s.kind = LineShape::Kind::constant;
    s.const_id = names->intern(c->name);
    s.set_rest(c->expr);
    return s;
  }
  auto [op, rest] = split_op_view(t);
  s.set_rest(rest);
  // A program spells its first words in a few dozen ways: each spelling is
  // classified and numbered once.
  auto known = op_spellings_.find(absl::string_view(op.data(), op.size()));
  if (known == op_spellings_.end()) known = op_spellings_.emplace(op, classify_op(op)).first;
  s.kind = known->second.kind;
  s.op_id = known->second.op_id;
  return s;
}

Assembler::OpSpelling Assembler::classify_op(std::string_view op) {
  std::string lower = to_lower(op);
  if (is_directive(lower) || (!op.empty() && op[0] == '.'))
    return {LineShape::Kind::directive, op_number(std::move(lower))};
  std::string upper = to_upper(op);
  const LineShape::Kind kind = is_pseudo_name(upper) ? LineShape::Kind::pseudo : LineShape::Kind::instruction;
  return {kind, op_number(std::move(upper))};
}

static_assert(sizeof(LineShape) == 16, "a program keeps one shape per distinct line");

void Assembler::pack_shape(LineShape& s, const LineAnalysis& a, std::string_view text) {
  s.form_ = static_cast<std::uint8_t>(static_cast<unsigned>(a.kind) | static_cast<unsigned>(a.cond) << 4);
  if (a.kind == LineShape::Kind::constant) s.detail = static_cast<std::uint32_t>(a.const_id);
  // Directives, pseudo-instructions and instructions, the last kinds, have a first word.
  const std::uint32_t op = a.kind >= LineShape::Kind::directive ? a.op_id : 0;
  // Where the operand text is in the key. The IF's "0" is elsewhere: its
  // place is then beyond the key or, before it, too large for the field.
  const std::string_view rest = a.rest();
  const size_t at = rest.empty() ? 0
                                 : reinterpret_cast<std::uintptr_t>(rest.data()) -
                                       reinterpret_cast<std::uintptr_t>(text.data());
  if ((at | rest.size()) <= LineShape::MAX_PLACE && at + rest.size() <= text.size() &&
      a.label_count < LineShape::MANY_LABELS && op < LineShape::WIDE) [[likely]] {
    s.op_ = static_cast<std::uint16_t>(op);
    s.rest_at_ = static_cast<std::uint16_t>(at);
    s.rest_size_ = static_cast<std::uint16_t>(rest.size());
    s.label_count_ = static_cast<std::uint8_t>(a.label_count);
    s.label_ = a.labels_at;
    // A single label's id is kept in the shape itself, not in the pool (the
    // analysis has just added it there).
    if (a.label_count == 1) {
      s.label_ = static_cast<std::uint32_t>(label_pool_.back());
      label_pool_.pop_back();
    }
    return;
  }
  s.op_ = LineShape::WIDE;
  s.label_count_ = a.label_count != 0 ? LineShape::MANY_LABELS : 0;
  s.label_ = static_cast<std::uint32_t>(wide_shapes_.size());
  wide_shapes_.push_back({a.label_count, a.labels_at, op, rest});
}

std::uint32_t Assembler::shape_number(std::string_view text, std::uint64_t hash) {
  bool added;
  std::uint32_t n = shape_texts_.find_or_add(text, hash, added);
  // The shape views its key's text, never the caller's.
  if (added) {
    const std::string_view key = shape_texts_.text(n);
    const LineAnalysis analysis = analyse_line(key);
    pack_shape(shape_store_.push_back({}), analysis, key);
  }
  return n;
}

namespace {

// The label a line starts with ("name:"), or empty. Only a hint for fetching
// ahead: blanks other than spaces and tabs before it hide it.
std::string_view leading_label(std::string_view text) {
  auto blank = [&](size_t i) { return i < text.size() && (text[i] == ' ' || text[i] == '\t'); };
  size_t i = 0;
  while (blank(i)) ++i;
  text.remove_prefix(i);
  const size_t n = identifier_length(text);
  if (n == 0) return {};
  size_t colon = n;
  while (blank(colon)) ++colon;
  return colon < text.size() && text[colon] == ':' ? text.substr(0, n) : std::string_view();
}

}  // namespace

void Assembler::set_program(LineList&& lines) {
  program_.clear();
  program_runs_.clear();
  if (lines.size() >= UINT32_MAX) throw AsmError("program too large: more than 4294967294 lines");
  program_.reserve(lines.size());
  // Programs repeat many of their lines; the maps grow if these are short.
  // Room that is not used is never touched.
  const size_t total = lines.size();
  shape_texts_.reserve(total / 3);
  names->reserve(lines.size() / 4);
  exprs_.reserve(lines.size() / 32);
  // In a large program the lines ahead are hashed early and their slots
  // fetched, so that the lookup of a line far from its last use finds its
  // slot in the cache.
  const bool fetch_ahead = lines.size() >= FETCH_AHEAD_LINES;
  constexpr size_t AHEAD = 16;
  std::array<std::uint64_t, AHEAD> hashes;
  // A new line's leading label is looked up too: its name is fetched as well.
  auto fetch = [&](size_t at, size_t line) {  // at: in the list now; line: in the program
    const std::string_view text = lines[at].text;
    std::uint64_t& hash = hashes[line % AHEAD];
    hash = text_hash(text);
    shape_texts_.prefetch(hash);
    names->prefetch(leading_label(text));
  };
  if (fetch_ahead)
    for (size_t k = 0; k < AHEAD && k < lines.size(); ++k) fetch(k, k);
  auto take_line = [&]() __attribute__((always_inline)) {
    const SourceLine& line = lines.front();
    const auto index = static_cast<std::uint32_t>(program_.size());
    const auto line_no = static_cast<std::uint32_t>(line.line_no);
    if (program_runs_.empty() || !(program_runs_.back().file == line.file) ||
        program_runs_.back().line_no + (index - program_runs_.back().first) != line_no)
      program_runs_.push_back({index, line_no, line.file});
    // Shape keys are copies: the source texts go below.
    const std::uint64_t hash = fetch_ahead ? hashes[index % AHEAD] : text_hash(line.text);
    program_.push_back(shape_number(line.text, hash));
    lines.pop_front();
    if (fetch_ahead && lines.size() >= AHEAD) fetch(AHEAD - 1, index + AHEAD);
  };
  // A program of distinct lines outgrows that room, and each doubling of the
  // table rehashes every text and touches a fresh table. So once an eighth
  // of the program is in, the table is sized for the whole of it at the rate
  // new texts came in over the last sixteenth, when that is a quarter or
  // more beyond its room (a rate that falls, as in programs of repeated
  // lines, would overshoot).
  const size_t window = total / 16;
  for (size_t k = 0; k < window; ++k) take_line();
  const size_t before_window = shape_texts_.size();
  for (size_t k = 0; k < window; ++k) take_line();
  if (window != 0) {
    const size_t rate_new = shape_texts_.size() - before_window;
    // A margin of a sixth, for a rate a little higher later on.
    const size_t expected = (shape_texts_.size() + rate_new * lines.size() / window) * 7 / 6;
    if (expected > total / 3 + total / 12) shape_texts_.reserve(expected - shape_texts_.size());
  }
  while (!lines.empty()) take_line();
  source_texts_.clear();
}

