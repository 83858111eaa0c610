#pragma once
// One assembly run: the text stages, the analysed program and the pass loop,
// which hands each line to its handler (passes/encoder, directives, pseudo)
// with the narrow PassContext. Where each part lives: assembler.cpp (the run
// and its result), text/ (source_loader.cpp, macros.cpp, local_labels.cpp),
// passes/ (program.cpp: line analysis; pass_loop.cpp: passes, lines, labels,
// constants, listing capture; diagnostics.cpp, checks.cpp). What a run
// produced is handed on as one AssemblyResult (result/); the writers under
// src/output/ read only that.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "asm/expr/expr.h"
#include "asm/expr/symbol_table.h"
#include "asm/passes/line_analysis.h"
#include "asm/passes/pass_context.h"
#include "asm/passes/segment.h"
#include "asm/result/assembly_result.h"
#include "asm/result/listing_sink.h"
#include "asm/text/source_line.h"
#include "base/asm_error.h"
#include "base/numbers.h"
#include "base/owned_text_index.h"

// A macro: parameter names in declaration order and the body lines.
struct Macro {
  std::vector<std::string> params;
  std::vector<SourceLine> body;
};

// What a line's text is, worked out once per distinct text and reused by
// every pass. A program has as many shapes as distinct lines, so the fields
// are packed into sixteen bytes: the operand text is a place in the shape's
// own line text, and what does not fit the narrow fields (a very long line,
// many labels, a program of very many first words, an IF without a
// condition) is in a wide record of its own. The assembler reads the packed
// fields (op_of, rest_of, the labels in handle_shaped).
struct LineShape {
  // How the pass loop sees the line: conditional-assembly keywords first.
  enum class Cond : std::uint8_t { none, if_, else_, endif };
  // How the line handler sees it.
  enum class Kind : std::uint8_t { empty, labels_only, constant, directive, pseudo, instruction };

  Cond cond() const { return static_cast<Cond>(form_ >> 4); }
  Kind kind() const { return static_cast<Kind>(form_ & 15); }
  bool has_labels() const { return label_count_ != 0; }
  // An instruction without labels: the line the pass loop takes the short way.
  bool plain_instruction() const {
    return form_ == static_cast<std::uint8_t>(Kind::instruction) && label_count_ == 0;
  }
  // Constant definition: the name id (such a line has no handler analysis).
  int const_id() const { return static_cast<int>(detail); }

  // Instruction, pseudo-instruction, directive: the number of the handler's
  // own analysis of the operands in the assembler's store for that kind,
  // made when the line is first handled.
  static constexpr std::uint32_t NO_DETAIL = UINT32_MAX;
  mutable std::uint32_t detail = NO_DETAIL;

 private:
  friend class Assembler;
  // label_count_: the count, or MANY_LABELS for a wide shape with labels.
  static constexpr std::uint8_t MANY_LABELS = UINT8_MAX;
  // op_: WIDE for a shape whose fields are in its wide record.
  static constexpr std::uint16_t WIDE = UINT16_MAX;
  static constexpr std::uint16_t MAX_PLACE = UINT16_MAX;
  std::uint8_t form_ = 0;  // kind, and the condition keyword in the high half
  std::uint8_t label_count_ = 0;
  // Directive, pseudo-instruction, instruction: the first word's spelling
  // (directive: lower case; others: upper case), by number: see op_of.
  std::uint16_t op_ = 0;
  // The operand text (IF: the condition; constant definition: the
  // expression): where it is in the line text and its length.
  std::uint16_t rest_at_ = 0;
  std::uint16_t rest_size_ = 0;
  // One label: its id. More: where their ids begin in the label pool. Wide:
  // the wide record's number.
  std::uint32_t label_ = 0;
};

// What analyse_line learns about a line text: comment stripped, leading
// labels, constant form, first word and operand text. The program keeps it
// packed, as a LineShape.
struct LineAnalysis {
  LineShape::Cond cond = LineShape::Cond::none;
  LineShape::Kind kind = LineShape::Kind::empty;
  // Leading labels, interned: label_count ids from labels_at in the
  // assembler's label pool.
  std::uint32_t label_count = 0;
  std::uint32_t labels_at = 0;
  union {
    int const_id = -1;    // constant definition: name id
    std::uint32_t op_id;  // the others: the first word's spelling, by number
  };
  // Directive, pseudo-instruction, instruction: the operand text. IF: the
  // condition ("0" when none). Constant definition: the expression.
  std::string_view rest() const { return rest_; }
  void set_rest(std::string_view text) { rest_ = text; }

 private:
  std::string_view rest_;
};

// The run's paths and line texts live in it (see TextStore); the first base
// of Assembler, so that it is current before anything else is made and until
// everything else is gone.
struct RunTextStore {
  std::shared_ptr<TextStore> text_store_ = std::make_shared<TextStore>();
  CurrentTextStore current_text_store_{text_store_.get()};
};

// The pass context is a base, not a member: the handlers get exactly it, and
// the pass loop reaches its state without a hop.
class Assembler : private RunTextStore, public PassContext {
 public:
  explicit Assembler(std::vector<std::string> include_paths = {});
  Assembler(const Assembler&) = delete;
  Assembler& operator=(const Assembler&) = delete;

