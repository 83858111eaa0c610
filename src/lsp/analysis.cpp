/*
 * Finds the problems in an assembly program by doing in memory what a build does on disk.
 * program_setup_for() decides which program a document belongs to: the project above it, or the
 * document alone. analyse_program() then compiles songs, converts images and joins the sources,
 * and hands the results to the assembler through callbacks, with the editor's unsaved text taking
 * precedence over files. Failures and warnings are plain messages, which two helpers turn into
 * diagnostics with a file and a zero-based line.
 */
#include "lsp/analysis.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "asm/assembler.h"
#include "base/asm_error.h"
#include "cli/install_dir.h"
#include "lsp/protocol.h"
#include "lsp/source_scan.h"
#include "project/build_plan.h"
#include "project/chr_png.h"
#include "project/mml_compiler.h"
#include "project/project_file.h"
#include "project/project_paths.h"

namespace fs = std::filesystem;

namespace {

// No value means the file could not be opened; an empty file gives an empty string, which callers
// treat as valid text.
std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The overlay may be an empty function. The test is on the optional and not on the text, so a
// document emptied in the editor counts as empty and is not replaced by the saved file.
std::optional<std::string> text_of(const std::string& path, const TextOverlay& overlay) {
  if (overlay)
    if (auto t = overlay(path)) return t;
  return read_file(path);
}

// Climbs from the document's directory, so the nearest project wins. An empty result means there
// is none.
std::string project_dir_above(const std::string& document_path) {
  std::error_code ec;
  for (fs::path dir = fs::path(document_path).parent_path(); !dir.empty();
       dir = dir.parent_path()) {
    if (fs::is_regular_file(dir / PROJECT_FILE_NAME, ec)) return dir.string();
    // The parent of the root is the root itself, so without this the loop would not end for an
    // absolute path. A relative path ends through the empty parent in the loop condition.
    if (dir == dir.root_path()) break;
  }
  return {};
}

// "{path}:{line}: " at the start of a message line, with a path that is one
// of the program's files or an absolute path.
bool split_location(std::string_view line, std::string& path, int& line_no, std::string& rest) {
  for (size_t colon = line.find(':'); colon != std::string_view::npos;
       colon = line.find(':', colon + 1)) {
    size_t digits = colon + 1;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
    if (digits == colon + 1 || digits >= line.size() || line[digits] != ':') continue;
    std::string_view candidate = line.substr(0, colon);
    // Of the path, only the leading slash is tested; a relative one is refused and the caller
    // keeps the whole line as its message.
    if (candidate.empty() || candidate[0] != '/') return false;
    path = std::string(candidate);
    try {
      // stoi throws when the number does not fit an int. The path has been set by then, so the
      // outputs count only when the result is true.
      line_no = std::stoi(std::string(line.substr(colon + 1, digits - colon - 1)));
    } catch (const std::exception&) {
      return false;
    }
    size_t text_at = digits + 1;
    if (text_at < line.size() && line[text_at] == ' ') ++text_at;
    rest = std::string(line.substr(text_at));
    return true;
  }
  return false;
}

// Gives one spelling per file for use as a map key. The weak form is needed because the files
// named here need not exist yet; should it fail, the absolute path is tidied by its text alone.
std::string canonical_path(const std::string& path) {
  std::error_code ec;
  fs::path abs = fs::absolute(path, ec);
  fs::path canon = fs::weakly_canonical(ec ? fs::path(path) : abs, ec);
  return ec ? abs.lexically_normal().string() : canon.string();
}

// The project's MML songs compiled as `build` compiles them, by the canonical
// path of the include file `build` would write; none is written. A song that
// does not compile stops there, as the build does.
void compile_songs(const ProgramSetup& setup, const TextOverlay& overlay,
                   std::map<std::string, std::string>& generated,
                   std::vector<FileDiagnostic>& failures) {
  const std::string dir = join_path(setup.project_dir, "assets/mml");
  std::error_code ec;
  std::vector<std::string> songs;
  // A project without this directory sets the error code and the loop does not run, leaving an
  // empty list.
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
       it.increment(ec))
    if (it->path().extension() == ".mml") songs.push_back(it->path().string());
  // Directory order is unspecified; sorting makes the song that fails first the same on every run.
  std::sort(songs.begin(), songs.end());
  for (const std::string& src : songs) {
    std::optional<std::string> text = text_of(src, overlay);
    if (!text) continue;
    try {
      // The key is the include file beside the song: assets/mml/a.mml is stored under the
      // canonical path of assets/mml/a.inc. analyse_program() finds it there when the assembler
      // asks for that path.
      generated[canonical_path(strip_extension(src) + ".inc")] =
          compile_mml_text(mml_text_with_lf(*text), mml_label_for(src));
    } catch (const std::exception& e) {
      // The song is both the root and the only file to search, so a message without a location
      // lands on the song's first line.
      failures.push_back(diagnostic_from_failure(e.what(), src, {src}, overlay));
      return;
    }
  }
}

