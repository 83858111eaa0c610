/*
 * Runs an assembly and moves what it produced out of the engine into one AssemblyResult. run does
 * both steps at once; calling assemble_tables and then take_result leaves the tables open to
 * inspection in between. Taking the result empties the segments and symbol tables, so it can be
 * taken once per run.
 */
#include "asm/assembler.h"

Assembler::Assembler(std::vector<std::string> include_paths_)
    : PassContext(std::move(include_paths_)) {
  op_number(std::string());  // number 0: the shapes without a first word
}

AssemblyResult Assembler::run(const std::string& source_path) {
  assemble_tables(source_path);
  return take_result();
}

AssemblyResult Assembler::take_result() {
  // The data was held to the limit while it grew; the fixed sizes count
  // here, before any segment is padded to one.
  Int stored = 0;
  // Summed before anything is moved out, so the throw leaves the tables in the engine.
  for (const std::string& name : segment_order) stored += stored_length(segments.at(name));
  if (stored > MAX_IMAGE_BYTES) throw ImageTooLarge(stored);
  AssemblyResult r(names);
  r.segments.reserve(segment_order.size());
  for (const std::string& name : segment_order)
    r.segments.push_back(finish_segment(std::move(segments.at(name))));
  clear_segments();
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
  line_spans = ProgramSpans();
  if (record_line_spans) {
    r.line_spans.line_count = static_cast<std::uint32_t>(program_.size());
    r.line_spans.places.reserve(program_runs_.size());
    for (const LineRun& run : program_runs_)
      r.line_spans.places.push_back(LinePlace{run.first, static_cast<std::int32_t>(run.line_no), run.file});
  }
  r.call_spans = std::move(call_spans);
  r.refs = std::move(refs);
  refs = ProgramRefs();
  r.constant_definitions = std::move(constant_defs);
  constant_defs.clear();
  if (record_line_spans)
    for (const auto& [key, macro] : macros)
      for (const SourceLine& body : macro.body) r.macro_lines.push_back(DefSite{body.file, body.line_no});
  r.passes_run = passes_run;
  // Shared, not moved: the paths and line texts live in this store and must outlast the engine.
  r.texts = text_store_;
  return r;
}
