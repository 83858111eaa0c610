#include "asm/assembler.h"

#include <algorithm>
#include <array>

#include "asm/text/directive_table.h"
#include "asm/passes/directives.h"
#include "asm/passes/encoder.h"
#include "asm/passes/pseudo.h"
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

Assembler::Assembler(std::vector<std::string> include_paths_)
    : include_paths(std::move(include_paths_)),
      names(std::make_shared<NameTable>()),
      symbols(names),
      constants(names),
      exprs_(names) {
  op_number(std::string());  // number 0: the shapes without a first word
}

// ---------------------------------------------------------------------------
// Line analysis, once per distinct text.

std::uint32_t Assembler::op_number(std::string&& text) {
  auto [it, fresh] = op_ids_.try_emplace(std::move(text), static_cast<std::uint32_t>(op_texts_.size()));
  if (fresh) op_texts_.push_back(it->first);  // the map's nodes stay in place
  return it->second;
}

LineShape Assembler::analyse_line(std::string_view text) {
  LineShape s;
  std::string_view clean = strip_comment_view(text);
  if (clean.empty()) return s;

  // Only a word that starts with a full stop, an i or an e, in either case,
  // or with a character beyond ASCII (whose lower case may be one), can be
  // a conditional keyword.
  const auto c0 = static_cast<unsigned char>(clean[0]);
  if (c0 == '.' || c0 == 'i' || c0 == 'I' || c0 == 'e' || c0 == 'E' || c0 >= 0x80) {
    auto [first_word, after_first] = split_op_view(clean);
    std::string keyword = to_lower(first_word);
    if (keyword == "if" || keyword == ".if") {
      s.cond = LineShape::Cond::if_;
      s.set_rest(after_first.empty() ? "0" : after_first);
    } else if (keyword == "else" || keyword == ".else") {
      s.cond = LineShape::Cond::else_;
    } else if (keyword == "endif" || keyword == ".endif") {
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
  std::string lower = to_lower(op);
  if (is_directive(lower) || (!op.empty() && op[0] == '.')) {
    s.kind = LineShape::Kind::directive;
    s.op_id = op_number(std::move(lower));
    return s;
  }
  std::string upper = to_upper(op);
  s.kind = is_pseudo_name(upper) ? LineShape::Kind::pseudo : LineShape::Kind::instruction;
  s.op_id = op_number(std::move(upper));
  return s;
}

const LineShape& Assembler::shape_of(std::string_view text) {
  return shape_store_[shape_number(text)];
}

std::uint32_t Assembler::shape_number(std::string_view text, std::uint64_t hash) {
  bool added;
  std::uint32_t n = shape_texts_.find_or_add(text, hash, added);
  // The shape views its key's text, never the caller's.
  if (added) shape_store_.push_back(analyse_line(shape_texts_.text(n)));
  return n;
}

std::optional<Int> Assembler::eval(std::string_view text, bool required) {
  return eval_at(text, pc(), required);
}

std::optional<Int> Assembler::eval_at(std::string_view text, Int pc_value, bool required) {
  return evaluate_expr(exprs_.get(text), symbols, pc_value, required);
}

void Assembler::add_symbol_ref(std::string_view name) { add_symbol_ref(names->intern(name)); }

void Assembler::add_symbol_ref(int id) {
  auto i = static_cast<size_t>(id);
  if (i >= symbol_refs.size()) symbol_refs.resize(std::max(i + 1, names->size()), 0);
  symbol_refs[i] = 1;
}

bool Assembler::is_symbol_ref(std::string_view name) const {
  return is_symbol_ref_id(names->find(name));
}

// ---------------------------------------------------------------------------
// The run.

void Assembler::assemble_tables(const std::string& source_path) {
  LineList lines = load_source(source_path, {});
  lines = collect_macros_and_expand(std::move(lines));
  set_program(expand_local_labels(std::move(lines)));

  SymbolTable previous(names);
  SeedReads seed_reads;
  passes_run = 0;
  bool tried_early = false;
  bool done = false;
  for (int p = 1; p <= 15 && !done; ++p) {
    ++passes_run;
    try {
      reset_for_pass();
      if (p > 1) symbols.overlay(previous);
      seed_reads.start();
      symbols.watch(&seed_reads);
      pass_program(false);
      symbols.watch(nullptr);
    } catch (const AsmError& e) {
      symbols.watch(nullptr);
      throw AsmError("pass " + std::to_string(p) + ": " + e.message());
    }
    bool settled = p > 1 && symbols == previous;
    // A next pass would begin with exactly this table (the constants are in
    // it too) and, reading the same values, end with it: the loop would stop
    // after it with the same table, so stop now.
    bool repeats = !settled && seed_reads.hold(symbols);
    previous = symbols;
    if (settled || repeats) break;
    // Addresses have usually stopped moving by the second pass. The emitting
    // pass, seeded with this table, does everything a next sizing pass would
    // (same table, same reads; it only writes bytes and requires every name),
    // so when it fails nowhere and ends with this same table, that sizing pass
    // would have ended the loop with this table and the emitting pass run now
    // is the one that would follow. Otherwise its results are dropped and the
    // sizing passes go on; this is tried once.
    if (p >= 2 && p < 15 && !tried_early) {
      tried_early = true;
      done = emitting_pass(previous, true);
    }
  }
  if (!done) emitting_pass(previous, false);

  build_warnings();
}

bool Assembler::emitting_pass(const SymbolTable& seed, bool tentative) {
  reset_for_pass();
  symbols.overlay(seed);
  if (listing_sink) listing_sink->restart();
  line_spans.clear();
  // At most one span a line: grown once, not by doubling over a large program.
  if (record_line_spans) line_spans.reserve(program_.size());
  ++passes_run;
  if (!tentative) {
    pass_program(true);
    return true;
  }
  // The constants table lasts the whole run and seeds every pass: a dropped
  // try must leave it as the last sizing pass did.
  SymbolTable kept_constants = constants;
  bool same = false;
  try {
    pass_program(true);
    same = symbols == seed;
  } catch (const AsmError&) {
  }
  if (!same) constants = std::move(kept_constants);
  return same;
}

AssemblyResult Assembler::run(const std::string& source_path) {
  assemble_tables(source_path);
  return take_result();
}

AssemblyResult Assembler::take_result() {
  // Checked before any segment is padded: a few lines of RES in many
  // segments would otherwise ask for gigabytes of image.
  Int stored = 0;
  for (const std::string& name : segment_order) stored += stored_length(segments.at(name));
  if (stored > MAX_IMAGE_BYTES) {
    throw AsmError("image is too large: its segments hold " + std::to_string(stored) +
                   " bytes (more than " + std::to_string(MAX_IMAGE_BYTES) + " bytes)");
  }
  AssemblyResult r(names);
  r.segments.reserve(segment_order.size());
  for (const std::string& name : segment_order)
    r.segments.push_back(finish_segment(std::move(segments.at(name))));
  segments.clear();
  segment_order.clear();
  cur = nullptr;
  r.symbols = std::move(symbols);
  r.constants = std::move(constants);
  symbols = SymbolTable(names);
  constants = SymbolTable(names);
  r.definitions = std::move(symbol_defs);
  r.references = std::move(symbol_refs);
  r.label_segments = std::move(label_segments);
  r.local_expansions = std::move(local_expansions);
  r.dependencies = std::move(dependencies);
  r.warnings = std::move(warnings);
  r.line_spans = std::move(line_spans);
  r.constant_definitions = std::move(constant_defs);
  constant_defs = DefSites();
  if (record_line_spans)
    for (const auto& [key, macro] : macros)
      for (const SourceLine& body : macro.body) r.macro_lines.push_back(DefSite{body.file, body.line_no});
  r.passes_run = passes_run;
  r.texts = text_store_;
  return r;
}

void Assembler::reset_for_pass() {
  symbols.clear();
  symbols.overlay(constants);
  segments.clear();
  segment_order.clear();
  cur = nullptr;
  ended = false;
  ++pass_stamp;  // forgets every label definition of the previous pass
}

namespace {

// From this many lines on, the tables of distinct lines and names outgrow
// the processor's caches and fetching their slots ahead pays; below, it
// costs more than it saves (measured at 200,000 lines: 7% slower; at
// 1,000,000: 10% faster).
constexpr size_t FETCH_AHEAD_LINES = 500000;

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
  shape_texts_.reserve(lines.size() / 3);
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
  while (!lines.empty()) {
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
  }
  source_texts_.clear();
}

namespace {

// The name an operand starts with, after any "#", "(", "<" or ">"; empty when
// it starts with something else.
std::string_view leading_name(std::string_view operand) {
  size_t i = 0;
  while (i < operand.size() && (operand[i] == ' ' || operand[i] == '\t' || operand[i] == '#' ||
                                operand[i] == '(' || operand[i] == '<' || operand[i] == '>'))
    ++i;
  operand.remove_prefix(i);
  return operand.substr(0, identifier_length(operand));
}

}  // namespace

void Assembler::pass_program(bool emit) {
  emitting_ = emit;
  const bool track_lines = emit && tracks_lines();
  struct Frame {
    bool outer;
    bool cond;
  };
  std::vector<Frame> stack;
  bool active = true;
  size_t run = 0;
  SourceLine line;
  // The line as diagnostics, labels and the listing see it.
  auto line_at = [&](size_t li) -> const SourceLine& {
    while (run + 1 < program_runs_.size() && program_runs_[run + 1].first <= li) ++run;
    const LineRun& r = program_runs_[run];
    line.file = r.file;
    line.line_no = static_cast<std::int32_t>(r.line_no + (li - r.first));
    line.text = LineText::viewing(shape_texts_.text(program_[li]));
    return line;
  };
  // The first pass analyses each instruction line's operand when it first
  // meets the line, and looks the operand's name up then, usually long after
  // the name was first met: in a large program the name's slot is fetched a
  // few lines ahead.
  const bool fetch_ahead = program_.size() >= FETCH_AHEAD_LINES;
  constexpr size_t AHEAD = 8;
  for (size_t li = 0; li < program_.size(); ++li) {
    if (fetch_ahead && li + AHEAD < program_.size()) {
      const LineShape& next = shape_store_[program_[li + AHEAD]];
      if (next.kind == LineShape::Kind::instruction && next.detail == LineShape::NO_DETAIL)
        names->prefetch(leading_name(next.rest()));
    }
    const LineShape& shape = shape_store_[program_[li]];
    switch (shape.cond) {
      case LineShape::Cond::if_: {
        auto v = eval_at(shape.rest(), pc(), false);
        bool cond = v && *v != 0;
        stack.push_back({active, cond});
        active = active && cond;
        continue;
      }
      case LineShape::Cond::else_: {
        if (stack.empty()) {
          const SourceLine& at = line_at(li);
          throw AsmError(at.file + ":" + std::to_string(at.line_no) + ": ELSE without IF");
        }
        Frame& top = stack.back();
        active = top.outer && !top.cond;
        top.cond = !top.cond;
        continue;
      }
      case LineShape::Cond::endif: {
        if (stack.empty()) {
          const SourceLine& at = line_at(li);
          throw AsmError(at.file + ":" + std::to_string(at.line_no) + ": ENDIF without IF");
        }
        active = stack.back().outer;
        stack.pop_back();
        continue;
      }
      case LineShape::Cond::none:
        break;
    }
    if (ended || !active || shape.kind == LineShape::Kind::empty) continue;
    // A plain instruction line, the usual line, needs to know where it is
    // only when it fails.
    if (shape.kind == LineShape::Kind::instruction && shape.label_count == 0 && !track_lines) {
      try {
        instruction_shaped(shape, emit);
      } catch (const AsmError& e) {
        throw AsmError(format_diagnostic(line_at(li), e.message()));
      }
      continue;
    }
    const SourceLine& at = line_at(li);
    try {
      handle_shaped(at, shape, emit);
    } catch (const AsmError& e) {
      throw AsmError(format_diagnostic(at, e.message()));
    }
  }
  if (!stack.empty()) throw AsmError("missing ENDIF");
}

void Assembler::handle_line(const SourceLine& line, bool emit) {
  handle_shaped(line, shape_of(line.text), emit);
}

void Assembler::handle_shaped(const SourceLine& line, const LineShape& shape, bool emit) {
  if (shape.kind == LineShape::Kind::empty) return;

  Int before_pc = pc();
  Segment& seg = *cur;
  // Rows and spans (emitting pass only): where this line's first byte goes.
  const bool capture = emit && tracks_lines();
  size_t before_len = 0;
  std::uint64_t before_emits = 0;
  if (capture) {
    before_emits = seg.emit_count;
    Int off = std::max<Int>(0, seg.pc - seg.origin);
    before_len = std::min(seg.data.size(), static_cast<size_t>(std::min<Int>(off, MAX_SEGMENT_BYTES)));
  }

  for (std::uint32_t k = 0; k < shape.label_count; ++k)
    define_label_id(label_pool_[shape.labels_at + k], before_pc, line);

  switch (shape.kind) {
    case LineShape::Kind::empty:
      return;
    case LineShape::Kind::labels_only:
      break;
    case LineShape::Kind::constant:
      set_constant(names->name(shape.const_id), shape.rest(), emit);
      if (emit && record_line_spans) constant_defs.emplace(shape.const_id, DefSite{line.file, line.line_no});
      return;
    case LineShape::Kind::directive:
      directive_shaped(shape, line, emit);
      break;
    case LineShape::Kind::pseudo:
      pseudo(op_of(shape), shape.rest(), line, emit);
      break;
    case LineShape::Kind::instruction:
      instruction_shaped(shape, emit);
      break;
  }
  if (capture) line_done(line, seg, before_pc, before_len, before_emits);
}

void Assembler::line_done(const SourceLine& line, const Segment& before_seg, Int before_pc,
                          size_t before_len, std::uint64_t before_emits) {
  // What the line wrote into the segment it began in (which stays where it
  // is for the whole pass).
  std::span<const std::uint8_t> data;
  if (before_seg.emit_count != before_emits && before_seg.write_end > before_len) {
    data = std::span<const std::uint8_t>(before_seg.data.data() + before_len,
                                         before_seg.write_end - before_len);
  }
  if (listing_sink)
    listing_sink->add_row(ListingRow{line.file, line.line_no, before_seg.name, before_pc, data,
                                     trim_right_view(line.text)});
  if (record_line_spans && !in_pseudo_ && !data.empty()) {
    // A counter moved on past the data (a forward ORG) leaves fill before
    // the line's first byte: the fill is not the line's.
    size_t first = before_len;
    const Int at = before_pc - before_seg.origin;
    if (at > static_cast<Int>(first) && at < static_cast<Int>(before_len + data.size()))
      first = static_cast<size_t>(at);
    line_spans.push_back(LineSpan{line.file, line.line_no, before_seg.number,
                                  static_cast<std::uint32_t>(first),
                                  static_cast<std::uint32_t>(before_len + data.size() - first)});
  }
}

void Assembler::define_label(std::string_view name, Int value, const SourceLine& line) {
  if (!is_identifier(name)) throw AsmError("bad label name: " + std::string(name));
  define_label_id(names->intern(name), value, line);
}

void Assembler::define_label_id(int id, Int value, const SourceLine& line) {
  const std::string_view name = names->name(id);
  auto i = static_cast<size_t>(id);
  if (i >= pass_label_defs.size()) pass_label_defs.resize(std::max(i + 1, names->size()));
  PassLabelDef& def = pass_label_defs[i];
  if (def.pass == pass_stamp) {
    throw AsmError("duplicate label: " + std::string(name) + "\n  first defined at " +
                   def.site.file + ":" + std::to_string(def.site.line_no));
  }
  // A label met in an earlier pass already has its first definition.
  if (def.pass == 0) symbol_defs.emplace(id, DefSite{line.file, line.line_no});
  def.site = DefSite{line.file, line.line_no};
  def.pass = pass_stamp;
  symbols.set(id, low_bits(value, 32));
  if (record_label_segments && emitting_ && cur) label_segments[id] = cur->name;
}

void Assembler::set_constant(std::string_view name, std::string_view expr, bool emit) {
  auto value = eval(expr, emit);
  if (!value) return;
  int id = names->intern(name);
  constants.set(id, *value);
  symbols.set(id, *value);
}

void Assembler::select_segment(const std::string& name, std::optional<Int> origin,
                               std::optional<Int> size, std::optional<Int> fill) {
  auto it = segments.find(name);
  if (it == segments.end()) {
    it = segments.emplace(name, Segment(name, origin, size, fill)).first;
    it->second.number = static_cast<std::uint32_t>(segment_order.size());
    segment_order.push_back(name);
  }
  Segment& s = it->second;
  if (origin) s.origin = *origin;
  if (size) s.size = *size;
  if (fill) s.fill = static_cast<int>(low_bits(*fill, 8));
  if (s.data.empty() && s.pc == 0) s.pc = s.origin;
  cur = &s;
}

void Assembler::counter_overflow() {
  throw AsmError("location counter overflow in segment " + cur->name);
}

Assembler& command_assembler(std::vector<std::string> include_paths) {
  static Assembler* held = nullptr;  // stays reachable until the process ends
  delete held;
  held = new Assembler(std::move(include_paths));
  return *held;
}
