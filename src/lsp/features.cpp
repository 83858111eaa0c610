// The editor features over the open documents and the last assembly of
// their program: hover, definition, references, symbols, completion, rename.
#include <algorithm>
#include <filesystem>
#include <set>

#include "asm/passes/opcodes.h"
#include "asm/text/directive_table.h"
#include "asm/text/text_scan.h"
#include "lsp/language_facts.h"
#include "lsp/server.h"

namespace fs = std::filesystem;

namespace {

// Caps a completion or workspace symbol answer, and ends the walk of one directory once that many
// file names have been gathered.
constexpr size_t MAX_ITEMS = 2000;
// Directory entries looked at for one file-name completion.
constexpr size_t MAX_VISITED = 20000;

// These are the Language Server Protocol's own SymbolKind values and go to the editor as they are,
// so they can't be renumbered.
enum SymbolKindNumber { SK_MODULE = 2, SK_METHOD = 6, SK_FUNCTION = 12, SK_CONSTANT = 14 };
// The protocol's CompletionItemKind values are a separate numbering: 6 is a method above and a
// variable here, so the two enums must not be mixed.
enum CompletionKindNumber {
  CK_FUNCTION = 3,
  CK_VARIABLE = 6,
  CK_KEYWORD = 14,
  CK_FILE = 17,
  CK_CONSTANT = 21,
};

// Changes a to z alone, whatever the locale, so the bytes of multi-byte characters pass through
// and the length stays the same.
std::string upper_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a kind is added. The last return is for values outside the enum.
int symbol_kind_number(SourceSymbolKind k) {
  switch (k) {
    case SourceSymbolKind::label:
    case SourceSymbolKind::local_label: return SK_FUNCTION;
    case SourceSymbolKind::constant: return SK_CONSTANT;
    case SourceSymbolKind::macro: return SK_METHOD;
    case SourceSymbolKind::segment: return SK_MODULE;
  }
  return SK_FUNCTION;
}

const char* kind_word(SourceSymbolKind k) {
  switch (k) {
    case SourceSymbolKind::label: return "label";
    case SourceSymbolKind::local_label: return "local label";
    case SourceSymbolKind::constant: return "constant";
    case SourceSymbolKind::macro: return "macro";
    case SourceSymbolKind::segment: return "segment";
  }
  return "";
}

// An error travels as an ordinary return value marked by the `__error` key, which lets rename say
// why it refuses where prepare_rename just answers null.
Json error_result(int code, const std::string& message) {
  return Json{{"__error", code}, {"message", message}};
}

// Names the macro expansion makes up for a body's local labels.
bool is_generated_name(std::string_view name) { return name.find("__m") != std::string_view::npos; }

// A display path: relative to the project directory when inside it.
std::string shown_path(const std::string& path, const ProgramSetup& setup) {
  // The slash keeps a sibling directory from matching. With the project in /w/game,
  // /w/game/src/a.asm becomes src/a.asm, while /w/game2/a.asm stays whole.
  if (!setup.project_dir.empty() && path.starts_with(setup.project_dir + "/"))
    return path.substr(setup.project_dir.size() + 1);
  return path;
}

Json markdown(std::string text) { return {{"kind", "markdown"}, {"value", std::move(text)}}; }

}  // namespace

// ---- Shared lookups ---------------------------------------------------------

const std::vector<SourceSymbol>& Server::symbols_of(const std::string& path) {
  // The function returns a reference, so a file without text needs an empty list that outlives the
  // call.
  static const std::vector<SourceSymbol> NONE;
  auto text = file_text(path);
  if (!text) return NONE;
  Scanned& s = scans_[path];
  // The scan is kept until file_text hands out a different text. Replacing the entry also drops
  // its name list and destroys the old symbols, so a SourceSymbol pointer must not be held across
  // a change of the file's text.
  if (s.text != text) {
    s = Scanned{text, scan_symbols(text->lines), false, {}};
  }
  return s.symbols;
}

