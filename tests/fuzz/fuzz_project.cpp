// The project file reader and the build plan made from it: sources, output
// path, include paths and the combined source text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/asm_error.h"
#include "base/unicode_text.h"
#include "fuzz_input.h"
#include "project/build_plan.h"
#include "project/project_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  if (!is_valid_utf8(text)) return 0;  // the file reader refuses such text first
  try {
    ProjectTable project = parse_project_text(text);
    const SectionTable& build = project.section("build");
    const std::string& dir = fuzz::scratch_dir();
    (void)project_output_path(dir, build);
    (void)project_include_paths(dir, build);
    for (const char* key : {"symbols", "listing", "map", "hex", "verbose"}) (void)project_switch(build, key);
    (void)combined_source_text(project_sources_from_build(dir, build));
  } catch (const AsmError&) {
  }
  return 0;
}
