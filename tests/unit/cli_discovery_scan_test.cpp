// The text scans behind the discovery commands.
#include <gtest/gtest.h>

#include "cli/discovery.h"
#include "test_support.h"

namespace {

using Names = std::vector<std::string>;

// An include counts when it opens its line after optional blanks, in lower case with its dot, a
// blank before the quote and a closed, non-empty name. Repeats stay: pad.inc is expected twice.
TEST(ScanIncludeDeps, CollectsDottedLowerCaseIncludesInOrder) {
  zt::TempDir dir;
  // The bytes E3 80 80 are U+3000, a wide blank that counts as indentation. The lone FF is not
  // valid UTF-8 and must not hide the include behind it.
  auto path = dir.write("m.inc",
                        ".include \"nes/ppu.inc\"\n"
                        "  \t.include   \"pad.inc\" ; trailing text is fine\n"
                        "include \"nodot.inc\"\n"
                        ".INCLUDE \"upper.inc\"\n"
                        ".include\"noblank.inc\"\n"
                        ".include \"\"\n"
                        ".include \"open\n"
                        "lda #0 .include \"mid.inc\"\n"
                        "\xE3\x80\x80.include \"ideographic space.inc\"\r\n"
                        ".include \"pad.inc\"\n"
                        "\xFF.include \"after bad byte.inc\"\n");
  EXPECT_EQ(scan_include_deps(path), (Names{"nes/ppu.inc", "pad.inc", "ideographic space.inc",
                                            "pad.inc", "after bad byte.inc"}));
}

TEST(ScanIncludeDeps, UnreadableFileHasNone) {
  zt::TempDir dir;
  EXPECT_EQ(scan_include_deps(dir / "missing.inc"), Names{});
  // A directory exists but cannot be read as a text file; it too gives an empty list instead of an
  // error.
  EXPECT_EQ(scan_include_deps(dir.path()), Names{});
}

struct KeywordCase {
  std::string text;
  std::string keyword;
  Names names;
};

class KeywordNames : public testing::TestWithParam<KeywordCase> {};

TEST_P(KeywordNames, Collects) {
  EXPECT_EQ(scan_keyword_names(GetParam().text, GetParam().keyword), GetParam().names);
}

// A name ends at the first character that cannot belong to it, so "ab-cd" gives "ab" and "aé"
// gives "a". The bare MACRO must not reach over its line end, or the MACRO on the next line would
// be taken as its name.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeywordNames,
    testing::Values(
        KeywordCase{"MACRO A\n  MACRO\t_b1 x, y\nMACRO A\n", "MACRO", {"A", "_b1", "A"}},
        KeywordCase{".macro lower\nmacro lower\nMACROS X\nMACRO 9x\nMACRO\nMACRO ab-cd\n", "MACRO",
                    {"ab"}},
        KeywordCase{"DEFINE PPUCTRL $2000\nX EQU 1\n DEFINE  OAM_BUF=$0200\n", "DEFINE",
                    {"PPUCTRL", "OAM_BUF"}},
        KeywordCase{"MACRO é\nMACRO aé\n", "MACRO", {"a"}}));

struct OutputCase {
  std::string text;
  // nullopt means that no usable value was found; an empty string is never expected, since empty
  // quotes do not count as a match.
  std::optional<std::string> value;
};

class OutputValue : public testing::TestWithParam<OutputCase> {};

TEST_P(OutputValue, FindsTheFirstMatch) { EXPECT_EQ(find_output_value(GetParam().text), GetParam().value); }

// The search works on plain text rather than on parsed lines or sections, which is why the key,
// the equals sign and the value may stand on three lines.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutputValue,
    testing::Values(OutputCase{"[build]\nsource = \"main.asm\"\noutput = \"build/game.nes\"\n",
                               "build/game.nes"},
                    OutputCase{"output=\"a.nes\"", "a.nes"},
                    // Inside a longer key or a comment, too; case matters.
                    OutputCase{"# output = \"old.nes\"\noutput = \"new.nes\"", "old.nes"},
                    OutputCase{"my_output = \"x.nes\"", "x.nes"},
                    OutputCase{"OUTPUT = \"x.nes\"", std::nullopt},
                    // An unusable first occurrence does not stop the search.
                    OutputCase{"output = \"\"\noutput = 3\noutput = \"b.nes\"", "b.nes"},
                    OutputCase{"output = \"unclosed", std::nullopt},
                    OutputCase{"output\n=\n\"split.nes\"", "split.nes"}));

struct Utf8Case {
  std::string bytes;
  std::string text;
};

class DropInvalid : public testing::TestWithParam<Utf8Case> {};

TEST_P(DropInvalid, KeepsOnlyValidSequences) {
  EXPECT_EQ(drop_invalid_utf8(GetParam().bytes), GetParam().text);
}

// Some literals are split because a hex escape takes in all hex digits that follow: "\xFFb" would
// be read as one escape, while "\xFF" "b" is two characters. In the truncated case E2 82 is
// dropped but the A that breaks the sequence stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, DropInvalid,
    testing::Values(Utf8Case{"plain", "plain"}, Utf8Case{"a\xFF" "b", "ab"},
                    Utf8Case{"\xE6\x97\xA5本", "日本"},
                    Utf8Case{"\xE2\x82" "A", "A"},            // truncated sequence
                    Utf8Case{"\xC0\xAF" "x", "x"},            // overlong
                    Utf8Case{"\xED\xA0\x80" "y", "y"},        // surrogate
                    Utf8Case{"\xF4\x90\x80\x80" "z", "z"},    // past U+10FFFF
                    Utf8Case{"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
                    Utf8Case{"end\xE6\x97", "end"}));

}  // namespace