const std::vector<NameUse>& Server::names_of(const std::string& path) {
  static const std::vector<NameUse> NONE;
  auto text = file_text(path);
  if (!text) return NONE;
  // Called for its side effect: it renews the cache entry and clears have_names when the text has
  // changed. Without it, names of the old text would be returned.
  symbols_of(path);
  Scanned& s = scans_[path];
  if (!s.have_names) {
    s.names = scan_names(text->lines);
    s.have_names = true;
  }
  return s.names;
}

// Makes sure the program has been analysed since it was last marked dirty, running the assembler
// within the request if need be. Handlers that need symbol values go through here first.
Server::Program& Server::current_program(const std::string& path) {
  Program& program = program_for(path);
  if (program.dirty || !program.analysed) {
    // Read before the run: a due time that is set means an analysis was already waiting, and its
    // outcome is then published here as well.
    bool scheduled = program.due != Clock::time_point{};
    analyse(program);
    if (scheduled) publish(program);
  }
  return program;
}

// Gathers what is known of a full name from two sources. The last successful run gives value,
// segment and definition site; the text scan gives the column and length, and stands in alone when
// there is no result.
Server::NameFacts Server::facts_of(const std::string& name, Program& program) {
  NameFacts f;
  f.name = name;
  const AssemblyResult* r = program.analysis.result.get();
  if (r) {
    int id = r->names->find(name);
    if (auto v = r->symbols.get(id)) f.value = *v;
    f.constant = r->constants.get(id).has_value();
    if (auto seg = r->label_segment(id); seg && *seg < r->segments.size())
      f.segment = r->segments[*seg].name;
    const DefSite* site = nullptr;
    if (r->definitions.contains(id)) site = &r->definitions.at(id);
    else if (r->constant_definitions.contains(id)) site = &r->constant_definitions.at(id);
    if (site) {
      f.symbol_path = site->file.str();
      // The run counts lines from 1 and the editor from 0, so line_no 12 becomes 11.
      f.site_line = static_cast<int>(site->line_no - 1);
      // The definition site is used for its file and line, so the scanned symbol on that same line
      // supplies the exact columns.
      for (const SourceSymbol& s : symbols_of(f.symbol_path))
        if (s.line == site->line_no - 1 && s.name == name && s.kind != SourceSymbolKind::macro)
          f.symbol = &s;
      // If the scan has no such symbol on that line, path and line stay set so that hover can
      // still name the place, and the search below may yet find a definition.
      if (f.symbol) return f;
    }
  }
  // Here the first match in source order wins. Macros and segments are passed over, so a label is
  // never confused with a macro of the same name.
  for (const std::string& file : source_files(program))
    for (const SourceSymbol& s : symbols_of(file))
      if (s.name == name && s.kind != SourceSymbolKind::macro &&
          s.kind != SourceSymbolKind::segment) {
        f.symbol = &s;
        f.symbol_path = file;
        f.site_line = s.line;
        return f;
      }
  return f;
}

// Expects the name in upper case, as macro symbols are compared with it directly. `path` is
// written only on a match, and the result points into the scan cache.
const SourceSymbol* Server::find_macro(const std::string& upper, Program& program,
                                       std::string& path) {
  const SourceSymbol* found = nullptr;
  // A later definition replaces an earlier one.
  for (const std::string& file : source_files(program))
    for (const SourceSymbol& s : symbols_of(file))
      if (s.kind == SourceSymbolKind::macro && s.name == upper) {
        found = &s;
        path = file;
      }
  return found;
}

