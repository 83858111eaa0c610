#pragma once
// What the instruction, directive and pseudo-instruction handlers may touch
// during a pass: the symbols, the segments and the location counter, the
// compiled expressions, the names met in operands, and the files a line may
// read. Concrete and without virtual calls: the hot members are inline, so
// handing a handler this instead of the whole assembler costs nothing per
// byte or per line.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "asm/expr/expr.h"
#include "asm/expr/symbol_table.h"
#include "asm/passes/segment.h"
#include "base/numbers.h"

class PassContext {
 public:
  explicit PassContext(std::vector<std::string> include_paths = {});
  PassContext(const PassContext&) = delete;
  PassContext& operator=(const PassContext&) = delete;

  std::vector<std::string> include_paths;
  std::shared_ptr<NameTable> names;  // shared by every symbol table of the run
  SymbolTable symbols;
  SymbolTable constants;
  std::unordered_map<std::string, Segment> segments;
  std::vector<std::string> segment_order;
  Segment* cur = nullptr;
  bool ended = false;  // END was met in this pass
  std::vector<unsigned char> symbol_refs;  // by name id: met in an instruction operand
  std::vector<std::string> dependencies;   // every file read, in order
  // INCBIN file contents by canonical path: each file is read once per run.
  std::unordered_map<std::string, std::shared_ptr<const std::vector<std::uint8_t>>> binary_files;
  // When set, asked first for a binary file's contents by canonical path (the
  // language server's tiles converted from images, never written); nothing
  // means the file on disk.
  std::function<std::shared_ptr<const std::vector<std::uint8_t>>(const std::string& path)>
      binary_source;

  // ---- Location counter and segments -----------------------------------
  void select_segment(const std::string& name, std::optional<Int> origin = std::nullopt,
                      std::optional<Int> size = std::nullopt,
                      std::optional<Int> fill = std::nullopt);
  // The current segment, CODE when none was selected yet.
  Segment& segment() {
    if (!cur) select_segment("CODE");
    return *cur;
  }
  Int pc() { return segment().pc; }
  void set_pc(Int value) { segment().pc = value; }
  void emit_or_advance(std::span<const Int> vals, bool emit) {
    if (emit) segment().emit(vals);
    else advance_pc(static_cast<Int>(vals.size()));
  }
  void emit_or_advance(std::initializer_list<Int> vals, bool emit) {
    emit_or_advance(std::span<const Int>(vals.begin(), vals.size()), emit);
  }
  // Moves the current segment's location counter on by n (sizing passes).
  void advance_pc(Int n) {
    Segment& s = segment();
    Int next;
    if (__builtin_add_overflow(s.pc, n, &next)) [[unlikely]]
      counter_overflow();
    s.pc = next;
  }
  // n bytes of fill at the counter (emitting pass) or the counter moved on.
  void reserve_or_advance(Int n, std::optional<Int> fill, bool emit) {
    if (emit) segment().reserve(n, fill);
    else advance_pc(n);
  }
  [[noreturn]] void counter_overflow();
  void end() { ended = true; }
  // Forgets every segment (a new pass, or the segments handed on).
  void clear_segments();

  // ---- Expressions ------------------------------------------------------
  // Evaluates an expression text (compiled once per distinct text) against
  // `symbols` with the current location counter.
  std::optional<Int> eval(std::string_view text, bool required);
  std::optional<Int> eval_at(std::string_view text, Int pc_value, bool required);
  const CompiledExpr& compiled(std::string_view text) { return exprs_.get(text); }
  std::optional<PlainOperand> plain_operand(std::string_view text) { return exprs_.plain(text); }

  // ---- Names met in operands -------------------------------------------
  void add_symbol_ref(std::string_view name);
  void add_symbol_ref(int id);
  bool is_symbol_ref(std::string_view name) const;
  bool is_symbol_ref_id(int id) const {
    auto i = static_cast<size_t>(id);
    return id >= 0 && i < symbol_refs.size() && symbol_refs[i];
  }

  // ---- Files ------------------------------------------------------------
  // Where an include or binary file named in a file of `current_dir` is:
  // beside it, then along the include paths.
  std::string find_include(const std::string& name, const std::string& current_dir) const;
  // A binary file's contents by canonical path, read once per run and listed
  // among the dependencies.
  std::shared_ptr<const std::vector<std::uint8_t>> binary_file(const std::string& path);

 protected:
  ExprCache exprs_;

 private:
  // Bytes the stored segments of this pass hold together (see Segment).
  Int stored_bytes_ = 0;
};