  // The whole run: text stages, sizing passes, emitting pass, warnings. The
  // tables go into the result; the engine keeps only its caches.
  AssemblyResult run(const std::string& source_path);

  // The same run, leaving the tables in the engine (for tests that look at
  // them); take_result hands them on afterwards.
  void assemble_tables(const std::string& source_path);
  AssemblyResult take_result();

  // ---- Fields (see the data model; the pass state is in PassContext) ----
  // When set, asked first for the text of each source file by its canonical
  // path (the language server's unsaved editor texts and files it would
  // generate); no text means the file on disk.
  std::function<std::optional<std::string>(const std::string& path)> source_text;
  // Passes run by the last assemble_tables, the emitting pass included.
  int passes_run = 0;
  // Label definitions of the current pass, by name id; an entry counts only
  // when its stamp is the current pass's.
  struct PassLabelDef {
    DefSite site;
    std::uint32_t pass = 0;
  };
  std::vector<PassLabelDef> pass_label_defs;
  std::uint32_t pass_stamp = 1;
  DefSites symbol_defs;  // by name id, first definition in the run
  // The segment each label was defined in during the emitting pass, by name
  // id; kept only when a caller asks for it (the emulator label files).
  bool record_label_segments = false;
  std::vector<std::uint32_t> label_segments;  // segment numbers or NO_SEGMENT
  // When set, the emitting pass hands it a row for every line it handles
  // (only for a listing: the plain instruction line skips that work).
  ListingSink* listing_sink = nullptr;
  // Where each line's bytes went, kept only when a caller asks for it.
  bool record_line_spans = false;
  ProgramSpans line_spans;  // the places are filled in by take_result
  std::unordered_map<int, DefSite> constant_defs;  // kept with the spans: first definition by name id
  std::vector<LineSpan> call_spans;  // kept with the spans (see AssemblyResult)
  ProgramRefs refs;
  // Each macro expansion's lines in the program (set by the macro stage) and
  // the invocation they came from.
  struct MacroCall {
    std::uint32_t first = 0, count = 0;
    FilePath file;
    std::int32_t line_no = 0;
  };
  std::vector<MacroCall> macro_calls;
  std::unordered_map<std::string, Macro> macros;     // by upper-cased name
  Int macro_expansion_counter = 0;
  std::map<std::string, std::string> local_expansions;  // ".name" / ".name@line" -> global name
  std::vector<std::string> warnings;

  // ---- Pass loop (passes/pass_loop.cpp) and program (passes/program.cpp) -
  void reset_for_pass();
  // Takes over the lines the text stages made as the program the passes run
  // (freeing them as it goes), analysing each distinct text once.
  void set_program(LineList&& lines);
  // How many distinct line texts the program has.
  size_t distinct_lines() const { return shape_texts_.size(); }
  // One pass over the program.
  void pass_program(bool emit);
  void handle_line(const SourceLine& line, bool emit);
  void define_label(std::string_view name, Int value, const SourceLine& line);
  void set_constant(std::string_view name, std::string_view expr, bool emit);
  // Where a line began in the segment current then: its counter, where its
  // first byte goes in the segment's data and the segment's emit count.
  struct LineStart {
    Int pc = 0;
    size_t len = 0;
    std::uint64_t emits = 0;
  };
  // These three run for every line of the emitting pass when spans are
  // kept: inline, defined beside the pass loop, their only caller.
  inline LineStart line_start(const Segment& seg) const;
  // Hands on what a line wrote (emitting pass, when rows or spans are
  // kept); before_seg is the segment current when it began.
  [[gnu::always_inline]] inline void line_done(const SourceLine& line, const Segment& before_seg,
                                               const LineStart& start);
  // Records the names an instruction line's operand reads (when spans are
  // kept), as read on the program line the emitting pass is at: a
  // pseudo-instruction's generated lines count as its own line.
  inline void instruction_refs(const LineShape& shape);
  // Records the names a BYTE or WORD line's values read (when spans are kept).
  void data_refs(const DirectiveShape& d);

  // A shape's first word, and its operand text (n: the shape's number).
  std::string_view op_of(const LineShape& shape) const {
    return op_texts_[shape.op_ == LineShape::WIDE ? wide_shapes_[shape.label_].op_id : shape.op_];
  }
  std::string_view rest_of(const LineShape& shape, std::uint32_t n) const {
    if (shape.op_ == LineShape::WIDE) [[unlikely]]
      return wide_shapes_[shape.label_].rest;
    return {shape_texts_.text(n).data() + shape.rest_at_, shape.rest_size_};
  }

  // ---- Source loading (source_loader.cpp) -------------------------------
  // Keeps a source file's text for the lines that view it; the texts are let
  // go once set_program has copied the distinct lines it keeps.
  std::string_view keep_source(ReturnedText&& text) {
    return source_texts_.emplace_back(std::move(text)).view();
  }
  LineList load_source(const std::string& path, const std::vector<std::string>& stack);