// Tries the directory of the file that holds the line, then the include paths in order, and takes
// the first regular file. An absolute name replaces the directory it is joined to, so it works
// too.
std::optional<std::string> Server::resolve_file(const QuotedFile& q, const std::string& from,
                                                const Program& program) {
  // A NUL byte would end the name early in the system's file calls and make them look at another
  // path.
  if (q.name.empty() || q.name.find('\0') != std::string::npos) return std::nullopt;
  std::vector<fs::path> candidates = {fs::path(from).parent_path() / q.name};
  for (const std::string& dir : program.setup.include_paths) candidates.push_back(fs::path(dir) / q.name);
  for (const fs::path& c : candidates) {
    std::error_code ec;
    if (fs::is_regular_file(c, ec)) {
      fs::path canon = fs::weakly_canonical(c, ec);
      // Resolving links and dots gives one spelling per file. If that fails, the path as found is
      // still usable.
      return ec ? c.string() : canon.string();
    }
  }
  return std::nullopt;
}

// ---- Hover -----------------------------------------------------------------

Json Server::hover(const Json& params) {
  std::optional<Place> at = place_of(params);
  if (!at) return nullptr;
  std::string_view line = at->file->lines[static_cast<size_t>(at->line)];
  std::optional<WordAt> w = word_at(line, at->col);
  if (!w) return nullptr;
  Program& program = current_program(at->path);
  std::optional<WordAt> op = operation_word(line);
  // Both words come from the same line, so equal start columns mean that the cursor is on the
  // operation itself.
  const bool in_op = op && op->start == w->start;
  std::string text;
  if (in_op) {
    std::string upper = upper_ascii(w->text);
    std::string macro_path;
    if (const SourceSymbol* m = find_macro(upper, program, macro_path)) {
      auto file = file_text(macro_path);
      text = "```\nMACRO " + m->shown + (m->detail.empty() ? "" : " " + m->detail) + "\n```";
      std::string doc = file ? comment_above(file->lines, m->line) : "";
      if (!doc.empty()) text += "\n\n" + doc;
      if (auto module = sdk_module_lines(macro_path)) text += "\n\n```\n" + *module + "\n```";
      text += "\n\ndefined in " + shown_path(macro_path, program.setup) + ":" +
              std::to_string(m->line + 1);
    } else if (auto s = mnemonic_summary(upper)) {
      text = *s;
    } else if (auto d = directive_summary(w->text)) {
      text = "**" + lower_ascii(w->text) + "** (directive)\n\n" + *d;
    } else if (auto p = pseudo_summary(upper)) {
      text = "**" + upper + "** (pseudo-instruction)\n\n" + *p;
    }
  }
  // Reached for operands, and also for an operation word that none of the tables knows, such as a
  // label.
  if (text.empty()) {
    std::string name = resolve_name(w->text, scope_at(at->file->lines, at->line));
    NameFacts f = facts_of(name, program);
    // A site without a symbol still counts as known, because the run can define names in files the
    // scan can't read.
    if (!f.symbol && !f.value && f.site_line < 0) return nullptr;
    // The run's verdict comes before the scan's kind; a name with neither is called a label.
    std::string kind = f.constant ? "constant"
                       : f.symbol ? kind_word(f.symbol->kind)
                                  : "label";
    text = "**" + name + "** (" + kind + ")";
    if (f.value) text += "\n\nvalue: `" + hex_and_decimal(*f.value) + "`";
    else text += "\n\nvalue unknown: the program does not assemble";
    // A file the build would generate is not on disk, but the run knows it.
    if (f.site_line >= 0)
      text += "\n\ndefined in " + shown_path(f.symbol_path, program.setup) + ":" +
              std::to_string(f.site_line + 1);
    if (!f.segment.empty() && !f.constant) text += "\n\nsegment: " + f.segment;
  }
  return {{"contents", markdown(std::move(text))},
          {"range", range_json(at->path, at->line, w->start, w->end)}};
}

// ---- Definition and references ---------------------------------------------

