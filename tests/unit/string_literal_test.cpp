// String literals of the data directives: every escape, and every way a token
// fails to be one literal.
#include <gtest/gtest.h>

#include "base/asm_error.h"
#include "asm/text/string_literal.h"
#include "test_support.h"

namespace {

// Runs quoted tokens through parse_string and checks the outcome against two tables, one for
// tokens that decode and one for tokens that must be refused. Accepted tokens come back as a
// vector of character codes, which hex_of turns into text so that a mismatch reads as bytes.
// Refused tokens must throw AsmError, and its message is compared in full. The rows share no
// state, so their order does not matter.
std::string hex_of(const std::vector<Int>& v) {
  std::vector<unsigned char> b;
  for (Int x : v) b.push_back(static_cast<unsigned char>(x));
  return zt::hex_bytes(b);
}

struct LiteralCase {
  // Written with C++ escapes on top: "'\\n'" in the table is the four characters quote, backslash,
  // n, quote.
  const char* token;
  // Uppercase hex pairs with one space between them; an empty literal gives an empty string.
  const char* bytes;
};

TEST(StringLiteral, DecodesEveryEscape) {
  // The digit-count rows fix where an escape ends. Octal takes at most three digits, so \1012 is
  // 41 followed by the character 2 (32), and \12x stops at x. \x takes exactly two, so \x414 is 41
  // and then 34.
  const LiteralCase cases[] = {
      {"'A'", "41"},
      {"\"A\"", "41"},
      {"''", ""},
      {"\"\"", ""},
      {"'HI\\n'", "48 49 0A"},
      {"\"it's\"", "69 74 27 73"},
      {"'say \"x\"'", "73 61 79 20 22 78 22"},
      {"'a;b,c'", "61 3B 62 2C 63"},
      {"'\\\\'", "5C"},
      {"'\\''", "27"},
      {"'\\\"'", "22"},
      {"\"\\\"\"", "22"},
      {"'\\a\\b\\f\\n\\r\\t\\v'", "07 08 0C 0A 0D 09 0B"},
      {"'\\0'", "00"},
      {"'\\7'", "07"},
      {"'\\101'", "41"},
      {"'\\1012'", "41 32"},
      {"'\\12x'", "0A 78"},
      {"'\\177'", "7F"},
      {"'\\x41'", "41"},
      {"'\\x6a'", "6A"},
      {"'\\x414'", "41 34"},
      {"'\\u0041'", "41"},
      {"'\\u007F'", "7F"},
      {"'\\U00000041'", "41"},
      // Not an escape: the backslash and the character both stay.
      {"'\\q'", "5C 71"},
      {"'\\8'", "5C 38"},
      {"'\\N{X}'", "5C 4E 7B 58 7D"},
      {"'\\ '", "5C 20"},
      {"'\\\\n'", "5C 6E"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.token);
    EXPECT_EQ(hex_of(parse_string(c.token)), c.bytes);
  }
}

struct BadCase {
  const char* token;
  // Compared exactly, so a reworded message in the parser needs the same change here.
  const char* message;
};

TEST(StringLiteral, RejectsEverythingElseWithItsReason) {
  // Plain decimal numbers, signed or not, get the short message without the token. In 'a\' the
  // backslash consumes the last quote, leaving none to close the literal. The bytes C3 A9 count as
  // one character: 3 * 64 + 41 = 233.
  const BadCase cases[] = {
      {"65", "expected string literal"},
      {"-65", "expected string literal"},
      {"+7", "expected string literal"},
      {"007", "expected string literal"},
      {"$41", "bad string literal $41: not a quoted string"},
      {"0x41", "bad string literal 0x41: not a quoted string"},
      {"-", "bad string literal -: not a quoted string"},
      {"LABEL", "bad string literal LABEL: not a quoted string"},
      {"b'x'", "bad string literal b'x': not a quoted string"},
      {"1+'A'", "bad string literal 1+'A': not a quoted string"},
      {"", "bad string literal : no string given"},
      {"'abc", "bad string literal 'abc: missing closing quote"},
      {"'abc\"", "bad string literal 'abc\": missing closing quote"},
      {"'a\\'", "bad string literal 'a\\': missing closing quote"},
      {"'A'+1", "bad string literal 'A'+1: text after the closing quote"},
      {"'a' 'b'", "bad string literal 'a' 'b': text after the closing quote"},
      {"'''x'''", "bad string literal '''x''': text after the closing quote"},
      {"'\\x4'", "bad string literal '\\x4': \\x needs two hexadecimal digits"},
      {"'\\xZ1'", "bad string literal '\\xZ1': \\x needs two hexadecimal digits"},
      {"'\\x'", "bad string literal '\\x': \\x needs two hexadecimal digits"},
      {"'\\u041'", "bad string literal '\\u041': \\u needs four hexadecimal digits"},
      {"'\\U0000041'", "bad string literal '\\U0000041': \\U needs eight hexadecimal digits"},
      {"'\\200'", "bad string literal '\\200': character U+0080 is not ASCII (code 128 is above 127)"},
      {"'\\x80'", "bad string literal '\\x80': character U+0080 is not ASCII (code 128 is above 127)"},
      {"'\\u00e9'", "bad string literal '\\u00e9': character U+00E9 is not ASCII (code 233 is above 127)"},
      {"'\\UFFFFFFFF'",
       "bad string literal '\\UFFFFFFFF': character U+FFFFFFFF is not ASCII (code 4294967295 is "
       "above 127)"},
      {"'caf\xC3\xA9'", "bad string literal 'caf\xC3\xA9': character U+00E9 is not ASCII (code 233 is above 127)"},
      {"'\xF0\x9F\x98\x80'",
       "bad string literal '\xF0\x9F\x98\x80': character U+1F600 is not ASCII (code 128512 is above "
       "127)"},
      {"'\\\xC3\xA9'", "bad string literal '\\\xC3\xA9': character U+00E9 is not ASCII (code 233 is above 127)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.token);
    // Another exception type is not caught here and would end the test before the remaining rows
    // run.
    try {
      parse_string(c.token);
      // Reached only when the token was accepted; the failure is non-fatal, so later rows are
      // still checked.
      ADD_FAILURE() << "no error";
    } catch (const AsmError& e) {
      EXPECT_EQ(e.message(), c.message);
    }
  }
}

}  // namespace
