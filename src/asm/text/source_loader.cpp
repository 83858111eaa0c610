// Source loading: reads the root file and splices include files into one flat
// list of lines, depth first, starting the dependency list.
#include <algorithm>
#include <filesystem>
#include <unordered_set>

#include "asm/assembler.h"
#include "asm/text/file_search.h"
#include "asm/text/text_stage_scan.h"
#include "base/unicode_text.h"

namespace fs = std::filesystem;

namespace {

// Files open at once, the root included. Far beyond any real program; it keeps
// a pathological chain of distinct files from exhausting the stack.
constexpr size_t MAX_INCLUDE_DEPTH = 200;

// The quoted name when the comment-free text is an include line: an optional
// full stop, `include` in any case, white space, then "name" and nothing more.
bool include_line_name(std::string_view raw, std::string_view& name) {
  if (!may_start_keyword(raw, "include")) return false;
  std::string_view s = comment_free_view(raw);
  if (!s.empty() && s[0] == '.') s.remove_prefix(1);
  if (!starts_with_nocase(s, "include")) return false;
  size_t i = skip_spaces(s, 7);
  if (i == 7) return false;
  s.remove_prefix(i);
  if (s.size() < 3 || s.front() != '"' || s.back() != '"') return false;
  std::string_view inner = s.substr(1, s.size() - 2);
  if (inner.find('"') != std::string_view::npos) return false;
  name = inner;
  return true;
}

// Loads files depth first, appending each line to the flat list as it is
// read: an include line is replaced, in place, by the included file's lines.
struct Loader {
  Assembler& as;
  std::vector<std::string> chain;         // files being loaded, root first
  std::unordered_set<std::string> known;  // mirrors as.dependencies
  LineList out;

  void load(const std::string& path) {
    std::string canon = canonical_text(path);
    for (const auto& open : chain) {
      if (open != canon) continue;
      std::string msg = "include cycle: ";
      for (const auto& f : chain) msg += f + " -> ";
      throw AsmError(msg + canon);
    }
    if (chain.size() + 1 > MAX_INCLUDE_DEPTH) {
      throw AsmError("include nesting deeper than " + std::to_string(MAX_INCLUDE_DEPTH) +
                     " files at " + canon);
    }
    if (known.insert(canon).second) as.dependencies.push_back(canon);

    std::string err;
    std::optional<ReturnedText> read;
    if (std::optional<std::string> given = as.source_text ? as.source_text(canon) : std::nullopt) {
      if (!is_valid_utf8(*given)) throw AsmError("cannot read " + canon + ": not valid UTF-8 text");
      read.emplace().resize(given->size());
      std::copy(given->begin(), given->end(), read->data());
    } else {
      read = read_source_text(canon, &err);
    }
    if (!read) throw AsmError(err);
    // The file's lines view its text, kept whole by the assembler until the
    // program is set (see Assembler::set_program).
    const std::string_view text = as.keep_source(std::move(*read));
    const FilePath file(canon);
    const std::string dir = fs::path(canon).parent_path().string();
    chain.push_back(canon);
    std::int32_t line_no = 0;
    for_each_text_line(text, [&](std::string_view line) {
      if (line_no == INT32_MAX) throw AsmError(canon + ": more than 2147483647 lines");
      ++line_no;
      std::string_view name;
      if (include_line_name(line, name)) load(find_include(std::string(name), dir));
      else out.push_back(SourceLine{file, line_no, LineText::viewing(line)});
    });
    chain.pop_back();
  }

  // An include is found on disk or, when the assembler is given texts, among them.
  std::string find_include(const std::string& name, const std::string& dir) const {
    if (!as.source_text) return find_include_file(name, dir, as.include_paths);
    return find_include_file(name, dir, as.include_paths, [this](const std::string& canon) {
      return as.source_text(canon).has_value();
    });
  }
};

}  // namespace

LineList Assembler::load_source(const std::string& path,
                                               const std::vector<std::string>& stack) {
  Loader loader{*this, stack, {dependencies.begin(), dependencies.end()}, {}};
  loader.load(path);
  return std::move(loader.out);
}