std::optional<Json> Server::definition_of(const Place& at, Program& program) {
  std::string_view line = at.file->lines[static_cast<size_t>(at.line)];
  // The range is widened by one column on both sides to take in the quotes: a name with start 9
  // and end 17 answers for columns 8 to 18.
  if (auto q = quoted_file(line); q && at.col + 1 >= q->start && at.col <= q->end + 1) {
    if (auto target = resolve_file(*q, at.path, program))
      return Json{{"uri", uri_of_path(*target)},
                  {"range", {{"start", {{"line", 0}, {"character", 0}}},
                             {"end", {{"line", 0}, {"character", 0}}}}}};
    // Stops here even if the file isn't found, so that a word inside a file name is not looked up
    // as a label.
    return std::nullopt;
  }
  std::optional<WordAt> w = word_at(line, at.col);
  if (!w) return std::nullopt;
  std::optional<WordAt> op = operation_word(line);
  std::string macro_path;
  const SourceSymbol* macro = find_macro(upper_ascii(w->text), program, macro_path);
  if (macro && op && op->start == w->start)
    return location_json(macro_path, macro->line, macro->col, macro->col + macro->len);
  // resolve_name turns a local label into its full name using the label scope at the cursor, so
  // equal short names under different labels stay apart.
  NameFacts f = facts_of(resolve_name(w->text, scope_at(at.file->lines, at.line)), program);
  if (f.symbol)
    return location_json(f.symbol_path, f.symbol->line, f.symbol->col,
                         f.symbol->col + f.symbol->len);
  if (macro) return location_json(macro_path, macro->line, macro->col, macro->col + macro->len);
  return std::nullopt;
}

Json Server::definition(const Json& params) {
  std::optional<Place> at = place_of(params);
  if (!at) return nullptr;
  Program& program = current_program(at->path);
  std::optional<Json> loc = definition_of(*at, program);
  return loc ? *loc : Json(nullptr);
}

// Macros and other names take different routes. Macro uses are operation words compared without
// regard to case; labels and constants are compared by full name against the scanned uses of each
// source file.
Json Server::references(const Json& params) {
  std::optional<Place> at = place_of(params);
  if (!at) return nullptr;
  std::string_view line = at->file->lines[static_cast<size_t>(at->line)];
  std::optional<WordAt> w = word_at(line, at->col);
  if (!w) return nullptr;
  bool with_declaration = true;
  // When the client sends no context, the declaration is included.
  if (auto c = params.find("context"); c != params.end() && c->is_object())
    with_declaration = c->value("includeDeclaration", true);
  Program& program = current_program(at->path);
  Json out = Json::array();
  std::optional<WordAt> op = operation_word(line);
  std::string macro_path;
  const std::string upper = upper_ascii(w->text);
  const SourceSymbol* macro = find_macro(upper, program, macro_path);
  if (macro && op && op->start == w->start) {
    if (with_declaration)
      out.push_back(location_json(macro_path, macro->line, macro->col, macro->col + macro->len));
    for (const std::string& file : source_files(program)) {
      auto text = file_text(file);
      if (!text) continue;
      for (size_t ln = 0; ln < text->lines.size(); ++ln) {
        std::optional<WordAt> use = operation_word(text->lines[ln]);
        if (use && upper_ascii(use->text) == upper)
          out.push_back(location_json(file, static_cast<int>(ln), use->start, use->end));
      }
    }
    return out;
  }
  const std::string name = resolve_name(w->text, scope_at(at->file->lines, at->line));
  for (const std::string& file : source_files(program)) {
    // Stays empty when the declaration is wanted, so nothing is filtered. Otherwise it holds the
    // line and column of each definition, and uses at those places are left out.
    std::set<std::pair<int, size_t>> definitions;
    if (!with_declaration)
      for (const SourceSymbol& s : symbols_of(file))
        if (s.name == name) definitions.insert({s.line, s.col});
    for (const NameUse& u : names_of(file))
      if (u.name == name && !definitions.count({u.line, u.col}))
        out.push_back(location_json(file, u.line, u.col, u.col + u.len));
  }
  return out;
}

// ---- Symbols ----------------------------------------------------------------

