// Source loading: reads the root file and splices include files into one flat
// list of lines, depth first, starting the dependency list.
#include <algorithm>
#include <filesystem>
#include <unordered_set>

#include "asm/assembler.h"
#include "asm/text/text_stage_scan.h"
#include "base/unicode_text.h"

namespace fs = std::filesystem;

namespace {

// Files open at once, the root included. Far beyond any real program; it keeps
// a pathological chain of distinct files from exhausting the stack.
constexpr size_t MAX_INCLUDE_DEPTH = 200;

// Absolute, `.` and `..` removed, symbolic links resolved; the file need not
// exist.
std::string canonical_text(const fs::path& p) {
  std::error_code ec;
  fs::path abs = fs::absolute(p, ec);
  if (ec) abs = p;
  fs::path canon = fs::weakly_canonical(abs, ec);
  if (ec) canon = abs.lexically_normal();
  return canon.string();
}

// The quoted name when the comment-free text is an include line: an optional
// full stop, `include` in any case, white space, then "name" and nothing more.
bool include_line_name(std::string_view raw, std::string_view& name) {
  if (!may_start_keyword(raw, 'i')) return false;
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
      if (include_line_name(line, name)) load(as.find_include(std::string(name), dir));
      else out.push_back(SourceLine{file, line_no, LineText::viewing(line)});
    });
    chain.pop_back();
  }
};

}  // namespace

std::string Assembler::find_include(const std::string& name, const std::string& current_dir) {
  // The file system would cut the name at a NUL and find some other file.
  if (name.find('\0') != std::string::npos) throw AsmError("include file not found: " + name);
  // Joining with an absolute name yields the name itself.
  auto try_candidate = [this](const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec) || (source_text && source_text(canonical_text(p)));
  };
  fs::path beside = fs::path(current_dir) / name;
  if (try_candidate(beside)) return canonical_text(beside);
  for (const auto& dir : include_paths) {
    fs::path candidate = fs::path(dir) / name;
    if (try_candidate(candidate)) return canonical_text(candidate);
  }
  throw AsmError("include file not found: " + name);
}

LineList Assembler::load_source(const std::string& path,
                                               const std::vector<std::string>& stack) {
  Loader loader{*this, stack, {dependencies.begin(), dependencies.end()}, {}};
  loader.load(path);
  return std::move(loader.out);
}