using Binary = std::shared_ptr<const std::vector<std::uint8_t>>;

// The line of the project file that lists `path`, else its first line.
int project_line_naming(const ProgramSetup& setup, const std::string& path,
                        const TextOverlay& overlay) {
  std::optional<std::string> text = text_of(setup.project_file, overlay);
  if (!text) return 0;
  std::string name = fs::path(path).lexically_relative(setup.project_dir).generic_string();
  std::vector<std::string_view> lines = split_lines(*text);
  for (size_t ln = 0; ln < lines.size(); ++ln)
    if (lines[ln].find(name) != std::string_view::npos) return static_cast<int>(ln);
  return 0;
}

// The project's PNG images turned into tiles as `build` turns them, for each
// .chr that is missing or older than its image, by the .chr's canonical path;
// nothing is written. An image that does not convert stops there, as the
// build does.
void convert_images(const ProgramSetup& setup, const TextOverlay& overlay,
                    std::map<std::string, Binary>& tiles, std::vector<FileDiagnostic>& failures) {
  for (const std::string& src : setup.chr_png) {
    const std::string dst = chr_path_for_png(src);
    std::error_code ec_src, ec_dst;
    auto src_time = fs::last_write_time(src, ec_src);
    auto dst_time = fs::last_write_time(dst, ec_dst);
    // Equal times count as up to date. If either time cannot be read the image is not skipped: a
    // missing .chr leads to a conversion, a missing image to the error below.
    if (!ec_src && !ec_dst && dst_time >= src_time) continue;
    try {
      // Thrown inside the try so that an unreadable image is reported by the same handler as one
      // that fails to convert.
      if (ec_src) throw AsmError(src + ": cannot read PNG file");
      tiles[canonical_path(dst)] =
          std::make_shared<const std::vector<std::uint8_t>>(png_to_chr(src));
    } catch (const std::exception& e) {
      // The diagnostic goes to the project file, at the line listing the image, as an image has no
      // text line to mark.
      failures.push_back(
          {setup.project_file, project_line_naming(setup, src, overlay), e.what(), false});
      return;
    }
  }
}

}  // namespace