Json Server::document_symbols(const Json& params) {
  std::string path = path_of_uri(params.at("textDocument").at("uri").get<std::string>());
  if (path.empty() || !file_text(path)) return nullptr;
  Json out = Json::array();
  // Points into `out`, whose elements may move when it grows. That is sound because each push to
  // `out` is followed by setting the pointer anew, while children are added to the nested array.
  Json* parent = nullptr;
  for (const SourceSymbol& s : symbols_of(path)) {
    auto text = file_text(path);
    size_t width = text->lines[static_cast<size_t>(s.line)].size();
    Json sym = {{"name", s.shown},
                {"detail", s.kind == SourceSymbolKind::macro ? "macro " + s.detail : kind_word(s.kind)},
                {"kind", symbol_kind_number(s.kind)},
                {"range", range_json(path, s.line, 0, width)},
                {"selectionRange", range_json(path, s.line, s.col, s.col + s.len)}};
    // Local labels sit under the global label they belong to.
    if (s.kind == SourceSymbolKind::local_label && parent) {
      (*parent)["children"].push_back(std::move(sym));
      continue;
    }
    out.push_back(std::move(sym));
    // A constant, macro or segment ends the group, so a local label that follows one is listed at
    // the top level.
    parent = s.kind == SourceSymbolKind::label ? &out.back() : nullptr;
    if (parent) (*parent)["children"] = Json::array();
  }
  return out;
}

// Searches the scans of all known programs without running the assembler. An empty query matches
// every symbol, up to the cap.
Json Server::workspace_symbols(const Json& params) {
  std::string query = lower_ascii(params.value("query", std::string()));
  Json out = Json::array();
  std::set<std::string> seen;
  for (auto& [root, program] : programs_) {
    for (const std::string& file : source_files(program)) {
      // A file shared by several programs is listed once.
      if (!seen.insert(file).second) continue;
      for (const SourceSymbol& s : symbols_of(file)) {
        if (out.size() >= MAX_ITEMS) return out;
        if (lower_ascii(s.name).find(query) == std::string::npos &&
            lower_ascii(s.shown).find(query) == std::string::npos)
          continue;
        // A local label is given its full name, since its short form can occur under many labels.
        out.push_back({{"name", s.kind == SourceSymbolKind::local_label ? s.name : s.shown},
                       {"kind", symbol_kind_number(s.kind)},
                       {"location", location_json(file, s.line, s.col, s.col + s.len)}});
      }
    }
  }
  return out;
}

// ---- Completion -------------------------------------------------------------

