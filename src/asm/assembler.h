#pragma once
// The state of one assembly run and the operations that share it. Each stage
// lives in its own file: assembler.cpp (passes, lines, labels, constants,
// segments, listing capture), text/ (source_loader.cpp, macros.cpp,
// local_labels.cpp), passes/ (encoder.cpp, directives.cpp, pseudo.cpp,
// diagnostics.cpp, checks.cpp), and the writers under src/output/.
#include <cstdint>
#include <deque>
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

#include "base/asm_error.h"
#include "asm/passes/directives.h"
#include "asm/passes/encoder.h"
#include "asm/expr/expr.h"
#include "base/owned_text_index.h"
#include "base/numbers.h"
#include "asm/passes/opcodes.h"
#include "asm/passes/segment.h"
#include "asm/text/source_line.h"
#include "asm/expr/symbol_table.h"
#include "base/file_write.h"
#include "output/listing_file.h"

// Where a label was defined.
struct DefSite {
  FilePath file;
  Int line_no = 0;
};

// Sites by name id, in one flat array: a program defines tens of thousands
// of labels, and a hash map would cost several times as much. Iteration
// gives (id, site) pairs in id order.
class DefSites {
 public:
  bool contains(int id) const {
    auto i = static_cast<size_t>(id);
    return id >= 0 && i < present_.size() && present_[i];
  }
  // The site of id, made empty when it has none yet.
  DefSite& operator[](int id) {
    auto i = static_cast<size_t>(id);
    if (i >= sites_.size()) {
      sites_.resize(i + 1);
      present_.resize(i + 1, 0);
    }
    present_[i] = 1;
    return sites_[i];
  }
  const DefSite& at(int id) const {
    if (!contains(id)) throw std::out_of_range("no definition site for this name");
    return sites_[static_cast<size_t>(id)];
  }
  // Keeps a site already there, like a map's emplace.
  void emplace(int id, DefSite site) {
    if (!contains(id)) (*this)[id] = std::move(site);
  }

  class const_iterator {
   public:
    const_iterator(const DefSites* s, size_t i) : s_(s), i_(i) { skip(); }
    std::pair<int, const DefSite&> operator*() const {
      return {static_cast<int>(i_), s_->sites_[i_]};
    }
    const_iterator& operator++() {
      ++i_;
      skip();
      return *this;
    }
    bool operator==(const const_iterator& o) const { return i_ == o.i_; }
    bool operator!=(const const_iterator& o) const { return i_ != o.i_; }

   private:
    void skip() {
      while (i_ < s_->present_.size() && !s_->present_[i_]) ++i_;
    }
    const DefSites* s_;
    size_t i_;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, present_.size()}; }

 private:
  std::vector<DefSite> sites_;
  std::vector<unsigned char> present_;
};

// A macro: parameter names in declaration order and the body lines.
struct Macro {
  std::vector<std::string> params;
  std::vector<SourceLine> body;
};

// A pseudo-instruction's generated lines (pseudo.cpp), cached by line shape.
struct PseudoExpansion;

// What a line's text is, worked out once per distinct text and reused by
// every pass: comment stripped, leading labels, constant form, first word and
// operand text.
struct LineShape {
  // How the pass loop sees the line: conditional-assembly keywords first.
  enum class Cond : std::uint8_t { none, if_, else_, endif };
  // How the line handler sees it.
  enum class Kind : std::uint8_t { empty, labels_only, constant, directive, pseudo, instruction };
  // A program has as many shapes as distinct lines, so the fields are
  // packed: thirty-two bytes a shape.
  Cond cond = Cond::none;
  Kind kind = Kind::empty;
  // Leading labels, interned: label_count ids from labels_at in the
  // assembler's label pool.
  std::uint32_t label_count = 0;
  std::uint32_t labels_at = 0;
  union {
    int const_id = -1;  // constant definition: name id
    // Directive, pseudo-instruction, instruction: the first word's spelling
    // (directive: lower case; others: upper case), by number: see
    // Assembler::op_of.
    std::uint32_t op_id;
  };
  // Instruction, pseudo-instruction, directive: the number of the handler's
  // own analysis of the operands in the assembler's store for that kind,
  // made when the line is first handled.
  static constexpr std::uint32_t NO_DETAIL = UINT32_MAX;
  mutable std::uint32_t detail = NO_DETAIL;

  // Directive, pseudo-instruction, instruction: the operand text.
  // IF: the condition ("0" when none). Constant definition: the expression.
  // It views the line text the shape was made from, which outlives the shape.
  std::string_view rest() const { return {rest_at_, rest_size_}; }
  void set_rest(std::string_view text) {
    rest_at_ = text.data();
    rest_size_ = static_cast<std::uint32_t>(text.size());
  }