// Always returns a usable setup. A project that cannot be read leaves its message in `failure`,
// and the document is then treated as a program of its own.
ProgramSetup program_setup_for(const std::string& document_path) {
  ProgramSetup setup;
  setup.project_dir = project_dir_above(document_path);
  if (!setup.project_dir.empty()) {
    setup.project_file = (fs::path(setup.project_dir) / PROJECT_FILE_NAME).string();
    try {
      ProjectTable project = read_project(setup.project_dir);
      const SectionTable& build = project.section("build");
      setup.include_paths = project_include_paths(setup.project_dir, build);
      setup.sources = project_sources_from_build(setup.project_dir, build);
      for (const std::string& rel :
           project_text_list(project.section("assets"), "assets", "chr_png"))
        if (!rel.empty()) setup.chr_png.push_back(join_path(setup.project_dir, rel));
      if (setup.sources.size() > 1) {
        // Several sources are assembled as one combined file. This is the path it has in the
        // output directory; analyse_program() supplies its text from memory under the same path.
        std::string out_dir = parent_path(project_output_path(setup.project_dir, build));
        setup.root = join_path(out_dir, COMBINED_SOURCE_NAME);
      } else {
        setup.root = setup.sources.front();
      }
      return setup;
    } catch (const std::exception& e) {
      setup.failure = e.what();
    }
  }
  // Also reached when reading the project threw. Clearing the directory makes analyse_program()
  // skip songs, images and joining, while project_file stays set so that the failure can be
  // reported there. Include paths read before the exception are kept, and the installation's own
  // are added after them.
  setup.project_dir.clear();
  setup.sources = {document_path};
  setup.root = document_path;
  for (const char* sub : {"sdk", "sdk/nes", "lib"})
    setup.include_paths.push_back((fs::path(script_dir()) / sub).string());
  return setup;
}

FileDiagnostic diagnostic_from_failure(const std::string& message, const std::string& root,
                                       const std::vector<std::string>& files,
                                       const TextOverlay& overlay) {
  std::string_view first(message);
  size_t eol = first.find('\n');
  if (eol != std::string_view::npos) first = first.substr(0, eol);
  // The pass number says nothing an editor user acts on.
  if (first.starts_with("pass ")) {
    size_t sep = first.find(": ");
    if (sep != std::string_view::npos) first.remove_prefix(sep + 2);
  }
  FileDiagnostic d;
  d.path = root;
  std::string text(first);
  std::string path, rest;
  int line_no = 0;
  if (split_location(first, path, line_no, rest)) {
    d.path = path;
    d.line = std::max(0, line_no - 1);
    text = rest;
  } else if (text.starts_with("include file not found: ")) {
    // Text-stage failures name no line: find the include line they concern.
    std::string name = text.substr(std::string_view("include file not found: ").size());
    // Searches from the end of the list, so if several files include the missing name, the last
    // one listed gets the diagnostic, at its first matching line.
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
      std::optional<std::string> t = text_of(*it, overlay);
      if (!t) continue;
      std::vector<std::string_view> lines = split_lines(*t);
      bool found = false;
      for (size_t ln = 0; ln < lines.size() && !found; ++ln) {
        std::optional<QuotedFile> q = quoted_file(lines[ln]);
        // Only text includes are compared; a binary include of the same name is a different
        // statement and is passed over.
        if (q && !q->binary && q->name == name) {
          d.path = *it;
          d.line = static_cast<int>(ln);
          found = true;
        }
      }
      if (found) break;
    }
  }
  // Searched in the whole message, since the hint comes after the first line. The match begins at
  // the line break, hence the + 1 when the hint is copied.
  size_t hint = message.find("\nHint:");
  d.message = text;
  if (hint != std::string::npos) d.message += "\n" + message.substr(hint + 1);
  while (!d.message.empty() && d.message.back() == '\n') d.message.pop_back();
  return d;
}

std::vector<FileDiagnostic> diagnostics_from_warnings(const AssemblyResult& result,
                                                      const std::string& root) {
  std::vector<FileDiagnostic> out;
  for (const std::string& w : result.warnings) {
    // The starting point is the first line of the root with the full warning text; only the
    // position is improved below, when the symbol's definition can be found.
    FileDiagnostic d{root, 0, w, true};
    // "unused label: NAME (...)" and "suspicious zero-page symbol ...: NAME=$..."
    size_t colon = w.find(": ");
    if (colon != std::string::npos) {
      std::string_view rest = std::string_view(w).substr(colon + 2);
      size_t n = 0;
      // Takes the name right after the first ": ". In "unused label: LOOP (...)" that is the 4
      // characters of LOOP. If no letter, digit or underscore comes there, n is 0, the id is -1,
      // and the warning stays at the root.
      while (n < rest.size() && (std::isalnum(static_cast<unsigned char>(rest[n])) || rest[n] == '_'))
        ++n;
      int id = n ? result.names->find(rest.substr(0, n)) : -1;
      // Labels are tried before constants. The pointer refers into `result`, which outlives the
      // loop.
      const DefSite* site = nullptr;
      if (result.definitions.contains(id)) site = &result.definitions.at(id);
      else if (result.constant_definitions.contains(id)) site = &result.constant_definitions.at(id);
      if (site) {
        d.path = site->file.str();
        d.line = static_cast<int>(std::max<Int>(0, site->line_no - 1));
      }
    }
    out.push_back(std::move(d));
  }
  return out;
}