Json Server::completion(const Json& params) {
  std::optional<Place> at = place_of(params);
  if (!at) return nullptr;
  std::string_view line = at->file->lines[static_cast<size_t>(at->line)];
  std::string_view before = line.substr(0, at->col);
  Program& program = current_program(at->path);
  Json items = Json::array();
  // Drops items silently once the list is full, so a caller can't assume that its item went in.
  auto add = [&](std::string label, int kind, std::string detail) {
    if (items.size() < MAX_ITEMS)
      items.push_back({{"label", std::move(label)}, {"kind", kind}, {"detail", std::move(detail)}});
  };
  std::optional<WordAt> op = operation_word(before);
  // Inside the quotes of an include line: file names from the include paths.
  if (size_t quote = before.find('"'); quote != std::string_view::npos && op &&
                                       (lower_ascii(op->text) == "include" ||
                                        lower_ascii(op->text) == ".include" ||
                                        lower_ascii(op->text) == "incbin" ||
                                        lower_ascii(op->text) == ".incbin")) {
    const bool binary = lower_ascii(op->text).ends_with("incbin");
    std::vector<fs::path> dirs = {fs::path(at->path).parent_path()};
    for (const std::string& d : program.setup.include_paths) dirs.push_back(d);
    // The set sorts the names and merges those that can be reached from more than one directory.
    std::set<std::string> names;
    // A document in a very large directory must not stall the answer.
    size_t visited = 0;
    // `visited` is not reset between directories, so the limit holds for the whole answer.
    for (const fs::path& dir : dirs) {
      std::error_code ec;
      fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec);
      for (; !ec && it != fs::recursive_directory_iterator() && ++visited < MAX_VISITED;
           it.increment(ec)) {
        // Depth 0 is the directory itself, so lib/a.inc at depth 1 is offered while lib/x/a.inc at
        // depth 2 is skipped. Turning recursion off here keeps the walk from going deeper.
        if (it.depth() > 1) {
          it.disable_recursion_pending();
          continue;
        }
        if (!it->is_regular_file(ec)) continue;
        std::string ext = it->path().extension().string();
        bool source = ext == ".inc" || ext == ".asm" || ext == ".s";
        // Keeps source extensions for include and everything else for incbin: the two flags are
        // equal exactly when the file is of the wrong sort.
        if (binary == source) continue;
        names.insert(fs::relative(it->path(), dir, ec).generic_string());
        if (names.size() >= MAX_ITEMS) break;
      }
    }
    for (const std::string& n : names) add(n, CK_FILE, binary ? "binary file" : "source file");
    return {{"isIncomplete", false}, {"items", items}};
  }
  // With `  ld` the word ends at the cursor and operations are offered. With `  lda ` it ends one
  // column earlier, so operands are offered.
  const bool op_position = !op || op->end == before.size();
  if (op_position) {
    for (const OpcodeRow& row : OPCODES) add(row.mnemonic, CK_KEYWORD, "6502 instruction");
    for (std::string_view d : DIRECTIVE_NAMES) {
      add(std::string(d), CK_KEYWORD, "directive");
      add("." + std::string(d), CK_KEYWORD, "directive");
    }
    for (const std::string& p : pseudo_names()) add(p, CK_KEYWORD, "pseudo-instruction");
    std::set<std::string> macros;
    for (const std::string& file : source_files(program)) {
      auto text = file_text(file);
      for (const SourceSymbol& s : symbols_of(file)) {
        // The first definition met supplies the parameters and documentation; later ones with the
        // same name are skipped.
        if (s.kind != SourceSymbolKind::macro || !macros.insert(s.name).second) continue;
        add(s.shown, CK_FUNCTION, "MACRO " + s.shown + (s.detail.empty() ? "" : " " + s.detail));
        std::string doc = text ? comment_above(text->lines, s.line) : "";
        // If `add` dropped the macro because the list was full, the last item is a different one
        // and must not receive this documentation.
        if (!doc.empty() && !items.empty() && items.back()["label"] == s.shown)
          items.back()["documentation"] = markdown(doc);
      }
    }
    return {{"isIncomplete", false}, {"items", items}};
  }
  const std::string scope = scope_at(at->file->lines, at->line);
  std::set<std::string> offered;
  if (const AssemblyResult* r = program.analysis.result.get()) {
    for (int id : r->symbols.ids()) {
      std::string name(r->names->name(id));
      if (is_generated_name(name)) continue;
      bool constant = r->constants.get(id).has_value();
      std::string detail = hex_and_decimal(*r->symbols.get(id));
      // Inside scope `main`, the symbol `main__loop` is offered as `.loop` as well as by its full
      // name. The size check rules out a bare dot.
      if (!scope.empty() && name.starts_with(scope + "__") && name.size() > scope.size() + 2)
        if (offered.insert("." + name.substr(scope.size() + 2)).second)
          add("." + name.substr(scope.size() + 2), CK_VARIABLE, detail);
      if (offered.insert(name).second) add(name, constant ? CK_CONSTANT : CK_VARIABLE, detail);
    }
  }
  // Adds names the last result lacks, or all of them when there is none. Names already offered
  // keep the entry that shows their value.
  for (const std::string& file : source_files(program))
    for (const SourceSymbol& s : symbols_of(file)) {
      if (s.kind == SourceSymbolKind::macro || s.kind == SourceSymbolKind::segment) continue;
      if (offered.insert(s.name).second)
        add(s.name, s.kind == SourceSymbolKind::constant ? CK_CONSTANT : CK_VARIABLE,
            kind_word(s.kind));
    }
  // Run symbols and scanned names were appended in two groups, so one sort puts them in a common
  // order.
  std::sort(items.begin(), items.end(),
            [](const Json& a, const Json& b) { return a["label"] < b["label"]; });
  return {{"isIncomplete", false}, {"items", items}};
}