 private:
  std::uint32_t rest_size_ = 0;
  const char* rest_at_ = "";
};

class Assembler {
 public:
  explicit Assembler(std::vector<std::string> include_paths = {});

  // The whole run: text stages, sizing passes, emitting pass, warnings, files.
  void assemble(const std::string& source_path, const std::string& out_path,
                const std::optional<std::string>& symbol_path = std::nullopt,
                const std::optional<std::string>& listing_path = std::nullopt,
                const std::optional<std::string>& map_path = std::nullopt,
                const std::optional<std::string>& hex_path = std::nullopt,
                std::optional<Int> bin_start = std::nullopt,
                std::optional<Int> bin_end = std::nullopt, Int pad_fill = 255);

  // Everything up to and including the emitting pass and the warnings, but no
  // output files: the tables are left for the writers (used by assemble, and
  // by tests that inspect the tables).
  void assemble_tables(const std::string& source_path);

  // ---- Fields (see the data model) -------------------------------------
  std::vector<std::string> include_paths;
  std::shared_ptr<NameTable> names;  // shared by every symbol table of the run
  SymbolTable symbols;
  SymbolTable constants;
  std::unordered_map<std::string, Segment> segments;
  std::vector<std::string> segment_order;
  Segment* cur = nullptr;
  bool ended = false;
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
  std::vector<unsigned char> symbol_refs;            // by name id: met in an instruction operand
  std::vector<ListingEntry> listing;
  // The segment each label was defined in during the emitting pass, by name
  // id; kept only when a caller asks for it (the emulator label files).
  bool record_label_segments = false;
  std::unordered_map<int, std::string> label_segments;
  // Whether the emitting pass captures listing rows. `assemble` turns it off
  // when no listing file is asked for, since nothing else reads the rows.
  bool capture_listing = true;
  // When set (by `assemble`, for a listing file), the captured rows go
  // straight into this file instead of `listing`, so that a long listing is
  // not held in memory.
  std::unique_ptr<StagedFile> listing_out;
  std::vector<std::string> dependencies;
  std::unordered_map<std::string, Macro> macros;     // by upper-cased name
  Int macro_expansion_counter = 0;
  std::map<std::string, std::string> local_expansions;  // ".name" / ".name@line" -> global name
  std::vector<std::string> warnings;
  // INCBIN file contents by canonical path: each file is read once per run.
  std::unordered_map<std::string, std::shared_ptr<const std::vector<std::uint8_t>>> binary_files;

  // ---- Core (assembler.cpp) ---------------------------------------------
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
  void select_segment(const std::string& name, std::optional<Int> origin = std::nullopt,
                      std::optional<Int> size = std::nullopt,
                      std::optional<Int> fill = std::nullopt);
  Int pc() {
    if (!cur) select_segment("CODE");
    return cur->pc;
  }
  void emit_or_advance(std::span<const Int> vals, bool emit) {
    if (emit) cur->emit(vals);
    else advance_pc(static_cast<Int>(vals.size()));
  }
  void emit_or_advance(std::initializer_list<Int> vals, bool emit) {
    emit_or_advance(std::span<const Int>(vals.begin(), vals.size()), emit);
  }
  // Moves the current segment's location counter on by n (sizing passes).
  void advance_pc(Int n) {
    if (!cur) select_segment("CODE");
    Int next;
    if (__builtin_add_overflow(cur->pc, n, &next)) [[unlikely]]
      counter_overflow();
    cur->pc = next;
  }
  [[noreturn]] void counter_overflow();
  // Appends the row of a line (emitting pass, when rows are captured):
  // before_seg is the segment current when it began, before_len is where its
  // first byte went in that segment's data and
  // before_emits that segment's emit count before the line.
  void add_listing(const SourceLine& line, const Segment& before_seg, Int before_pc,
                   size_t before_len, std::uint64_t before_emits, bool emit);

  // The analysis of a line text, cached.
  const LineShape& shape_of(std::string_view text);
  std::string_view op_of(const LineShape& shape) const { return op_texts_[shape.op_id]; }
  // Evaluates an expression text (compiled once per distinct text) against
  // `symbols` with the current location counter.
  std::optional<Int> eval(std::string_view text, bool required);
  std::optional<Int> eval_at(std::string_view text, Int pc_value, bool required);
  const CompiledExpr& compiled(std::string_view text) { return exprs_.get(text); }
  std::optional<PlainOperand> plain_operand(std::string_view text) { return exprs_.plain(text); }
  // Records a name met in an instruction operand.
  void add_symbol_ref(std::string_view name);
  void add_symbol_ref(int id);
  bool is_symbol_ref(std::string_view name) const;
  bool is_symbol_ref_id(int id) const {
    auto i = static_cast<size_t>(id);
    return id >= 0 && i < symbol_refs.size() && symbol_refs[i];
  }

