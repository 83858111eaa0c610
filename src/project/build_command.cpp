// The build command: project file to output image, in a fixed order of steps.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "cli/cli_num.h"
#include "output/write_outputs.h"
#include "project/build_plan.h"
#include "project/chr_png.h"
#include "project/mml_compiler.h"
#include "project/project_commands.h"
#include "project/project_paths.h"

namespace {

// The combined file is listed for two or more sources, since a single source is assembled
// directly.
void print_plan(const std::string& project_dir, const std::string& out,
                const std::vector<std::string>& sources, const std::vector<std::string>& includes,
                const std::string& combined) {
  std::cout << "ZAVO6502 build plan\n"
            << "  project : " << project_dir << "\n"
            << "  output  : " << out << "\n"
            << "  sources :\n";
  for (const std::string& src : sources) std::cout << "    - " << src << "\n";
  std::cout << "  include paths:\n";
  for (const std::string& inc : includes) std::cout << "    - " << inc << "\n";
  if (sources.size() > 1) std::cout << "  combined: " << combined << "\n";
}

// The file "{stem}{ext}" when the flag or the project switch asks for it.
std::optional<std::string> optional_file(const CliArgs& args, const SectionTable& build,
                                         const char* key, const std::string& stem,
                                         const char* ext) {
  // The same key names the command-line flag and the project switch, and either one is enough.
  // With the stem "build/game" and ".sym" the result is "build/game.sym".
  if (args.flag(key) || project_switch(build, key)) return stem + ext;
  return std::nullopt;
}

// Carries out the whole build and returns 0, also for a dry run. Failures leave it as exceptions,
// which build_project turns into a message and a status.
int build(const CliArgs& args) {
  std::string project_dir = project_dir_from(args);
  ProjectTable project = read_project(project_dir);
  const SectionTable& build = project.section("build");

  std::string out = project_output_path(project_dir, build);
  std::string out_dir = parent_path(out);
  // The directory has to exist before the combined source and the outputs are written into it.
  // This happens before the dry-run test, so a dry run creates it too.
  make_directories(out_dir);

  std::vector<std::string> includes = project_include_paths(project_dir, build);
  std::string stem = strip_extension(out);

  bool verbose = args.flag("verbose");
  // Both conversions run before the source list is collected. Their returned lists are kept for
  // the depfile further down.
  std::vector<std::string> mml_sources = compile_project_mml(project_dir, verbose);
  std::vector<std::string> png_sources = convert_project_png(project_dir, project, verbose);

  std::vector<std::string> sources = project_sources_from_build(project_dir, build);
  // front() needs at least one entry in the list. The first source is the input unless there are
  // several, in which case the combined file takes its place.
  std::string input = sources.front();
  std::string combined = join_path(out_dir, COMBINED_SOURCE_NAME);
  if (sources.size() > 1) input = make_combined_source(sources, combined);

  // Printing the plan does not end the command by itself: the build goes on unless a dry run was
  // asked for as well. A dry run alone prints just the short notice.
  if (args.flag("print_plan")) {
    print_plan(project_dir, out, sources, includes, combined);
    if (args.flag("dry_run")) return 0;
  } else if (args.flag("dry_run")) {
    std::cout << "DRY-RUN: no files assembled. Use --print-plan to show details.\n";
    return 0;
  }

  OutputRequest request;
  request.image = out;
  request.symbols = optional_file(args, build, "symbols", stem, ".sym");
  request.listing = optional_file(args, build, "listing", stem, ".lst");
  request.map = optional_file(args, build, "map", stem, ".map");
  request.hex = optional_file(args, build, "hex", stem, ".hex");
  request.bin_start = parse_cli_num(args.get("bin_start"));
  request.bin_end = parse_cli_num(args.get("bin_end"));
  // The default is hexadecimal FF, or 255, the same fill byte that OutputRequest starts with.
  request.pad_fill = *parse_cli_num(args.get_or("pad_fill", "0FFh"));
  request.fceux_labels = project_switch(build, "fceux_labels");
  request.mesen_labels = project_switch(build, "mesen_labels");
  // Beside the ROM under the name Mesen looks for when it opens it.
  if (project_switch(build, "debug_info")) request.dbgfile = stem + ".dbg";

  // The lambda captures local variables by reference, so it must be called before this function
  // returns; assemble_and_write does so at its last step. A path from the command line wins and is
  // used as given, whereas the project's own setting is taken relative to the project directory.
  request.depfile = [&] {
    std::string depfile = args.get_or("depfile", "");
    if (depfile.empty()) {
      auto key = project_text(build, "build", "depfile");
      if (key && !key->empty()) depfile = join_path(project_dir, *key);
    }
    return depfile;
  };
  // make must also rebuild when the project file or a music source changes:
  // they come after what the assembler read.
  request.extra_dependencies.push_back(join_path(project_dir, PROJECT_FILE_NAME));
  request.extra_dependencies.insert(request.extra_dependencies.end(), mml_sources.begin(),
                                    mml_sources.end());
  request.extra_dependencies.insert(request.extra_dependencies.end(), png_sources.begin(),
                                    png_sources.end());

  // The search list must be complete here: it holds the project's include paths first, then the
  // project directory and the installed SDK and library directories.
  Assembler assembler(includes);
  // Lines printed so far must come before anything the assembler prints.
  std::cout.flush();
  const AssemblyResult result = assemble_and_write(assembler, input, request);

  std::cout << "OK: built " << out << "\n";
  // Warnings are shown on request and do not change the exit status.
  if (args.flag("warnings") && !result.warnings.empty()) {
    std::cout << "WARNINGS:\n";
    for (const std::string& w : result.warnings) std::cout << "  - " << w << "\n";
  }
  if (sources.size() > 1) {
    std::cout << "OK: multi-source aggregated " << sources.size() << " files via "
              << COMBINED_SOURCE_NAME << "\n";
  }
  return 0;
}

}  // namespace

int build_project(const CliArgs& args) {
  // An exception from any step ends up here as one message on the error stream and status 1.
  int status = report_failures("ERROR: ", [&] { return build(args); });
  std::cout.flush();
  return status;
}