// ---- Rename -------------------------------------------------------------------

Json Server::prepare_rename(const Json& params) {
  std::optional<Place> at = place_of(params);
  if (!at) return nullptr;
  std::optional<WordAt> w = word_at(at->file->lines[static_cast<size_t>(at->line)], at->col);
  if (!w) return nullptr;
  Program& program = current_program(at->path);
  NameFacts f = facts_of(resolve_name(w->text, scope_at(at->file->lines, at->line)), program);
  if (!f.symbol || is_installed_file(f.symbol_path)) return nullptr;
  return {{"range", range_json(at->path, at->line, w->start, w->end)}, {"placeholder", w->text}};
}

// Checks the position, the symbol and the new name before building any edit, then rewrites the
// uses in all source files outside the installation. Macros are refused, because facts_of does not
// return them.
Json Server::rename(const Json& params) {
  std::optional<Place> at = place_of(params);
  if (!at) return error_result(REQUEST_FAILED, "no name at this position");
  std::optional<WordAt> w = word_at(at->file->lines[static_cast<size_t>(at->line)], at->col);
  if (!w) return error_result(REQUEST_FAILED, "no name at this position");
  std::string wanted = params.at("newName").get<std::string>();
  Program& program = current_program(at->path);
  const std::string scope = scope_at(at->file->lines, at->line);
  const std::string name = resolve_name(w->text, scope);
  NameFacts f = facts_of(name, program);
  if (!f.symbol)
    return error_result(REQUEST_FAILED, w->text + " is not a label or constant of this program");
  if (is_installed_file(f.symbol_path))
    return error_result(REQUEST_FAILED, w->text + " is defined in the installation's SDK");
  const bool local = f.symbol->kind == SourceSymbolKind::local_label;
  std::string ident = wanted;
  // The dot of a local label is optional in the new name and is put back where a use was written
  // with it.
  if (local && !ident.empty() && ident[0] == '.') ident.erase(0, 1);
  // An instruction or directive name would be read as an operation where the label stands, so both
  // are refused in any case.
  if (!is_identifier(ident) || find_opcode(upper_ascii(ident)) || is_directive(lower_ascii(ident)))
    return error_result(REQUEST_FAILED, "not a valid name: " + wanted);
  // The new name as the passes see it.
  std::string new_name = ident;
  // Swaps the tail of the full name. For `main__loop` shown as `.loop`, the tail is 5 - 1 = 4
  // characters, which leaves `main__`; with `next` that gives `main__next`.
  if (local) new_name = name.substr(0, name.size() - (f.symbol->shown.size() - 1)) + ident;
  // Must come before the check for an existing definition, which would otherwise find the symbol
  // itself and report a clash.
  if (new_name == name) return Json{{"changes", Json::object()}};
  if (facts_of(new_name, program).symbol)
    return error_result(REQUEST_FAILED, new_name + " is already defined");
  Json changes = Json::object();
  for (const std::string& file : source_files(program)) {
    if (is_installed_file(file)) continue;
    auto text = file_text(file);
    if (!text) continue;
    Json edits = Json::array();
    // Uses carry full names, so a `.loop` under another label is left alone.
    for (const NameUse& u : names_of(file)) {
      if (u.name != name) continue;
      std::string_view written = text->lines[static_cast<size_t>(u.line)].substr(u.col, u.len);
      // Each use keeps its written form: `.loop` becomes `.next`, and `main__loop` becomes
      // `main__next`.
      std::string replacement = written[0] == '.' ? "." + ident : new_name;
      edits.push_back({{"range", range_json(file, u.line, u.col, u.col + u.len)},
                       {"newText", replacement}});
    }
    if (!edits.empty()) changes[uri_of_path(file)] = std::move(edits);
  }
  return Json{{"changes", changes}};
}
