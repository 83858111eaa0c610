// The project file's line rules, the source list and the combined source.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/asm_error.h"
#include "project/build_plan.h"
#include "project/project_file.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

std::string render_value(const ProjectValue& v) {
  if (auto* b = std::get_if<bool>(&v)) return *b ? "bool:true" : "bool:false";
  if (auto* s = std::get_if<std::string>(&v)) return "text:" + *s;
  std::string out = "list:";
  for (const auto& item : std::get<std::vector<std::string>>(v)) out += "<" + item + ">";
  return out;
}

// One line per top-level key, then "[name]" and its keys indented.
std::string render(const ProjectTable& t) {
  std::string out;
  for (const auto& [k, v] : t.top) out += k + "=" + render_value(v) + "\n";
  for (const auto& [name, sec] : t.sections) {
    out += "[" + name + "]\n";
    for (const auto& [k, v] : sec) out += "  " + k + "=" + render_value(v) + "\n";
  }
  return out;
}

struct LineCase {
  const char* name;
  std::string text;
  std::string expected;
};

TEST(ProjectFileLines, ReadsByTheLineRules) {
  const LineCase cases[] = {
      {"trailing comment", "[build]\noutput = \"build/game.nes\" # final ROM\n",
       "[build]\n  output=text:build/game.nes\n"},
      {"hash cut even inside quotes", "[build]\noutput = \"a#b\"\n", "[build]\n  output=text:\"a\n"},
      {"whole-line comment and blank lines", "# c\n\n   \n[build]\n  # x = 1\n", "[build]\n"},
      {"header names trimmed", "[ build ]\n[[x]]\n", "[[x]]\n[build]\n"},
      {"empty header leaves no section", "[build]\na=1\n[]\nb=2\n",
       "b=text:2\n[]\n[build]\n  a=text:1\n"},
      {"reopened section keeps old keys", "[build]\na=1\nb=2\n[run]\n[build]\nb=3\n",
       "[build]\n  a=text:1\n  b=text:3\n[run]\n"},
      {"keys before any header are top-level", "output = \"x.nes\"\n[build]\n",
       "output=text:x.nes\n[build]\n"},
      {"case-sensitive sections", "[Build]\nsource=a\n", "[Build]\n  source=text:a\n"},
      {"line without = ignored", "[build]\njust words\n", "[build]\n"},
      {"split at the first =", "[s]\na = b = c\n", "[s]\n  a=text:b = c\n"},
      {"quoted key keeps its quotes", "[s]\n\"output\" = \"x\"\n", "[s]\n  \"output\"=text:x\n"},
      {"no escape processing", "[s]\np = \"a\\tb\\\"\n", "[s]\n  p=text:a\\tb\\\n"},
      {"lone double quote", "[s]\np = \"\n", "[s]\n  p=text:\n"},
      {"single quotes stay", "[s]\np = 'x'\n", "[s]\n  p=text:'x'\n"},
      {"bare = gives empty text", "[s]\np =\n", "[s]\n  p=text:\n"},
      {"numbers stay text", "[s]\nn = 0x10\n", "[s]\n  n=text:0x10\n"},
      {"booleans any case", "[s]\na = TRUE\nb = False\nc = \"false\"\n",
       "[s]\n  a=bool:true\n  b=bool:false\n  c=text:false\n"},
      {"empty lists", "[s]\na = []\nb = [  ]\n", "[s]\n  a=list:\n  b=list:\n"},
      {"list items", "[s]\nl = [\"a\", 'b', c , \"\"]\n", "[s]\n  l=list:<a><'b'><c><>\n"},
      {"trailing comma adds an empty item", "[s]\nl = [\"src\", \"assets\",]\n",
       "[s]\n  l=list:<src><assets><>\n"},
      {"commas inside quotes and brackets", "[s]\nl = [\"a,b\", [1,2], 'c,d']\n",
       "[s]\n  l=list:<a,b><[1,2]><'c,d'>\n"},
      {"multi-line array unsupported", "[build]\nsources = [\n  \"a.asm\",\n]\n",
       "[build]\n  sources=text:[\n"},
      {"later key replaces", "[s]\na = 1\na = [\"x\"]\n", "[s]\n  a=list:<x>\n"},
      {"byte-order mark belongs to the first line", "\xEF\xBB\xBF[build]\nx=1\n", "x=text:1\n"},
      {"unicode white space trimmed", "\xE3\x80\x80[build]\xC2\xA0\n", "[build]\n"},
      {"every line boundary",
       "[b]\x0B" "a=1\x0C" "b=2\r\nc=3\rd=4\xC2\x85" "e=5\xE2\x80\xA8" "f=6\xE2\x80\xA9"
       "g=7\x1C" "h=8\x1D" "i=9\x1E" "j=10",
       "[b]\n  a=text:1\n  b=text:2\n  c=text:3\n  d=text:4\n  e=text:5\n  f=text:6\n"
       "  g=text:7\n  h=text:8\n  i=text:9\n  j=text:10\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(render(parse_project_text(c.text)), c.expected) << c.name;
  }
}

TEST(ProjectFileLines, SwitchesFollowTheirValues) {
  const std::pair<const char*, bool> cases[] = {
      {"symbols = true", true},      {"symbols = TRUE", true},  {"symbols = \"false\"", true},
      {"symbols = yes", true},       {"symbols = 0", true},     {"symbols = [\"\"]", true},
      {"symbols = false", false},    {"symbols = \"\"", false}, {"symbols = []", false},
      {"other = true", false},
  };
  for (const auto& [line, on] : cases) {
    auto t = parse_project_text(std::string("[build]\n") + line + "\n");
    EXPECT_EQ(project_switch(t.section("build"), "symbols"), on) << line;
  }
}

TEST(ProjectFileRead, MissingInvalidAndGoodFiles) {
  zt::TempDir dir;
  try {
    read_project(dir.str());
    FAIL() << "no error";
  } catch (const AsmError& e) {
    EXPECT_EQ(e.message(), "project file not found: " + dir.str() + "/zavo_project.toml");
  }
  dir.write("zavo_project.toml", "[build]\nsource = \"\xFF\"\n");
  try {
    read_project(dir.str());
    FAIL() << "no error";
  } catch (const AsmError& e) {
    EXPECT_EQ(e.message(),
              "project file is not valid UTF-8 text: " + dir.str() + "/zavo_project.toml");
  }
  dir.write("zavo_project.toml", "[build]\nsource = \"x.asm\"\n");
  EXPECT_EQ(render(read_project(dir.str())), "[build]\n  source=text:x.asm\n");
}

struct SourcesCase {
  std::string build;                  // lines of the [build] section
  std::vector<std::string> expected;  // relative to the project directory
};

TEST(ProjectSources, FromTheBuildSection) {
  const SourcesCase cases[] = {
      {"", {"main.asm"}},
      {"source = \"src/x.asm\"", {"src/x.asm"}},
      {"source = \"a.asm\"\nsources = []", {"a.asm"}},
      {"sources = \"\"", {"main.asm"}},
      {"sources = \"src/main.asm\"", {"src/main.asm"}},
      {"sources = [\"src/main.asm\"]", {"src/main.asm"}},
      {"sources = [\"game.asm\", \"main.asm\"]", {"game.asm", "main.asm"}},
      {"sources = [\"./a/../b.asm\", \"c//d.asm\"]", {"b.asm", "c/d.asm"}},
      {"sources = [\"\"]", {""}},
  };
  zt::TempDir dir;
  for (const auto& c : cases) {
    auto t = parse_project_text("[build]\n" + c.build + "\n");
    std::vector<std::string> expected;
    for (const auto& rel : c.expected) expected.push_back(rel.empty() ? dir.str() : dir.str() + "/" + rel);
    EXPECT_EQ(project_sources_from_build(dir.str(), t.section("build")), expected) << c.build;
  }
}

TEST(ProjectSources, AbsoluteItemsStandAndLinksResolve) {
  zt::TempDir dir;
  dir.write("real/main.asm", "");
  fs::create_directory_symlink(dir / "real", dir / "link");
  auto t = parse_project_text("[build]\nsources = [\"link/main.asm\", \"/abs/x.asm\", \"../up.asm\"]\n");
  std::vector<std::string> expected = {dir.str() + "/real/main.asm", "/abs/x.asm",
                                       dir.path().parent_path().string() + "/up.asm"};
  EXPECT_EQ(project_sources_from_build(dir.str(), t.section("build")), expected);
}

TEST(ProjectValues, WrongKindsAreErrors) {
  const std::pair<const char*, const char*> cases[] = {
      {"sources = true", "zavo_project.toml: [build] sources must be a text or a list of texts, not a boolean"},
      {"source = [\"a\"]", "zavo_project.toml: [build] source must be a text, not a list"},
      {"output = false", "zavo_project.toml: [build] output must be a text, not a boolean"},
      {"include_paths = true",
       "zavo_project.toml: [build] include_paths must be a text or a list of texts, not a boolean"},
  };
  for (const auto& [line, message] : cases) {
    auto t = parse_project_text(std::string("[build]\n") + line + "\n");
    const SectionTable& b = t.section("build");
    try {
      project_sources_from_build("/p", b);
      project_output_path("/p", b);
      project_include_paths("/p", b);
      ADD_FAILURE() << "no error for " << line;
    } catch (const AsmError& e) {
      EXPECT_EQ(e.message(), message);
    }
  }
}

TEST(CombinedSource, QuotesPaths) {
  EXPECT_EQ(quote_asm_path("/p/src/main.asm"), "/p/src/main.asm");
  EXPECT_EQ(quote_asm_path("C:\\dir\\\"x\".asm"), "C:/dir/\\\"x\\\".asm");
}

TEST(CombinedSource, WritesTheExactTextInListOrder) {
  zt::TempDir dir;
  auto game = dir.write("src/game.asm", "").string();
  auto main = dir.write("src/main.asm", "").string();
  fs::create_directory(dir / "adir");
  std::string out = (dir / "build/deep/__zavo_combined.asm").string();
  EXPECT_EQ(make_combined_source({game, main, (dir / "adir").string()}, out), out);
  EXPECT_EQ(zt::read_file(out),
            "; Auto-generated by ZAVO6502 v1.7 multi-source builder.\n"
            "; Do not edit this file. Edit zavo_project.toml [build] sources instead.\n"
            "\n"
            ".include \"" + game + "\"\n"
            ".include \"" + main + "\"\n"
            ".include \"" + dir.str() + "/adir\"\n");
}

TEST(CombinedSource, MissingSourceLeavesAnEarlierFile) {
  zt::TempDir dir;
  auto a = dir.write("a.asm", "").string();
  auto out = dir.write("build/__zavo_combined.asm", "old").string();
  try {
    make_combined_source({a, dir.str() + "/b.asm", dir.str() + "/c.asm"}, out);
    FAIL() << "no error";
  } catch (const AsmError& e) {
    EXPECT_EQ(e.message(), "source file not found: " + dir.str() + "/b.asm");
  }
  EXPECT_EQ(zt::read_file(out), "old");
}

TEST(CombinedSource, RefusesPathsAnIncludeLineCannotName) {
  zt::TempDir dir;
  auto a = dir.write("a.asm", "").string();
  for (const char* name : {"q\"uote.asm", "back\\slash.asm"}) {
    auto odd = dir.write(name, "").string();
    try {
      make_combined_source({a, odd}, dir.str() + "/out.asm");
      ADD_FAILURE() << "no error for " << name;
    } catch (const AsmError& e) {
      EXPECT_EQ(e.message(), "source path cannot be named in an include line: " + odd);
    }
  }
  EXPECT_FALSE(fs::exists(dir / "out.asm"));
}

}  // namespace
