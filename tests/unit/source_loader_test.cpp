// Source loading: include search, splicing, cycles, dependencies and line ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// "rel/path:line:text" for each line, paths relative to the temporary directory.
std::vector<std::string> describe(const LineList& lines, const zt::TempDir& dir) {
  std::vector<std::string> out;
  for (const auto& l : lines) {
    // lexically_relative compares path text without touching the disk, so a line whose file is
    // spelled differently from the temporary directory shows up as a mismatch in the expected
    // list.
    out.push_back(fs::path(l.file.str()).lexically_relative(dir.path()).string() + ":" +
                  std::to_string(l.line_no) + ":" + l.text);
  }
  return out;
}

// Success comes back as "(no error)", so a load that should have failed shows up as a plain text
// mismatch. Only AsmError is caught; another exception type escapes and fails the test.
std::string load_error(Assembler& as, const std::string& path) {
  try {
    as.load_source(path, {});
  } catch (const AsmError& e) {
    return e.message();
  }
  return "(no error)";
}

// Runs a block with the process's working directory set to `dir`.
class WorkingDir {
 public:
  // saved_ is initialised before the body changes directory, so it holds the old one. The working
  // directory belongs to the whole process. Declare the object after the TempDir it enters: it is
  // then destroyed first, and the process has left the directory before TempDir's destructor runs.
  explicit WorkingDir(const fs::path& dir) : saved_(fs::current_path()) { fs::current_path(dir); }
  ~WorkingDir() { fs::current_path(saved_); }

 private:
  fs::path saved_;
};

// With spliced false the line is no include at all: it must come through unchanged as ordinary
// source text, without an error.
struct IncludeLineCase {
  std::string line;
  bool spliced;
};

// Both include files exist in every case, so the outcome depends on how the line is written and
// not on whether a file is found. The keyword takes any letter case and at most one leading dot,
// needs white space after it, and allows only a comment after the closing quote.
TEST(SourceLoader, IncludeLineSyntax) {
  const IncludeLineCase cases[] = {
      {"include \"defs.inc\" ; constants", true},
      {"INCLUDE \"defs.inc\"", true},
      {".Include  \"defs.inc\"", true},
      {"\t include\t\"defs.inc\"   ", true},
      {"include\u3000\"defs.inc\"", true},       // any Unicode white space
      {"\u00a0include \"defs.inc\"", true},      // leading no-break space is trimmed
      {"include \"we;ird.inc\" ; c", true},       // the semicolon is inside the quotes
      {"include 'defs.inc'", false},
      {"include defs.inc", false},
      {"include \"\"", false},
      {"include \"defs.inc\", 2", false},
      {"include \"defs.inc\" x", false},
      {"include \"de\"fs.inc\"", false},
      {"start: include \"defs.inc\"", false},
      {"include\"defs.inc\"", false},
      {"..include \"defs.inc\"", false},
      {"includes \"defs.inc\"", false},
      {"incbin \"defs.inc\"", false},
      {"\xEF\xBB\xBFinclude \"defs.inc\"", false},  // a byte-order mark stays in line 1
      {"; include \"defs.inc\"", false},
  };
  for (const auto& c : cases) {
    zt::TempDir dir;
    dir.write("defs.inc", "X = 1\n");
    dir.write("we;ird.inc", "X = 1\n");
    auto root = dir.write("main.asm", c.line + "\nNOP\n");
    Assembler as;
    auto lines = as.load_source(root.string(), {});
    std::vector<std::string> expected =
        c.spliced ? std::vector<std::string>{"defs.inc:1:X = 1", "main.asm:2:NOP"}
                  : std::vector<std::string>{"main.asm:1:" + c.line, "main.asm:2:NOP"};
    if (c.spliced && c.line.find("we;ird") != std::string::npos) expected[0] = "we;ird.inc:1:X = 1";
    EXPECT_EQ(describe(lines, dir), expected) << c.line;
  }
}

