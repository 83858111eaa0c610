#include "base/close_matches.h"

#include <gtest/gtest.h>

#include "asm/text/directive_table.h"

namespace {

// The documented NMOS 6502 mnemonics, written out here so that these cases do
// not depend on the encoder's table.
const std::vector<std::string> MNEMONICS = {
    "ADC", "AND", "ASL", "BCC", "BCS", "BEQ", "BIT", "BMI", "BNE", "BPL", "BRK", "BVC",
    "BVS", "CLC", "CLD", "CLI", "CLV", "CMP", "CPX", "CPY", "DEC", "DEX", "DEY", "EOR",
    "INC", "INX", "INY", "JMP", "JSR", "LDA", "LDX", "LDY", "LSR", "NOP", "ORA", "PHA",
    "PHP", "PLA", "PLP", "ROL", "ROR", "RTI", "RTS", "SBC", "SEC", "SED", "SEI", "STA",
    "STX", "STY", "TAX", "TAY", "TSX", "TXA", "TXS", "TYA"};

const std::vector<std::string> DIRECTIVES(DIRECTIVE_NAMES.begin(), DIRECTIVE_NAMES.end());

const std::vector<std::string> GAME_SYMBOLS = {"player_x", "player_y", "player_speed", "score",
                                              "ball_x",   "ball_dx",  "MAIN__loop",   "RESET"};

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + v[i];
  return s;
}

std::u32string u32(const char* s) { return std::u32string(s, s + std::char_traits<char>::length(s)); }

TEST(MatchingCharacters, LongestBlockTiesTakeSmallestCandidatePositionThenWordPosition) {
  struct Case {
    const char* x;
    const char* w;
    size_t m;
  };
  // Each of these changes its count when the tie rule is taken differently.
  const Case cases[] = {
      {"ab", "bacb", 2},   // 'a' at x0 beats 'b' at w0: then "b" still matches after it
      {"aba", "bca", 1},   // 'a' at x0 pairs with w2 and leaves nothing on either side
      {"aa", "aba", 2},    // x0 with w0, not w2
      {"aba", "aa", 2},
      {"abcd", "bcda", 3}, // one block "bcd"
      {"", "", 0},
      {"abc", "", 0},
      {"LDB", "LDA", 2},
      {"player_x", "playr_x", 7},
  };
  for (const Case& c : cases)
    EXPECT_EQ(matching_characters(u32(c.x), u32(c.w)), c.m) << c.x << " / " << c.w;
}

TEST(Similarity, IsExactFractionOfMatchedCharacters) {
  struct Case {
    const char* x;
    const char* w;
    std::uint64_t num, den;
  };
  const Case cases[] = {
      {"LDA", "LDB", 4, 6}, {"", "", 1, 1}, {"res", "bytes", 4, 8}, {"abc", "xyz", 0, 6},
      // Characters are code points, not bytes: one common character of two.
      {"\xC3\xA9", "\xC3\xA8", 0, 2}, {"\xC3\xA9x", "\xC3\xA9y", 2, 4}};
  for (const Case& c : cases) {
    Similarity s = similarity(c.x, c.w);
    EXPECT_EQ(s.num, c.num) << c.x << " / " << c.w;
    EXPECT_EQ(s.den, c.den) << c.x << " / " << c.w;
  }
}

TEST(CloseMatches, SuggestionsOfTheDiagnostics) {
  struct Case {
    const char* word;
    const std::vector<std::string>* candidates;
    std::uint64_t num, den;
    const char* expected;
  };
  const Case cases[] = {
      {"LDB", &MNEMONICS, 9, 20, "LDY, LDX, LDA, CLD"},
      {"MOV", &MNEMONICS, 9, 20, ""},
      {"incude", &DIRECTIVES, 9, 20, "include, incbin, inesprg, inesmir, inesmap"},
      {"bytes", &DIRECTIVES, 9, 20, "byte, res"},
      {"fill", &DIRECTIVES, 9, 20, ""},
      {"playr_x", &GAME_SYMBOLS, 11, 20, "player_x, player_y, player_speed"},
      {"bal_x", &GAME_SYMBOLS, 11, 20, "ball_x, ball_dx"},
      {"loop", &GAME_SYMBOLS, 11, 20, "MAIN__loop"},
      {"reset", &GAME_SYMBOLS, 11, 20, ""},  // case matters
  };
  for (const Case& c : cases)
    EXPECT_EQ(joined(close_matches(c.word, *c.candidates, 5, c.num, c.den)), c.expected)
        << c.word;
}

TEST(CloseMatches, CutoffIsInclusiveAndExact) {
  // "res" against "bytes" is exactly 1/2; "text" is 4/9, just below 9/20.
  const std::vector<std::string> cands = {"res", "text"};
  EXPECT_EQ(joined(close_matches("bytes", cands, 5, 1, 2)), "res");
  EXPECT_EQ(joined(close_matches("bytes", cands, 5, 4, 9)), "res, text");
  EXPECT_EQ(joined(close_matches("bytes", cands, 5, 501, 1000)), "");
}

TEST(CloseMatches, EqualSimilarityOrdersByDescendingCharacterCodeAndKeepsFirstN) {
  // All four are 2/3 similar to "LDB"; '_' (0x5F) sorts above 'Z' and below 'a'.
  const std::vector<std::string> cands = {"LDA", "LD_", "LDa", "LDZ", "LDA"};
  EXPECT_EQ(joined(close_matches("LDB", cands, 5, 1, 2)), "LDa, LD_, LDZ, LDA");
  EXPECT_EQ(joined(close_matches("LDB", cands, 2, 1, 2)), "LDa, LD_");
  // A higher similarity comes first whatever its text.
  EXPECT_EQ(joined(close_matches("LDB", {"LDA", "LDBX", "zLDB"}, 5, 1, 2)), "zLDB, LDBX, LDA");
}

TEST(CloseMatches, LongWordsStayCheap) {
  std::string word(5000, 'a');
  std::vector<std::string> cands = {std::string(4990, 'a') + "bbbbbbbbbb", "a", "ab"};
  EXPECT_EQ(joined(close_matches(word, cands, 5, 11, 20)), cands[0]);
}

}  // namespace