  // ---- Instruction encoder (encoder.cpp) --------------------------------
  void instruction(const std::string& upper, const std::string& rest, bool emit);
  std::pair<Mode, std::string> detect_mode(std::string_view upper, std::string_view rest);
  bool prefer_zp(std::string_view upper, Mode zmode, std::string_view expr);
  void mark_refs(std::string_view expr);
  // Hot path: the same as instruction() with the analysis cached on the shape.
  void instruction_shaped(const LineShape& shape, bool emit);

  // ---- Directives (directives.cpp) --------------------------------------
  void directive(const std::string& op, const std::string& rest, const SourceLine& line,
                 bool emit);
  void directive_shaped(const LineShape& shape, const SourceLine& line, bool emit);
  void directive_with(DirectiveShape& d, const SourceLine& line, bool emit);

  // ---- Source loading (source_loader.cpp) -------------------------------
  // Keeps a source file's text for the lines that view it; the texts are let
  // go once set_program has copied the distinct lines it keeps.
  std::string_view keep_source(ReturnedText&& text) {
    return source_texts_.emplace_back(std::move(text)).view();
  }
  std::string find_include(const std::string& name, const std::string& current_dir);
  LineList load_source(const std::string& path, const std::vector<std::string>& stack);

  // ---- Macros (macros.cpp) and local labels (local_labels.cpp) ----------
  LineList collect_macros_and_expand(const LineList& lines);
  std::vector<SourceLine> expand_macro_line(const SourceLine& line);
  LineList expand_local_labels(const LineList& lines);
  // The same, taking over the lines instead of copying every one of them.
  LineList collect_macros_and_expand(LineList&& lines);
  LineList expand_local_labels(LineList&& lines);

  // ---- Pseudo-instructions (pseudo.cpp) ---------------------------------
  void pseudo(std::string_view upper, std::string_view rest, const SourceLine& line, bool emit);

  // ---- Diagnostics (diagnostics.cpp) ------------------------------------
  std::string format_diagnostic(const SourceLine& line, const std::string& msg);
  std::string diagnostic_hint(const std::string& msg, const SourceLine& line);

  // ---- Output (src/output/) ---------------------------------------------
  void build_warnings();
  std::map<Int, std::uint8_t> absolute_bytes();
  std::vector<std::uint8_t> make_output_blob(std::optional<Int> start, std::optional<Int> end,
                                             Int fill);
  std::string format_symbols() const;
  std::string format_listing() const;
  std::string format_map(std::optional<Int> bin_start, std::optional<Int> bin_end,
                         size_t blob_len);

 private:
  void handle_shaped(const SourceLine& line, const LineShape& shape, bool emit);
  // The emitting pass seeded with `seed`. Tentative: returns false, instead
  // of failing, when a line fails or the pass ends with a table other than
  // the seed.
  bool emitting_pass(const SymbolTable& seed, bool tentative);
  LineShape analyse_line(std::string_view text);
  void define_label_id(int id, Int value, const SourceLine& line);

  ExprCache exprs_;
  // Shapes by line text: the shape of text number n of shape_texts_ is
  // shape_store_[n].
  std::uint32_t shape_number(std::string_view text) { return shape_number(text, text_hash(text)); }
  std::uint32_t shape_number(std::string_view text, std::uint64_t hash);
  OwnedTextIndex shape_texts_;
  StableVector<LineShape> shape_store_;
  std::vector<int> label_pool_;  // the shapes' leading label ids
  // Upper- and lower-cased first words, numbered for the shapes' op_id.
  std::uint32_t op_number(std::string&& text);
  std::unordered_map<std::string, std::uint32_t> op_ids_;
  std::vector<std::string_view> op_texts_;  // views op_ids_'s keys
  // The handlers' analyses, by a shape's `detail`.
  StableVector<InstrShape> instr_shapes_;
  std::vector<int> ref_pool_;  // the name ids instruction operands refer to
  std::deque<DirectiveShape> dir_shapes_;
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
  ListingRowWriter listing_rows_;  // the emitting pass's listing rows
};

// The assembler of a command. Its tables are large and the process ends right
// after the command, so it is never freed: its memory goes back with the
// process instead of being released piece by piece. One per process.
Assembler& command_assembler(std::vector<std::string> include_paths);