// Each file is expanded where its include line stands, and the including file then resumes with
// its own numbering. a.inc has no final line end, which must not glue "a3" to "middle".
TEST(SourceLoader, SplicesDepthFirstKeepingEachFilesLineNumbers) {
  zt::TempDir dir;
  auto root = dir.write("main.asm",
                        "first\ninclude \"a.inc\"\nmiddle\ninclude \"b.inc\"\nlast\n");
  dir.write("a.inc", "a1\n  include \"sub/c.inc\"\na3");
  dir.write("sub/c.inc", "c1\ninclude \"d.inc\"\n");  // d.inc beside c.inc, not the root
  dir.write("sub/d.inc", "d1\n");
  // A decoy: a search that started from the root's directory would find this file and show "wrong
  // d" instead of failing as not found.
  dir.write("d.inc", "wrong d\n");
  dir.write("b.inc", "b1\ninclude \"sub/c.inc\"\n");
  Assembler as;
  auto lines = as.load_source(root.string(), {});
  EXPECT_EQ(describe(lines, dir),
            (std::vector<std::string>{"main.asm:1:first", "a.inc:1:a1", "sub/c.inc:1:c1",
                                      "sub/d.inc:1:d1", "a.inc:3:a3", "main.asm:3:middle",
                                      "b.inc:1:b1", "sub/c.inc:1:c1", "sub/d.inc:1:d1",
                                      "main.asm:5:last"}));
  // First met, depth first, no repeats.
  std::vector<std::string> deps;
  // b.inc brings in sub/c.inc and sub/d.inc a second time. Their lines are spliced again, but the
  // dependency list does not grow.
  for (const auto& d : as.dependencies) deps.push_back(fs::path(d).lexically_relative(dir.path()));
  EXPECT_EQ(deps, (std::vector<std::string>{"main.asm", "a.inc", "sub/c.inc", "sub/d.inc",
                                            "b.inc"}));
}

// Entries are matched by path against what the list already holds. a.inc keeps its first place,
// and main.asm is appended after it although it is loaded first.
TEST(SourceLoader, DependenciesKeepEntriesAlreadyPresent) {
  zt::TempDir dir;
  auto root = dir.write("main.asm", "include \"a.inc\"\n");
  dir.write("a.inc", "x\n");
  Assembler as;
  as.dependencies = {(dir / "a.inc").string()};
  as.load_source(root.string(), {});
  EXPECT_EQ(as.dependencies,
            (std::vector<std::string>{(dir / "a.inc").string(), (dir / "main.asm").string()}));
}

// The search starts in "src", which plays the directory of the including file, and goes on through
// the include paths in order.
struct SearchCase {
  std::string what;
  std::vector<std::string> files;   // files that exist under the temporary directory
  std::vector<std::string> paths;   // include path entries, relative to it
  std::string name;
  std::string found;                // relative to it; empty: not found
};

TEST(SourceLoader, FindIncludeSearchOrder) {
  const SearchCase cases[] = {
      {"beside wins over include paths", {"src/x.inc", "i1/x.inc"}, {"i1"}, "x.inc", "src/x.inc"},
      {"earlier include path wins", {"i1/x.inc", "i2/x.inc"}, {"i1", "i2"}, "x.inc", "i1/x.inc"},
      {"later include path when earlier lacks it", {"i2/x.inc"}, {"i1", "i2"}, "x.inc",
       "i2/x.inc"},
      {"relative name with subdirectory", {"i1/nes/x.inc"}, {"i1"}, "nes/x.inc", "i1/nes/x.inc"},
      {"dot-dot is kept and resolved", {"x.inc"}, {}, "../x.inc", "x.inc"},
      {"a directory counts as an entry", {"i1/dir/f"}, {"i1"}, "dir", "i1/dir"},
      {"nothing found", {"i1/y.inc"}, {"i1"}, "x.inc", ""},
  };
  for (const auto& c : cases) {
    zt::TempDir dir;
    // Made for every case, because it is passed as the starting directory even when none of the
    // listed files lies in it.
    fs::create_directories(dir / "src");
    for (const auto& f : c.files) dir.write(f, "");
    std::vector<std::string> paths;
    for (const auto& p : c.paths) paths.push_back((dir / p).string());
    Assembler as(paths);
    if (c.found.empty()) {
      try {
        as.find_include(c.name, (dir / "src").string());
        // Without this a search that wrongly succeeds would pass unnoticed, as the check on the
        // message runs only in the catch block.
        ADD_FAILURE() << c.what << ": no error";
      } catch (const AsmError& e) {
        // The message gives the name as the source wrote it, not the places that were searched.
        EXPECT_EQ(e.message(), "include file not found: " + c.name) << c.what;
      }
    } else {
      EXPECT_EQ(as.find_include(c.name, (dir / "src").string()), (dir / c.found).string())
          << c.what;
    }
  }
}

