// The pass loop: sizing passes until the addresses settle, then the emitting
// pass; each line goes to its handler with the pass context.
#include <algorithm>
#include <memory>

#include "asm/assembler.h"
#include "asm/expr/expr_names.h"
#include "asm/passes/directives.h"
#include "asm/passes/encoder.h"
#include "asm/passes/pseudo.h"
#include "asm/text/text_scan.h"
#include "base/unicode_text.h"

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
  line_spans.count = 0;
  line_spans.starts.clear();
  call_spans.clear();
  refs.ids.clear();
  if (record_line_spans) {
    line_spans.sizes.reset(program_.size());
    refs.counts.reset(program_.size());
    // References are mostly one a line or fewer: grown once, not by doubling
    // over a large program. The room is only reserved, so memory not used is
    // never touched.
    refs.ids.reserve(program_.size());
  }
  last_call_ = nullptr;
  // A dropped try may have placed labels this pass does not define.
  if (record_label_segments) label_segments.assign(label_segments.size(), NO_SEGMENT);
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

void Assembler::reset_for_pass() {
  symbols.clear();
  symbols.overlay(constants);
  clear_segments();
  ended = false;
  ++pass_stamp;  // forgets every label definition of the previous pass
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
  // Where a line is (its text left as it was: spans need only the place).
  auto place_at = [&](size_t li) -> const SourceLine& {
    while (run + 1 < program_runs_.size() && program_runs_[run + 1].first <= li) ++run;
    const LineRun& r = program_runs_[run];
    line.file = r.file;
    line.line_no = static_cast<std::int32_t>(r.line_no + (li - r.first));
    return line;
  };
  // The line as diagnostics, labels and the listing see it.
  auto line_at = [&](size_t li) -> const SourceLine& {
    place_at(li);
    line.text = LineText::viewing(shape_texts_.text(program_[li]));
    return line;
  };
  // The first pass analyses each instruction line's operand when it first
  // meets the line, and looks the operand's name up then, usually long after
  // the name was first met: in a large program the name's slot is fetched a
  // few lines ahead.
  const bool fetch_ahead = program_.size() >= FETCH_AHEAD_LINES;
  constexpr size_t AHEAD = 8;
  // An instruction line on one of the short paths below: where it is, is
  // looked up only when it fails.
  auto instruction_at = [&](const LineShape& shape, std::uint32_t n, size_t li) __attribute__((always_inline)) {
    try {
      instruction_shaped(shape, n, emit);
    } catch (const ImageTooLarge&) {
      throw;
    } catch (const AsmError& e) {
      throw AsmError(format_diagnostic(line_at(li), e.message()));
    }
  };
  const bool track_calls = emit && record_line_spans && !macro_calls.empty();
  const bool spans_only = emit && record_line_spans && !listing_sink;
  size_t call = 0;
  for (size_t li = 0; li < program_.size(); ++li) {
    if (fetch_ahead && li + AHEAD < program_.size()) {
      const std::uint32_t next_n = program_[li + AHEAD];
      const LineShape& next = shape_store_[next_n];
      if (next.kind() == LineShape::Kind::instruction && next.detail == LineShape::NO_DETAIL)
        names->prefetch(leading_name(rest_of(next, next_n)));
    }
    const std::uint32_t n = program_[li];
    const LineShape& shape = shape_store_[n];
    switch (shape.cond()) {
      case LineShape::Cond::if_: {
        auto v = eval_at(rest_of(shape, n), pc(), false);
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
    if (ended || !active || shape.kind() == LineShape::Kind::empty) continue;
    // A plain instruction line, the usual line, needs to know where it is
    // only when it fails.
    if (shape.plain_instruction() && !track_lines) {
      instruction_at(shape, n, li);
      continue;
    }
    if (track_calls) {
      while (call < macro_calls.size() && macro_calls[call].first + macro_calls[call].count <= li) ++call;
      in_call_ = call < macro_calls.size() && macro_calls[call].first <= li ? &macro_calls[call] : nullptr;
    }
    // When only spans are kept, such a line outside a macro expansion needs
    // its place once it is done, not the whole line handling.
    if (spans_only && shape.plain_instruction() && !in_call_) {
      const LineStart start = line_start(*cur);
      Segment& seg = *cur;
      instruction_at(shape, n, li);
      line_index_ = static_cast<std::uint32_t>(li);
      instruction_refs(shape);
      line_done(line, seg, start);
      continue;
    }
    line_index_ = static_cast<std::uint32_t>(li);
    const SourceLine& at = line_at(li);
    try {
      handle_shaped(at, shape, n, emit);
    } catch (const ImageTooLarge&) {
      throw;
    } catch (const AsmError& e) {
      throw AsmError(format_diagnostic(at, e.message()));
    }
  }
  in_call_ = nullptr;
  if (!stack.empty()) throw AsmError("missing ENDIF");
}

void Assembler::handle_line(const SourceLine& line, bool emit) {
  const std::uint32_t n = shape_number(line.text);
  handle_shaped(line, shape_store_[n], n, emit);
}

void Assembler::handle_shaped(const SourceLine& line, const LineShape& shape, std::uint32_t n,
                              bool emit) {
  if (shape.kind() == LineShape::Kind::empty) return;

  Int before_pc = pc();
  Segment& seg = *cur;
  // Rows and spans (emitting pass only): where this line's first byte goes.
  const bool capture = emit && tracks_lines();
  const LineStart start = capture ? line_start(seg) : LineStart{};

  if (shape.label_count_ == 1) define_label_id(static_cast<int>(shape.label_), before_pc, line);
  else if (shape.has_labels()) define_labels(shape, before_pc, line);

  switch (shape.kind()) {
    case LineShape::Kind::empty:
      return;
    case LineShape::Kind::labels_only:
      break;
    case LineShape::Kind::constant:
      set_constant(names->name(shape.const_id()), rest_of(shape, n), emit);
      if (emit && record_line_spans) constant_defs.emplace(shape.const_id(), DefSite{line.file, line.line_no});
      return;
    case LineShape::Kind::directive:
      directive_shaped(shape, n, line, emit);
      if (emit && record_line_spans) data_refs(dir_store_.shapes[shape.detail]);
      break;
    case LineShape::Kind::pseudo:
      pseudo(op_of(shape), rest_of(shape, n), line, emit);
      break;
    case LineShape::Kind::instruction:
      instruction_shaped(shape, n, emit);
      if (emit && record_line_spans) instruction_refs(shape);
      break;
  }
  if (capture) line_done(line, seg, start);
}

void Assembler::define_labels(const LineShape& shape, Int value, const SourceLine& line) {
  std::uint32_t at = shape.label_;
  std::uint32_t count = shape.label_count_;
  if (shape.op_ == LineShape::WIDE) {
    at = wide_shapes_[shape.label_].labels_at;
    count = wide_shapes_[shape.label_].label_count;
  }
  for (std::uint32_t k = 0; k < count; ++k) define_label_id(label_pool_[at + k], value, line);
}

Assembler::LineStart Assembler::line_start(const Segment& seg) const {
  const Int off = std::max<Int>(0, seg.pc - seg.origin);
  return LineStart{seg.pc, std::min(seg.data.size(), static_cast<size_t>(std::min<Int>(off, MAX_SEGMENT_BYTES))),
                   seg.emit_count};
}

[[gnu::always_inline]] inline void Assembler::instruction_refs(const LineShape& shape) {
  // The names the operand is evaluated with, not identifiers in its text:
  // "LDA #$AB" reads no name, even where a symbol AB exists.
  const InstrShape& is = instr_shapes_[shape.detail];
  switch (is.operand) {
    case InstrShape::Operand::name:
      if (is.refs_count) refs.add(is.name, line_index_);
      return;
    case InstrShape::Operand::name_offset:
      if (is.refs_count) refs.add(is.name_offset.name, line_index_);
      return;
    case InstrShape::Operand::number:
      return;
    case InstrShape::Operand::compiled:
      if (is.compiled)
        for_each_name(*is.compiled, [&](int id) { refs.add(id, line_index_); });
      return;
  }
}

void Assembler::data_refs(const DirectiveShape& d) {
  auto add = [&](int id) { refs.add(id, line_index_); };
  if (d.kind != DirectiveKind::byte && d.kind != DirectiveKind::word) return;
  for (std::uint32_t k = 0; k < d.count; ++k) {
    const DataItem& item = dir_store_.items[d.at + k];
    if (item.expr) for_each_name(*item.expr, add);
    else if (item.count == DataItem::IN_PLACE) add(dir_store_.in_place[item.at].name);
  }
}

void Assembler::line_done(const SourceLine& line, const Segment& before_seg, const LineStart& start) {
  const Int before_pc = start.pc;
  const size_t before_len = start.len;
  const std::uint64_t before_emits = start.emits;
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
    const auto size = static_cast<std::uint32_t>(before_len + data.size() - first);
    const auto offset = static_cast<std::uint32_t>(first);
    if (line_spans.count == 0 || span_end_segment_ != before_seg.number || span_end_offset_ != offset)
      line_spans.starts.push_back(ProgramSpans::Start{line_spans.count, before_seg.number, offset});
    line_spans.sizes.set(line_index_, size);
    ++line_spans.count;
    span_end_segment_ = before_seg.number;
    span_end_offset_ = offset + size;
    // The invocation line spans its expansion: one span while the bytes run on.
    if (in_call_) {
      LineSpan* last = call_spans.empty() ? nullptr : &call_spans.back();
      if (last_call_ == in_call_ && last->segment == before_seg.number &&
          last->offset + last->size == first) {
        last->size += size;
      } else {
        call_spans.push_back(LineSpan{in_call_->file, in_call_->line_no, before_seg.number,
                                      static_cast<std::uint32_t>(first), size});
        last_call_ = in_call_;
      }
    }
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
  if (record_label_segments && emitting_ && cur) {
    if (i >= label_segments.size()) label_segments.resize(std::max(i + 1, names->size()), NO_SEGMENT);
    label_segments[i] = cur->number;
  }
}

void Assembler::set_constant(std::string_view name, std::string_view expr, bool emit) {
  auto value = eval(expr, emit);
  if (!value) return;
  int id = names->intern(name);
  constants.set(id, *value);
  symbols.set(id, *value);
}

InstructionWords Assembler::words_of(const void* assembler, std::uint32_t n) {
  const auto& a = *static_cast<const Assembler*>(assembler);
  const LineShape& shape = a.shape_store_[n];
  return {a.op_of(shape), a.rest_of(shape, n)};
}

void Assembler::instruction_shaped(const LineShape& shape, std::uint32_t n, bool emit) {
  if (shape.detail == LineShape::NO_DETAIL) {
    shape.detail = static_cast<std::uint32_t>(instr_shapes_.size());
    instr_shapes_.push_back(analyse_instruction(*this, op_of(shape), rest_of(shape, n), ref_pool_));
  }
  encode_instruction(*this, instr_shapes_[shape.detail], ref_pool_.data(),
                     InstructionWordsSource{words_of, this, n}, emit);
}

void Assembler::directive_shaped(const LineShape& shape, std::uint32_t n, const SourceLine& line,
                                 bool emit) {
  if (shape.detail == LineShape::NO_DETAIL) {
    shape.detail = analyse_directive(*this, dir_store_, op_of(shape), rest_of(shape, n));
  }
  handle_directive(*this, dir_store_, shape.detail, line, emit);
}

void Assembler::pseudo(std::string_view upper, std::string_view rest, const SourceLine& line,
                       bool emit) {
  // The expansion is cached on the line's shape, so passes only re-feed it.
  std::shared_ptr<const PseudoExpansion> x;
  const std::uint32_t n = shape_number(line.text);
  const LineShape& shape = shape_store_[n];
  bool cacheable =
      shape.kind() == LineShape::Kind::pseudo && op_of(shape) == upper && rest_of(shape, n) == rest;
  if (cacheable && shape.detail != LineShape::NO_DETAIL) {
    x = pseudo_shapes_[shape.detail];
  } else {
    x = std::make_shared<const PseudoExpansion>(expand_pseudo(*this, upper, rest));
    if (cacheable) {
      shape.detail = static_cast<std::uint32_t>(pseudo_shapes_.size());
      pseudo_shapes_.push_back(x);
    }
  }
  if (!x->error.empty()) throw AsmError(x->error);

  SourceLine generated{line.file, line.line_no, {}};
  // The generated lines' bytes are the pseudo-instruction line's own span.
  struct InPseudo {
    bool& flag;
    ~InPseudo() { flag = false; }
  } in_pseudo{in_pseudo_};
  in_pseudo_ = true;
  for (size_t i = 0; i < x->lines.size(); ++i) {
    generated.text = LineText::viewing(pseudo_line(*this, *x, i));  // x outlives the call
    handle_line(generated, emit);
  }
}
