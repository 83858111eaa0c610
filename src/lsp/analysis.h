#pragma once
// Running the real assembler over a document's program in memory: which
// program a document belongs to (its project, or the file alone), the run,
// and the failure and warnings turned into diagnostics on file lines.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "asm/result/assembly_result.h"

// How a program is assembled, worked out as `build` works it out.
struct ProgramSetup {
  std::string project_dir;  // empty for a document outside any project
  std::string project_file;
  std::vector<std::string> sources;  // resolved, in build order
  std::string root;                  // the source the run starts from
  std::vector<std::string> include_paths;
  std::vector<std::string> chr_png;  // [assets] chr_png, resolved
  std::string failure;  // the project file could not be read
};
// The nearest zavo_project.toml upward from the document's directory decides;
// a document outside every project is assembled alone with the SDK on the
// include path.
ProgramSetup program_setup_for(const std::string& document_path);

struct FileDiagnostic {
  std::string path;
  int line = 0;  // 0-based
  std::string message;
  bool warning = false;
};

// The open editor texts a run reads instead of the files on disk.
using TextOverlay = std::function<std::optional<std::string>(const std::string& path)>;

struct ProgramAnalysis {
  std::shared_ptr<const AssemblyResult> result;  // when the run succeeded
  std::vector<std::string> files;                // source and binary files read
  std::vector<FileDiagnostic> diagnostics;
  bool used_overlay = false;
};
ProgramAnalysis analyse_program(const ProgramSetup& setup, const TextOverlay& overlay);

// A failure message of the assembler as a diagnostic: the file and line it
// names (without them: the include line it concerns, else the root's first
// line), and the message and hint the command line prints, without the
// source excerpt the editor shows anyway.
FileDiagnostic diagnostic_from_failure(const std::string& message, const std::string& root,
                                       const std::vector<std::string>& files,
                                       const TextOverlay& overlay);
// Warnings located at the definition they are about, when there is one.
std::vector<FileDiagnostic> diagnostics_from_warnings(const AssemblyResult& result,
                                                      const std::string& root);