TEST(SourceLoader, FindIncludeAbsoluteNameAndRelativeIncludePath) {
  zt::TempDir dir;
  dir.write("abs/x.inc", "");
  dir.write("i1/x.inc", "");
  dir.write("i1/y.inc", "");
  // Entered before the engine is built, so "i1" means the same directory whether it is resolved on
  // construction or during the search.
  WorkingDir cwd(dir.path());
  Assembler as({"i1"});  // relative to the working directory
  std::string abs = (dir / "abs/x.inc").string();
  // i1 holds an x.inc as well, both beside and on the include path, but an absolute name is taken
  // as it is.
  EXPECT_EQ(as.find_include(abs, (dir / "i1").string()), abs);
  // The starting directory is "/", so the file must come from the relative include path; the
  // result is absolute all the same.
  EXPECT_EQ(as.find_include("y.inc", "/"), (dir / "i1/y.inc").string());
}

// Files are identified by their resolved path, so three spellings of one file give one name on the
// lines and one dependency. The second of the two dependencies counted is main.asm.
TEST(SourceLoader, SymbolicLinksResolveToOneFile) {
  zt::TempDir dir;
  dir.write("real/x.inc", "x\n");
  fs::create_directory_symlink(dir / "real", dir / "link");
  auto root = dir.write("main.asm",
                        "include \"link/x.inc\"\n"
                        "include \"./real/x.inc\"\n"
                        "include \"real/x.inc\"\n");
  Assembler as;
  auto lines = as.load_source(root.string(), {});
  ASSERT_EQ(lines.size(), 3u);
  for (const auto& l : lines) EXPECT_EQ(l.file, (dir / "real/x.inc").string());
  EXPECT_EQ(as.dependencies.size(), 2u);

  // The root reached through a link is the same file as the root itself.
  dir.write("real/main.asm", "include \"../link/main.asm\"\n");
  // The root is opened as link/main.asm and includes ../link/main.asm. Both resolve to
  // real/main.asm, so the cycle is caught at the first include and the message shows the resolved
  // path twice.
  Assembler cyc;
  std::string m = (dir / "real/main.asm").string();
  EXPECT_EQ(load_error(cyc, (dir / "link/main.asm").string()),
            "include cycle: " + m + " -> " + m);
}

TEST(SourceLoader, IncludeCyclesShowTheWholeChain) {
  zt::TempDir dir;
  auto self = dir.write("self.asm", "nop\ninclude \"self.asm\"\n");
  auto root = dir.write("main.asm", "include \"a.inc\"\n");
  dir.write("a.inc", "include \"b.inc\"\n");
  dir.write("b.inc", "include \"a.inc\"\n");
  std::string p = dir.str() + "/";
  Assembler as1;
  EXPECT_EQ(load_error(as1, self.string()),
            "include cycle: " + p + "self.asm -> " + p + "self.asm");
  Assembler as2;
  EXPECT_EQ(load_error(as2, root.string()), "include cycle: " + p + "main.asm -> " + p +
                                                "a.inc -> " + p + "b.inc -> " + p + "a.inc");
}

