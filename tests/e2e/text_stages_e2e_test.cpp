// Includes, macros and local labels through the real program: the image, the
// dependency file and symbol file they lead to, and the failures of the text
// stages as the user sees them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// Writes small source trees to a temporary directory, assembles them with the real program and
// compares the image, the dependency file, the symbol file and the error text. Two tests follow
// sources that assemble, one of them going on to break an included file to see which line is
// named. The last runs a table of sources that fail before the first pass, each in a directory of
// its own.
TEST(TextStagesE2e, IncludeMacroAndLocalLabelsAssemble) {
  zt::TempDir dir;
  dir.write("lib/macros.inc",
            "MACRO WAITX count\n"
            "    LDX #count\n"
            ".spin:  DEX\n"
            "    BNE .spin\n"
            "ENDM\n");
  dir.write("src/main.asm",
            ".segment \"PRG\", $8000\n"
            "include \"macros.inc\"     ; found through -I\n"
            "start:  WAITX 10\n"
            "loop:   JMP .done\n"
            ".done:  RTS\n");
  auto r = zt::run_zavo({"asm", "src/main.asm", "-o", "out.bin", "-I", "lib", "--depfile", "out.d",
                         "--symbols", "out.sym"},
                        dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "OK: wrote out.bin\n");
  // LDX #10, DEX, BNE, JMP and RTS. The branch at $8003 has distance FD, or -3, which leads from
  // $8005 back to .spin at $8002, and .done lies at $8008.
  EXPECT_EQ(zt::hex_bytes(zt::read_bytes(dir / "out.bin")), "A2 0A CA D0 FD 4C 08 80 60");
  EXPECT_EQ(zt::read_file(dir / "out.d"),
            "out.bin: " + dir.str() + "/src/main.asm " + dir.str() + "/lib/macros.inc\n");
  // A local label is stored under the global label before it, so .done becomes loop__done. The one
  // from the macro also carries a mark of its expansion, m1. Names are in alphabetical order, not
  // by address: loop at $8005 precedes start at $8000.
  EXPECT_EQ(zt::read_file(dir / "out.sym"),
            "loop = $8005\nloop__done = $8008\nstart = $8000\nstart____m1_spin = $8002\n");
}

TEST(TextStagesE2e, DependencyOrderAndLineNumbersOfIncludedFiles) {
  zt::TempDir dir;
  dir.write("main.asm", "include \"a.inc\"\ninclude \"b.inc\"\ninclude \"a.inc\"\n");
  dir.write("a.inc", "NOP\ninclude \"c.inc\"\n");
  dir.write("c.inc", "NOP\n");
  dir.write("b.inc", "NOP\r\nNOP\f\n");
  auto ok = zt::run_zavo({"asm", "main.asm", "-o", "out.bin", "--depfile", "out.d"}, dir.path());
  ASSERT_EQ(ok.status, 0) << ok.err;
  // a.inc brings two NOPs, its own and that of c.inc, and is included twice; b.inc adds two more,
  // which makes six.
  EXPECT_EQ(zt::hex_bytes(zt::read_bytes(dir / "out.bin")), "EA EA EA EA EA EA");
  std::string p = dir.str() + "/";
  // Files stand in the order they are first read, so c.inc comes before b.inc, and a.inc is named
  // once although it is included twice.
  EXPECT_EQ(zt::read_file(dir / "out.d"),
            "out.bin: " + p + "main.asm " + p + "a.inc " + p + "c.inc " + p + "b.inc\n");

  // The form feed ends a line, so the bad line is line 4 of b.inc.
  dir.write("b.inc", "NOP\r\nNOP\f\nBAD\n");
  auto bad = zt::run_zavo({"asm", "main.asm", "-o", "out2.bin"}, dir.path());
  EXPECT_EQ(bad.status, 1);
  EXPECT_TRUE(bad.err.starts_with("ERROR: pass 1: " + p + "b.inc:4: unknown instruction: BAD\n"))
      << bad.err;
}

struct FailureCase {
  std::string what;
  std::vector<std::pair<std::string, std::string>> files;  // main.asm first
  std::string message;  // after "ERROR: ", paths relative to the directory marked {d}
};

TEST(TextStagesE2e, TextStageFailuresCarryNoPassPrefix) {
  // In the macro case MACRO stands in main.asm, but the error names tail.inc:2, because the
  // included text is already in place and ends there. In the local label case, X = 1 does not
  // count as a global label.
  const FailureCase cases[] = {
      {"include cycle",
       {{"main.asm", "include \"a.inc\"\n"}, {"a.inc", "include \"main.asm\"\n"}},
       "include cycle: {d}/main.asm -> {d}/a.inc -> {d}/main.asm"},
      {"include not found",
       {{"main.asm", "NOP\ninclude \"sub/none.inc\"\n"}},
       "include file not found: sub/none.inc"},
      {"unterminated macro names the last line",
       {{"main.asm", "MACRO M\nNOP\ninclude \"tail.inc\"\n"}, {"tail.inc", "NOP\nRTS\n"}},
       "{d}/tail.inc:2: missing ENDM/.endmacro"},
      {"local label before any global label",
       {{"main.asm", "X = 1\n  .top: NOP\n"}},
       "{d}/main.asm:2: local label before global label"},
      {"included file not valid UTF-8",
       {{"main.asm", "include \"bad.inc\"\n"}, {"bad.inc", "NOP\n\xff\n"}},
       "cannot read {d}/bad.inc: not valid UTF-8 text"},
  };
  for (const auto& c : cases) {
    zt::TempDir dir;
    for (const auto& [name, text] : c.files) dir.write(name, text);
    auto r = zt::run_zavo({"asm", "main.asm", "-o", "out.bin"}, dir.path());
    std::string message = c.message;
    // Replaces every mark, since the cycle message has three. It ends because the directory's path
    // does not itself contain {d}.
    for (size_t at; (at = message.find("{d}")) != std::string::npos;)
      message.replace(at, 3, dir.str());
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    // Compared in full, so a "pass 1: " after "ERROR: " would fail the case.
    EXPECT_EQ(r.err, "ERROR: " + message + "\n") << c.what;
    EXPECT_FALSE(fs::exists(dir / "out.bin")) << c.what;
  }
}

}  // namespace