ProgramAnalysis analyse_program(const ProgramSetup& setup, const TextOverlay& overlay) {
  ProgramAnalysis out;
  // A broken project file is reported without stopping: the setup has already fallen back to the
  // document alone, which is analysed below.
  if (!setup.failure.empty())
    out.diagnostics.push_back({setup.project_file, 0, setup.failure, false});
  // What `build` would write before assembling, made in memory instead.
  std::map<std::string, std::string> generated;
  std::map<std::string, Binary> tiles;
  if (!setup.project_dir.empty()) {
    std::vector<FileDiagnostic> failures;
    compile_songs(setup, overlay, generated, failures);
    // The steps run in the order songs, images, joining, and the first failure ends the analysis
    // with no result, so errors that merely follow from a missing generated file are not shown.
    if (failures.empty()) convert_images(setup, overlay, tiles, failures);
    if (!failures.empty()) {
      out.diagnostics.insert(out.diagnostics.end(), failures.begin(), failures.end());
      return out;
    }
    if (setup.sources.size() > 1) {
      try {
        check_combined_sources(setup.sources);
      } catch (const std::exception& e) {
        const std::string message = e.what();
        // The message carries the source only as its ending, so the source is recovered by
        // comparing ends and then looked up in the project file to find the line to mark.
        std::string named;  // the source the message ends with
        for (const std::string& src : setup.sources)
          if (message.ends_with(src)) named = src;
        out.diagnostics.push_back(
            {setup.project_file, project_line_naming(setup, named, overlay), message, false});
        return out;
      }
      // Stored under the canonical path of the root, so the run below can assemble a combined file
      // that is not written to disk.
      generated[canonical_path(setup.root)] = combined_source_text(setup.sources);
    }
  }
  Assembler as(setup.include_paths);
  as.record_label_segments = true;
  as.record_line_spans = true;
  // Asked for text by path: the editor's version first, then what was generated above, else no
  // value, which leaves the path to the assembler. The lambdas hold references to locals of this
  // function, so the assembler must not outlive it.
  as.source_text = [&](const std::string& path) -> std::optional<std::string> {
    if (overlay)
      if (std::optional<std::string> text = overlay(path)) {
        out.used_overlay = true;
        return text;
      }
    if (auto g = generated.find(path); g != generated.end()) return g->second;
    return std::nullopt;
  };
  // Set only when some image was converted. A null answer means that no fresh tiles exist for that
  // path.
  if (!tiles.empty())
    as.binary_source = [&tiles](const std::string& path) -> Binary {
      auto t = tiles.find(path);
      return t == tiles.end() ? nullptr : t->second;
    };
  try {
    auto result = std::make_shared<AssemblyResult>(as.run(setup.root));
    // Files and warnings are read while `result` still owns the assembly; it is moved into the
    // output last.
    out.files = result->dependencies;
    for (FileDiagnostic& d : diagnostics_from_warnings(*result, setup.root))
      out.diagnostics.push_back(std::move(d));
    out.result = std::move(result);
  } catch (const std::exception& e) {
    // There is no result to ask after an exception, so the file list comes from the assembler
    // itself. diagnostic_from_failure() needs it to find the line of an include that was not
    // found.
    out.files = as.dependencies;
    out.diagnostics.push_back(diagnostic_from_failure(e.what(), setup.root, out.files, overlay));
  }
  return out;
}