// Only a file that is still being expanded makes a cycle. The first a.inc is finished when the
// second begins, so including it again repeats its lines.
TEST(SourceLoader, SiblingIncludesAreNoCycle) {
  zt::TempDir dir;
  auto root = dir.write("main.asm", "include \"a.inc\"\ninclude \"a.inc\"\n");
  dir.write("a.inc", "include \"b.inc\"\n");
  dir.write("b.inc", "b\n");
  Assembler as;
  auto lines = as.load_source(root.string(), {});
  EXPECT_EQ(describe(lines, dir), (std::vector<std::string>{"b.inc:1:b", "b.inc:1:b"}));
}

// The root's path is made absolute and its ".." removed before use. Its include is then found
// beside it, and both the lines and the dependencies carry full paths.
TEST(SourceLoader, RelativeRootBecomesAbsolute) {
  zt::TempDir dir;
  dir.write("src/main.asm", "include \"x.inc\"\n");
  dir.write("src/x.inc", "x\n");
  WorkingDir cwd(dir.path());
  Assembler as;
  auto lines = as.load_source("src/../src/main.asm", {});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].file, (dir / "src/x.inc").string());
  EXPECT_EQ(as.dependencies[0], (dir / "src/main.asm").string());
}

// The expected texts come without their line ends.
struct BoundaryCase {
  std::string what;
  std::string content;
  std::vector<std::string> lines;
};

// A boundary ends a line rather than separating two, so a final one adds no empty line: "A\n\n"
// gives "A" and "", not three lines.
TEST(SourceLoader, LineBoundaries) {
  // Literals such as "A\x1c" "B" are split because a hex escape takes in every hex digit that
  // follows, and B, C and D are hex digits.
  const BoundaryCase cases[] = {
      {"final LF opens no line", "A\nB\n", {"A", "B"}},
      {"no final line end", "A\nB", {"A", "B"}},
      {"empty last line", "A\n\n", {"A", ""}},
      {"empty file", "", {}},
      {"only a line end", "\n", {""}},
      {"CR LF is one boundary", "A\r\nB\r\n", {"A", "B"}},
      {"lone CR", "A\rB\r", {"A", "B"}},
      {"CR then CR LF", "A\r\r\nB", {"A", "", "B"}},
      {"LF CR is two boundaries", "A\n\rB", {"A", "", "B"}},
      {"VT and FF", "A\vB\fC", {"A", "B", "C"}},
      {"FS GS RS", "A\x1c" "B\x1d" "C\x1e" "D", {"A", "B", "C", "D"}},
      {"US is no boundary", "A\x1f" "B", {"A\x1f" "B"}},
      {"tab is no boundary", "A\tB", {"A\tB"}},
      {"NEL", "A\u0085B", {"A", "B"}},
      {"line and paragraph separators", "A\u2028B\u2029C\u2029", {"A", "B", "C"}},
      {"byte-order mark stays", "\xEF\xBB\xBF" "A\nB", {"\xEF\xBB\xBF" "A", "B"}},
      {"other non-ASCII text stays", "\u00e9\u2027x", {"\u00e9\u2027x"}},
  };
  for (const auto& c : cases) {
    zt::TempDir dir;
    auto root = dir.write("main.asm", c.content);
    Assembler as;
    auto lines = as.load_source(root.string(), {});
    std::vector<std::string> texts;
    for (size_t i = 0; i < lines.size(); ++i) {
      texts.push_back(lines[i].text.str());
      // Numbers must run from 1 without gaps, empty lines included.
      EXPECT_EQ(lines[i].line_no, static_cast<Int>(i + 1)) << c.what;
    }
    EXPECT_EQ(texts, c.lines) << c.what;
  }
}

TEST(SourceLoader, FormFeedShiftsLaterLineNumbers) {
  zt::TempDir dir;
  auto root = dir.write("main.asm", "a\fb\ninclude \"x.inc\"\nc\n");
  dir.write("x.inc", "x\n");
  Assembler as;
  EXPECT_EQ(describe(as.load_source(root.string(), {}), dir),
            (std::vector<std::string>{"main.asm:1:a", "main.asm:2:b", "x.inc:1:x",
                                      "main.asm:4:c"}));
}

