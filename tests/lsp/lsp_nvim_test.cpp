// A real editor's client: headless Neovim (Debian's neovim), configured with
// the block contrib/README.md gives, starts zavo6502-lsp from PATH on a
// template's main.asm, waits for the diagnostics and asks hover and
// definition. Skipped where nvim is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "lsp_client.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// Tries three fixed directories in order, not PATH, and returns the first hit. An empty string
// means no editor was found, and the test turns that into a skip.
std::string find_nvim() {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
    fs::path p = fs::path(dir) / "nvim";
    if (fs::exists(p)) return p.string();
  }
  return {};
}

TEST(LspNeovim, DiagnosticsHoverAndDefinitionInNeovim) {
  const std::string nvim = find_nvim();
  if (nvim.empty()) GTEST_SKIP() << "nvim is not installed";
  zt::TempDir tmp;
  ASSERT_EQ(zt::run_zavo({"new", "hello", "--target", "nes-nrom", "--template", "hello"}, tmp.path())
                .status,
            0);
  const fs::path main_asm = tmp / "hello/main.asm";
  const std::string text = zt::read_file(main_asm);
  // The configuration exactly as the README shows it.
  const std::string readme = zt::read_file(fs::path(zt::source_dir()) / "contrib/README.md");
  size_t section = readme.find("### Neovim");
  size_t start = readme.find("```lua\n", section);
  ASSERT_NE(section, std::string::npos);
  ASSERT_NE(start, std::string::npos);
  // Steps over the opening fence, whose three backquotes, "lua" and newline make 7 characters, so
  // init starts at the block's first line and ends before the closing fence.
  start += 7;
  const std::string init = readme.substr(start, readme.find("```", start) - start);
  zt::write_file(tmp / "init.lua", init);
  const fs::path out = tmp / "answers.txt";
  // Sets a Lua global for nvim_client.lua. Neovim runs the -c commands in the order given, so this
  // one has to come before the luafile command. The [[ ]] quotes keep backslashes in the paths
  // literal.
  const std::string lua_args = "lua ZAVO_ARGS = { file = [[" +
                               main_asm.string() + "]], out = [[" + out.string() +
                               "]], hover = { { 'JMP main_loop', 5 }, { 'INC colour_index', 5 } },"
                               " definition = { { 'JMP main_loop', 5 }, { 'BNE .done', 5 } } }";
  // The stage directory comes first, so a zavo6502-lsp there wins over an installed one.
  const std::string path = std::string(ZAVO_STAGE_DIR) + ":/usr/bin:/bin";
  zt::RunResult r = zt::run_program(
      "/usr/bin/env", {"PATH=" + path, nvim, "--headless", "-i", "NONE", "--noplugin", "-u",
                       (tmp / "init.lua").string(), main_asm.string(), "-c", lua_args, "-c",
                       "luafile " + std::string(ZAVO_LSP_TEST_DIR) + "/nvim_client.lua"},
      tmp.path());
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  auto line_of = [&](const std::string& needle) {
    return std::to_string(find_position(text, needle).line);
  };
  // Hover text counts lines from one, while find_position and the definition answers count from
  // zero.
  auto shown_line = [&](const std::string& needle) {
    return std::to_string(find_position(text, needle).line + 1);
  };
  // Compares the whole answer file, so an extra, missing or reordered answer fails too. Line
  // numbers are looked up in the template's text, but $806D is a literal: template code that moves
  // main_loop changes it.
  EXPECT_EQ(zt::read_file(out),
            "diagnostic 0 2 multiple output segments detected; default binary concatenates "
            "segments in declaration order\n"
            "hover JMP main_loop\n"
            "  **main_loop** (label)\n  \n  value: `$806D (32877)`\n  \n  defined in main.asm:" +
                shown_line("main_loop:") +
                "\n  \n  segment: PRG\n"
                "hover INC colour_index\n"
                "  **colour_index** (constant)\n  \n  value: `$0002 (2)`\n  \n  defined in main.asm:" +
                shown_line("colour_index =") +
                "\n"
                "definition JMP main_loop -> " +
                main_asm.string() + ":" + line_of("main_loop:") +
                ":0\n"
                "definition BNE .done -> " +
                main_asm.string() + ":" + line_of(".done:") + ":0\n");
}

}  // namespace