  // ---- Macros (macros.cpp) and local labels (local_labels.cpp) ----------
  LineList collect_macros_and_expand(const LineList& lines);
  std::vector<SourceLine> expand_macro_line(const SourceLine& line);
  LineList expand_local_labels(const LineList& lines);
  // The same, taking over the lines instead of copying every one of them.
  LineList collect_macros_and_expand(LineList&& lines);
  LineList expand_local_labels(LineList&& lines);

  // ---- Diagnostics (diagnostics.cpp) ------------------------------------
  std::string format_diagnostic(const SourceLine& line, const std::string& msg);
  std::string diagnostic_hint(const std::string& msg, const SourceLine& line);

  // ---- End-of-run checks (checks.cpp) -----------------------------------
  void build_warnings();

 private:
  // n: the shape's number.
  void handle_shaped(const SourceLine& line, const LineShape& shape, std::uint32_t n, bool emit);
  // The labels of a shape with more than one, or a wide one.
  void define_labels(const LineShape& shape, Int value, const SourceLine& line);
  // The handlers, with their analyses cached on the line's shape.
  void instruction_shaped(const LineShape& shape, std::uint32_t n, bool emit);
  // The words of shape n, for the encoder (see InstructionWordsSource).
  static InstructionWords words_of(const void* assembler, std::uint32_t n);
  void directive_shaped(const LineShape& shape, std::uint32_t n, const SourceLine& line, bool emit);
  void pseudo(std::string_view upper, std::string_view rest, const SourceLine& line, bool emit);
  // The emitting pass seeded with `seed`. Tentative: returns false, instead
  // of failing, when a line fails or the pass ends with a table other than
  // the seed.
  bool emitting_pass(const SymbolTable& seed, bool tentative);
  LineAnalysis analyse_line(std::string_view text);
  // The analysis of `text` (a shape's key) as the program keeps it, into s.
  [[gnu::always_inline]] inline void pack_shape(LineShape& s, const LineAnalysis& analysis,
                                                std::string_view text);
  void define_label_id(int id, Int value, const SourceLine& line);

  // Shapes by line text: the shape of text number n of shape_texts_ is
  // shape_store_[n].
  std::uint32_t shape_number(std::string_view text) { return shape_number(text, text_hash(text)); }
  std::uint32_t shape_number(std::string_view text, std::uint64_t hash);
  OwnedTextIndex shape_texts_;
  StableVector<LineShape> shape_store_;
  std::vector<int> label_pool_;  // the leading label ids of shapes with more than one
  // The fields of a shape too wide for its packed ones.
  struct WideShape {
    std::uint32_t label_count;
    std::uint32_t labels_at;
    std::uint32_t op_id;
    std::string_view rest;  // views the shape's key, or a static text
  };
  std::vector<WideShape> wide_shapes_;
  // Upper- and lower-cased first words, numbered for the shapes' op_id.
  std::uint32_t op_number(std::string&& text);
  std::unordered_map<std::string, std::uint32_t> op_ids_;
  std::vector<std::string_view> op_texts_;  // views op_ids_'s keys
  // Each first word as written: how the line handler sees it, and its number.
  struct OpSpelling {
    LineShape::Kind kind;
    std::uint32_t op_id;
  };
  OpSpelling classify_op(std::string_view op);
  absl::flat_hash_map<std::string, OpSpelling> op_spellings_;
  // The handlers' analyses, by a shape's `detail`.
  StableVector<InstrShape> instr_shapes_;
  std::vector<int> ref_pool_;  // the name ids instruction operands refer to
  DirectiveStore dir_store_;
  std::vector<std::shared_ptr<const PseudoExpansion>> pseudo_shapes_;
  // The program after the text stages, four bytes a line: its shape number,
  // whose key is the line's text. Where lines come from is kept by runs of
  // lines that follow each other in one file.
  struct LineRun {
    std::uint32_t first;    // index of the run's first line
    std::uint32_t line_no;  // that line's number in its file
    FilePath file;
  };
  std::vector<std::uint32_t> program_;
  std::vector<LineRun> program_runs_;
  std::deque<ReturnedText> source_texts_;  // see keep_source
  bool emitting_ = false;
  // From this many lines on, the tables of distinct lines and names outgrow
  // the processor's caches and fetching their slots ahead pays; below, it
  // costs more than it saves (measured at 200,000 lines: 7% slower; at
  // 1,000,000: 10% faster).
  static constexpr size_t FETCH_AHEAD_LINES = 500000;
  // Rows or spans are kept: in the emitting pass every line goes the long way.
  bool tracks_lines() const { return listing_sink || record_line_spans; }
  // Inside a pseudo-instruction's generated lines: the line itself spans them.
  bool in_pseudo_ = false;
  // The expansion the emitting pass is in (when spans are kept), and the one
  // the last call span belongs to.
  const MacroCall* in_call_ = nullptr;
  const MacroCall* last_call_ = nullptr;
  // The program line the emitting pass is at (when spans are kept), and
  // where the last span ended: the next one usually starts there.
  std::uint32_t line_index_ = 0;
  std::uint32_t span_end_segment_ = 0;
  std::uint32_t span_end_offset_ = 0;
};