TEST(SourceLoader, UnreadableFilesFailClearly) {
  zt::TempDir dir;
  std::string p = dir.str() + "/";
  dir.write("bad.inc", "ok\n\xC3\x28\n");  // invalid continuation byte
  // These bytes follow the three-byte pattern but stand for a surrogate, which UTF-8 does not
  // allow.
  dir.write("surrogate.inc", "\xED\xA0\x80\n");
  // Two bytes for a character that fits in one; UTF-8 accepts only the shortest form.
  dir.write("overlong.inc", "\xC0\xAF\n");
  fs::create_directories(dir / "folder");
  // Each case fills either root_text or root, so the same failure can be checked both on the root
  // and on an included file.
  struct Case {
    std::string root_text;  // empty: load the named file as the root
    std::string root;
    std::string message;
  };
  // The last case has a NUL inside the name. The explicit lengths, 19 and 33, keep the text after
  // it; without them the strings would stop at "bad.inc", a file that exists, and the case would
  // test something else. The name must be reported whole as not found, not cut short and opened.
  const Case cases[] = {
      {"", p + "missing.asm", "cannot read " + p + "missing.asm: No such file or directory"},
      {"", p + "folder", "cannot read " + p + "folder: is a directory"},
      {"", p + "bad.inc", "cannot read " + p + "bad.inc: not valid UTF-8 text"},
      {"include \"bad.inc\"", "", "cannot read " + p + "bad.inc: not valid UTF-8 text"},
      {"include \"surrogate.inc\"", "", "cannot read " + p + "surrogate.inc: not valid UTF-8 text"},
      {"include \"overlong.inc\"", "", "cannot read " + p + "overlong.inc: not valid UTF-8 text"},
      {"include \"folder\"", "", "cannot read " + p + "folder: is a directory"},
      {"include \"nope.inc\"", "", "include file not found: nope.inc"},
      {"include \"\\1\"", "", "include file not found: \\1"},
      {std::string("include \"bad.inc\0x\"", 19), "",
       std::string("include file not found: bad.inc\0x", 33)},
  };
  for (const auto& c : cases) {
    std::string root = c.root;
    if (root.empty()) root = dir.write("main.asm", c.root_text + "\n").string();
    Assembler as;
    EXPECT_EQ(load_error(as, root), c.message) << c.root_text << c.root;
  }
}

TEST(SourceLoader, UnreadableFileWithoutPermission) {
  // Permission bits do not stop the superuser from reading, so the load would succeed and the
  // expected error never come.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  zt::TempDir dir;
  auto root = dir.write("main.asm", "x\n");
  fs::permissions(root, fs::perms::none);
  Assembler as;
  EXPECT_EQ(load_error(as, root.string()), "cannot read " + root.string() + ": Permission denied");
}

TEST(SourceLoader, IncludeDepthIsBounded) {
  // A chain of distinct files, each including the next: 200 nested files load,
  // 201 fail with a clear message instead of running out of stack.
  for (int files : {200, 201}) {
    zt::TempDir dir;
    for (int i = 0; i < files; ++i) {
      // The last file includes nothing, so the chain ends there and the depth equals the number of
      // files.
      std::string next = i + 1 < files ? "include \"f" + std::to_string(i + 1) + ".inc\"\n" : "";
      dir.write("f" + std::to_string(i) + ".inc", "line" + std::to_string(i) + "\n" + next);
    }
    Assembler as;
    if (files == 200) {
      // Each file adds its one text line and its include line vanishes, hence 200 lines from 200
      // files.
      EXPECT_EQ(as.load_source((dir / "f0.inc").string(), {}).size(), 200u);
    } else {
      // Files count from f0, so f200 is the 201st. The message names the file that would go too
      // deep, not the one that includes it.
      EXPECT_EQ(load_error(as, (dir / "f0.inc").string()),
                "include nesting deeper than 200 files at " + (dir / "f200.inc").string());
    }
  }
}

}  // namespace
