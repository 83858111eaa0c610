// The expression language: values, exact failure messages, the order in
// which failures and undefined names are met, the rewrites, and the limits.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/asm_error.h"
#include "asm/expr/expr.h"
#include "asm/expr/expr_tree.h"

namespace {

// Text goes in and a string comes out: outcome() evaluates an expression against a fixed symbol
// table and location counter and folds the three possible results into one string, so tables of
// Case rows can be compared by check_all(). Expected syntax and arithmetic messages are built by
// bad(). The later tests go below that path and drive the rewriting, compiling, caching and tree
// building directly. Those that evaluate names share one NameTable between the compiled expression
// and the SymbolTable, because names are interned at compile time and looked up through that
// table. With the counter at 0x8000, "*+5" is 32773.
constexpr Int PC_VALUE = 0x8000;

// The values are chosen so that results tell the cases apart: "PC" and "pc" differ in value as
// well as case, and "neg" and "zero" supply operands that a literal cannot, such as a negative
// shift count or a zero divisor held in a symbol.
SymbolTable test_symbols() {
  SymbolTable t;
  t.set("label", 0x1234);
  t.set("each", 5);  // never reached: "each" is rewritten to a number
  t.set("PC", 99);   // never reached: PC is the location counter
  t.set("pc", 7);
  t.set("a", 10);
  t.set("neg", -3);
  t.set("zero", 0);
  // Sitting at the maximum makes one more addition overflow, and "-big - 1" reaches the minimum
  // without writing its literal.
  t.set("big", std::numeric_limits<Int>::max());
  return t;
}

// The value, "no value", or the failure message.
std::string outcome(std::string_view text, bool required = true) {
  // A new table per call keeps one case from affecting the next.
  SymbolTable symbols = test_symbols();
  try {
    // An empty optional is how an undefined name shows itself when required is false; with
    // required true the same name raises an error instead.
    std::optional<Int> v = eval_expr(text, symbols, PC_VALUE, required);
    return v ? std::to_string(*v) : "no value";
  } catch (const AsmError& e) {
    // Only AsmError becomes text. Another exception type would escape and fail the test rather
    // than be compared as a message.
    return e.message();
  }
}

// The expected text may be a decimal number, "no value" or a full failure message. The expression
// is a std::string, not a C string, so that a case can carry an embedded null character.
struct Case {
  std::string text;
  std::string expected;
};

// The check is an EXPECT, so one wrong row does not hide the rows after it. The required flag
// applies to the whole table, and mixed tables therefore have to be split.
void check_all(const std::vector<Case>& cases, bool required = true) {
  for (const Case& c : cases)
    EXPECT_EQ(outcome(c.text, required), c.expected)
        << "expression: " << c.text << (required ? "" : " (not required)");
}

// The quoted text is the expression as written, minus outer blanks and a byte prefix, and before
// the rewrites: "<1 +" is reported as "1 +", and "$FFFFFFFFFFFFFFFF" keeps its dollar sign even
// where the detail shows the 0x form.
std::string bad(const std::string& text, const std::string& detail) {
  return "bad expression \"" + text + "\": " + detail;
}

// "each" is a number because "eac" is all hex digits before a final h: 0xeac is 3756. A percent
// sign followed by a space or by a digit other than 0 or 1 stays modulo, so "a%2" is 10 % 2. The
// last row needs the minus sign and the literal taken together, since 9223372036854775808 alone
// does not fit.
TEST(Expr, NumberForms) {
  check_all({{"$FF", "255"},
             {"0FFh", "255"},
             {"FFh", "255"},
             {"255", "255"},
             {"0xFF", "255"},
             {"0XfF", "255"},
             {"%11111111", "255"},
             {"0b1111_1111", "255"},
             {"0B11", "3"},
             {"0o377", "255"},
             {"0O7", "7"},
             {"1_000", "1000"},
             {"0x_FF", "255"},
             {"0b_1", "1"},
             {"00", "0"},
             {"0_0", "0"},
             {"each", "3756"},
             {"$10+20h", "48"},
             {"20h+1", "33"},
             {"a % 10", "0"},
             {"a%2", "0"},
             {"9223372036854775807", "9223372036854775807"},
             {"-9223372036854775808", "-9223372036854775808"}});
}

// Division rounds down for "/" and "//" alike, and a remainder takes the sign of the divisor: -7 /
// 3 rounds to -3, so -7 % 3 is -7 + 9 = 2, while 7 % -3 is 7 - 9 = -2. These differ from the C++
// operators. Right shifts of 64 or more must still give 0 or -1, which a plain C++ shift does not
// guarantee. Shifts bind looser than "+": "1 + 2 << 3" is 3 << 3.
TEST(Expr, Arithmetic) {
  check_all({{"1 + 2 * 3", "7"},    {"(1 + 2) * 3", "9"}, {"-2 * 3", "-6"},
             {"10 - 3 - 2", "5"},   {"7 % 3", "1"},       {"-7 % 3", "2"},
             {"7 % -3", "-2"},      {"-7 % -3", "-1"},    {"7 / 2", "3"},
             {"-7 / 2", "-4"},      {"-7 // 2", "-4"},    {"7 // -2", "-4"},
             {"6 / 3", "2"},        {"1 << 3", "8"},      {"-1 >> 4", "-1"},
             {"-16 >> 2", "-4"},    {"1 >> 70", "0"},     {"-5 >> 99", "-1"},
             {"1 + 2 << 3", "24"},  {"6 & 3", "2"},       {"6 | 3", "7"},
             {"6 ^ 3", "5"},        {"-1 & 255", "255"},  {"~5", "-6"},
             {"~-1", "0"},          {"+5", "5"},          {"- -5", "5"},
             {"-1 << 63", "-9223372036854775808"},        {"neg * neg", "9"},
             {"label - 0x1000", "564"}, {"5 # note", "5"}, {"\t1 +\f2 ", "3"}});
}

// Comparisons chain pairwise, so "3 > 2 < 1" means 3 > 2 and 2 < 1, which is 0. Logic yields 0 or
// 1, not an operand: "2 and 3" is 1. Bitwise operators bind tighter than comparisons, unlike in
// C++: "a & 2 == 2" is (10 & 2) == 2, giving 1, where the C++ grouping would give 10 & 1 = 0.
TEST(Expr, ComparisonsAndLogic) {
  check_all({{"1 < 2 < 3", "1"},  {"1 < 3 > 2", "1"},   {"3 > 2 > 1", "1"},   {"2 == 2 == 3", "0"},
             {"1 != 2", "1"},     {"2 <= 2", "1"},      {"3 >= 4", "0"},      {"3 > 2 < 1", "0"},
             {"not 0", "1"},      {"not 5", "0"},       {"2 and 3", "1"},     {"2 and 0", "0"},
             {"0 or 0", "0"},     {"0 or 7", "1"},      {"True + 1", "2"},    {"False", "0"},
             {"not 1 == 2", "1"}, {"a & 2 == 2", "1"},  {"not a and 1", "0"}, {"1 or 0 and 0", "1"}});
}

// A star at the very start stands for the location counter, so "**2" reads as PC*2 = 65536, while
// the star in "2*3" multiplies. Symbol lookup is case sensitive: "PC" ignores the table entry of
// 99, but "pc" is an ordinary symbol.
TEST(Expr, NamesAndLocationCounter) {
  check_all({{"*", "32768"},
             {"*+5", "32773"},
             {"**2", "65536"},
             {"2*3", "6"},
             {"PC-1", "32767"},
             {"PC", "32768"},
             {"pc", "7"},
             {"label", "4660"},
             {"label+1", "4661"}});
}

// The prefix covers the whole expression, not its first operand: "<label+1" is the low byte of
// 0x1235, 53, and ">label+$100" is the high byte of 0x1334, 19. The high byte is bits 8 to 15, so
// ">$123456" drops the 0x12 and gives 0x34 = 52.
TEST(Expr, BytePrefixes) {
  check_all({{"<$1234", "52"},
             {">$1234", "18"},
             {"< $1234", "52"},
             {" > $1234 ", "18"},
             {">-1", "255"},
             {"<-1", "255"},
             {">$123456", "52"},
             {"<label+1", "53"},
             {">label+$100", "19"}});
}

// Length is counted in characters after escapes are decoded, not in bytes, so 'é' is one character
// with value 233. Neighbouring literals are joined first, which is why an empty one beside 'a' is
// harmless. An octal escape may exceed a byte: \777 is 511.
TEST(Expr, CharacterLiterals) {
  check_all({{"'A'", "65"},        {"\"A\"", "65"},      {"'\\n'", "10"},     {"'\\x41'", "65"},
             {"'é'", "233"},       {"'\\\\'", "92"},     {"'\\''", "39"},     {"\"\\\"\"", "34"},
             {"'\\a'", "7"},       {"'\\b'", "8"},       {"'\\f'", "12"},     {"'\\r'", "13"},
             {"'\\t'", "9"},       {"'\\v'", "11"},      {"'\\101'", "65"},   {"'\\0'", "0"},
             {"'\\777'", "511"},   {"'\\u00e9'", "233"}, {"'\\U0001F600'", "128512"},
             {"'a' ''", "97"},     {"'' \"b\"", "98"},   {"'''A'''", "65"},   {"u'A'", "65"},
             {"R'x'", "120"},      {"'\"'", "34"},       {"\"'\"", "39"},     {"'#'", "35"},
             {"'$'", "36"},        {"'h'", "104"},       {"'A' + 1", "66"}});
  // The count is taken after joining and decoding. An unknown escape such as \q keeps its
  // backslash and so makes two characters, as does \n in a raw literal.
  const std::string one_char = "character literal must be one char";
  check_all({{"'AB'", one_char},
             {"''", one_char},
             {"'\\q'", one_char},
             {"'a' 'b'", one_char},
             {"r'\\n'", one_char},
             {"'ah'", one_char},  // the rewrites reach inside quotes: '0xa'
             {"'$A'", one_char}});
}

// The message names the symbol as it stands after the rewrites but quotes the expression as
// written, without its prefix: "search" ends in c followed by h and is looked up as "sear0xc".
// Logic and chained comparisons do not stop early, so UNDEF is still met in "0 and UNDEF" and
// after the false 3 > 4.
TEST(Expr, UndefinedNames) {
  check_all({{"FFH", "undefined symbol: FFH in expression: FFH"},
             {"search", "undefined symbol: sear0xc in expression: search"},
             {"a%10", "undefined symbol: a0b10 in expression: a%10"},
             {"1 or UNDEF", "undefined symbol: UNDEF in expression: 1 or UNDEF"},
             {"0 and UNDEF", "undefined symbol: UNDEF in expression: 0 and UNDEF"},
             {">FOO+$10", "undefined symbol: FOO in expression: FOO+$10"},
             {"<foo+1", "undefined symbol: foo in expression: foo+1"},
             {"  <  foo ", "undefined symbol: foo in expression: foo"},
             {"UNDEF is 1", "undefined symbol: UNDEF in expression: UNDEF is 1"},
             {"3 > 4 < UNDEF", "undefined symbol: UNDEF in expression: 3 > 4 < UNDEF"},
             {"_ + match", "undefined symbol: _ in expression: _ + match"},
             {"Label", "undefined symbol: Label in expression: Label"}});
}

// An undefined name ends the evaluation at once, so whatever stands to its right is not examined:
// "UNDEF + 1/0" gives no value rather than a division error. The oversized literal behaves the
// same way, which shows that its range is judged during evaluation and not while parsing.
TEST(Expr, NoValueWithoutRequired) {
  check_all({{"UNDEF + 1", "no value"},
             {"FFH", "no value"},
             {"UNDEF is 1", "no value"},
             {"1 is UNDEF", "no value"},
             {"1 < UNDEF is 3", "no value"},
             {"UNDEF or 1", "no value"},
             {"1 or UNDEF", "no value"},
             {"-UNDEF", "no value"},
             {"not UNDEF", "no value"},
             {"<(UNDEF)", "no value"},
             {"UNDEF + f(1)", "no value"},
             {"UNDEF + 1/0", "no value"},
             {"UNDEF + None", "no value"},
             {"UNDEF + 2 @ 3", "no value"},
             {"UNDEF + (1 << 100)", "no value"},
             {"UNDEF + 99999999999999999999", "no value"},
             {"label + 1", "4661"}},
            false);
}

// Every failure other than an undefined name is raised whatever `required` says.
TEST(Expr, FailuresWithoutRequired) {
  // A forbidden arithmetic operator is refused before its operands are looked at, so "UNDEF ** 2"
  // fails although UNDEF comes first. A forbidden comparison is refused after its right operand is
  // evaluated: "2 < 1 is UNDEF" has no value, but "2 < 1 is 3" fails. Grouping matters too: "UNDEF
  // * 2 @ 3" has "@" outermost and fails at once.
  check_all({{"UNDEF ** 2", "operator not allowed"},
             {"2 ** UNDEF", "operator not allowed"},
             {"-UNDEF ** 2", "operator not allowed"},
             {"UNDEF @ 2", "operator not allowed"},
             {"UNDEF * 2 @ 3", "operator not allowed"},
             {"2 @ 3 * UNDEF", "operator not allowed"},
             {"1 is 2", "comparison not allowed"},
             {"1 is 2 == UNDEF", "comparison not allowed"},
             {"2 < 1 is UNDEF", "no value"},
             {"2 < 1 is 3", "comparison not allowed"},
             {"f(UNDEF)", "unsupported expression: Call"},
             {"1 + f(1)", "unsupported expression: Call"},
             {"None + UNDEF", "unsupported constant"},
             {"'AB' + UNDEF", "character literal must be one char"},
             {"1/0 + UNDEF", bad("1/0 + UNDEF", "division by zero")},
             {"a / zero", bad("a / zero", "division by zero")},
             {"$", bad("$", "unexpected character '$'")}},
            false);
}

// The first failure met depth first, left to right, ends the evaluation.
TEST(Expr, OrderOfFailures) {
  // An unsupported outer construct is reported before anything inside it: "f(1).b" is an
  // Attribute, not a Call. "1 in f(1)" reports the Call because comparison operands are evaluated
  // before the operator is judged, while "f(1) ** 2" reports the operator.
  check_all({{"f(1) + UNDEF", "unsupported expression: Call"},
             {"UNDEF + f(1)", "undefined symbol: UNDEF in expression: UNDEF + f(1)"},
             {"1.5 + f(1)", "unsupported constant"},
             {"'AB' + f(1)", "character literal must be one char"},
             {"(1/0) + f(1)", bad("(1/0) + f(1)", "division by zero")},
             {"0 and f(1)", "unsupported expression: Call"},
             {"f(1).b", "unsupported expression: Attribute"},
             {"f(1)[0]", "unsupported expression: Subscript"},
             {"[f(1)]", "unsupported expression: List"},
             {"1 == UNDEF is 2", "undefined symbol: UNDEF in expression: 1 == UNDEF is 2"},
             {"1 in f(1)", "unsupported expression: Call"},
             {"f(1) ** 2", "operator not allowed"}});
}

// These texts are valid syntax, so the parser must build them and the refusal names the kind of
// the outermost node. The kind depends on small details: "{}" is a Dict but "{1}" a Set, a
// trailing comma makes a Tuple, and a single f-string part turns a whole joined literal into a
// JoinedStr.
TEST(Expr, RefusedConstructs) {
  auto kind = [](const char* k) { return std::string("unsupported expression: ") + k; };
  check_all({{"f(1)", kind("Call")},          {"a.b", kind("Attribute")},
             {"a[1]", kind("Subscript")},     {"a[1:2, ::3]", kind("Subscript")},
             {"1, 2", kind("Tuple")},         {"(1, 2)", kind("Tuple")},
             {"()", kind("Tuple")},           {"(1,)", kind("Tuple")},
             {"1,", kind("Tuple")},           {"[1]", kind("List")},
             {"[]", kind("List")},            {"{1}", kind("Set")},
             {"{}", kind("Dict")},            {"{1: 2}", kind("Dict")},
             {"1 if a else 2", kind("IfExp")}, {"lambda: 1", kind("Lambda")},
             {"lambda x, *y, z=1, **k: x", kind("Lambda")},
             {"(x := 1)", kind("NamedExpr")}, {"[x for x in a]", kind("ListComp")},
             {"(x for x in a if x)", kind("GeneratorExp")},
             {"{x for x in a}", kind("SetComp")},
             {"{x: 1 for x in a}", kind("DictComp")},
             {"f'x'", kind("JoinedStr")},     {"'a' f'{b}'", kind("JoinedStr")},
             {"await a", kind("Await")},      {"(yield)", kind("Yield")},
             {"(yield from a)", kind("YieldFrom")},
             {"f(*a, k=1, **b)", kind("Call")}, {"f(x for x in a)", kind("Call")},
             {"0x10.real", kind("Attribute")}});
  // Constants that parse but are not integers, text or truth values share one message. Leading
  // zeros are accepted once a fraction follows, so "007.5" gets this message while "007" is a
  // syntax error.
  check_all({{"None", "unsupported constant"},   {"1.5", "unsupported constant"},
             {".5", "unsupported constant"},     {"1.", "unsupported constant"},
             {"1e3", "unsupported constant"},    {"1E-3", "unsupported constant"},
             {"2j", "unsupported constant"},     {"1.5J", "unsupported constant"},
             {"...", "unsupported constant"},    {"b'x'", "unsupported constant"},
             {"B\"x\"", "unsupported constant"}, {"rb'x'", "unsupported constant"},
             {"007.5", "unsupported constant"},  {"1_0.5", "unsupported constant"}});
  // "-2 ** 2" groups as -(2 ** 2), and the operator is refused all the same. "not in" and "is not"
  // must each be read as one comparison, otherwise the message would be a syntax error.
  check_all({{"2 ** 3", "operator not allowed"},
             {"2 @ 3", "operator not allowed"},
             {"-2 ** 2", "operator not allowed"},
             {"2 ** -1", "operator not allowed"},
             {"1 in 2", "comparison not allowed"},
             {"1 not in 2", "comparison not allowed"},
             {"1 is not 2", "comparison not allowed"}});
}

// Unlike the refused constructs, these texts have no valid parse. A star stands for the location
// counter only at the start of the text, so "(*+1)" is a misplaced starred item. Digits running
// straight into letters are a bad literal even before a word operator, as in "1or 2". A comment
// counts as nothing, which leaves "#5" empty.
TEST(Expr, SyntaxErrors) {
  check_all({{"", bad("", "empty expression")},
             {"<", bad("", "empty expression")},
             {"#5", bad("#5", "empty expression")},
             {"$", bad("$", "unexpected character '$'")},
             {"$G", bad("$G", "unexpected character '$'")},
             {"007", bad("007", "leading zeros in a decimal literal (write 0o... for octal)")},
             {"break", bad("break", "'break' is a reserved word")},
             {"10H", bad("10H", "invalid decimal literal")},
             {"12ab", bad("12ab", "invalid decimal literal")},
             {"0x1G", bad("0x1G", "invalid hexadecimal literal")},
             {"0b102", bad("0b102", "invalid digit '2' in binary literal")},
             {"0o8", bad("0o8", "invalid digit '8' in octal literal")},
             {"1__0", bad("1__0", "invalid decimal literal")},
             {"1_", bad("1_", "invalid decimal literal")},
             {"0x", bad("0x", "invalid hexadecimal literal")},
             {"0x__1", bad("0x__1", "invalid hexadecimal literal")},
             {"0b1_", bad("0b1_", "invalid binary literal")},
             {"1e", bad("1e", "invalid decimal literal")},
             {"1.5x", bad("1.5x", "invalid decimal literal")},
             {"1or 2", bad("1or 2", "invalid decimal literal")},
             {"(*+1)", bad("(*+1)", "cannot use starred expression here")},
             {"<1 +", bad("1 +", "unexpected end of expression")},
             {"1 2", bad("1 2", "invalid syntax at '2'")},
             {"(1", bad("(1", "'(' was never closed")},
             {"1)", bad("1)", "unmatched ')'")},
             {"(1]", bad("(1]", "closing ']' does not match opening '('")},
             {"?", bad("?", "unexpected character '?'")},
             {"!1", bad("!1", "unexpected character '!'")},
             {"a = 1", bad("a = 1", "invalid syntax at '='")},
             {"a := 1", bad("a := 1", "invalid syntax at ':='")},
             {"x for x in a", bad("x for x in a", "invalid syntax at 'for'")},
             {"1 if 2", bad("1 if 2", "unexpected end of expression")},
             {"a[]", bad("a[]", "invalid syntax at ']'")},
             {"'abc", bad("'abc", "unterminated string literal")},
             {"'''abc''", bad("'''abc''", "unterminated triple-quoted string literal")},
             {"'\\x4'", bad("'\\x4'", "truncated \\xXX escape")},
             {"'\\u12'", bad("'\\u12'", "truncated \\uXXXX escape")},
             {"'\\U00110000'", bad("'\\U00110000'", "illegal Unicode character in \\U escape")},
             {"'\\N{DIGIT ONE}'",
              bad("'\\N{DIGIT ONE}'", "named character escapes (\\N{...}) are not supported")},
             {"'a' b'b'", bad("'a' b'b'", "cannot mix bytes and nonbytes literals")},
             {"b'é'", bad("b'é'", "bytes can only contain ASCII literal characters")},
             {"ub'x'", bad("ub'x'", "invalid syntax at 'x'")},
             {"café", bad("café", "non-ASCII letter 'é' (U+00E9); names are ASCII only")},
             {"1 × 2", bad("1 × 2", "unexpected character '×' (U+00D7)")},
             {"1 +\u00A02", bad("1 +\u00A02", "unexpected character U+00A0")},
             {"1 +\n2", bad("1 +\n2", "line break outside brackets")},
             {std::string("1 # \0", 5), bad(std::string("1 # \0", 5), "null character in expression")},
             {"1 \\ 2", bad("1 \\ 2", "unexpected character after line continuation character")},
             {"f(a=1, 2)", bad("f(a=1, 2)", "positional argument follows keyword argument")},
             {"f(x for x in a, 1)",
              bad("f(x for x in a, 1)", "generator expression must be parenthesized")},
             {"lambda a=1, b: 0",
              bad("lambda a=1, b: 0", "parameter without a default follows parameter with a default")},
             {"lambda *: 0", bad("lambda *: 0", "named parameters must follow bare '*'")},
             {"[*a for a in b]", bad("[*a for a in b]", "invalid syntax at 'for'")}});
}

// A comment ends at its line break, so the bracketed expression goes on with the next line.
// Outside brackets a break is accepted only after a backslash.
TEST(Expr, LineBreaksInsideBrackets) {
  check_all({{"(1 +\n 2)", "3"}, {"(1 + # why\n 2)", "3"}, {"1 + \\\n2", "3"}});
}

// Words that can never be names fail whenever they stand where a name could
// ("not" is left out: "not + 1" is a negation).
TEST(Expr, ReservedWords) {
  // The list holds words whose text must fail in the parser. "True", "False" and "None" are
  // missing because they are constants, and "match" because it may be a name.
  for (const char* word :
       {"as", "assert", "async", "await", "break", "class",
        "continue", "def", "del", "elif", "else", "except", "finally", "for", "from", "global",
        "if", "import", "lambda", "nonlocal", "pass", "raise", "return", "try", "while", "with",
        "yield", "and", "or", "in", "is"}) {
    // The word is tried alone, as a left operand and as a right operand, since the parser meets it
    // in a different state in each position.
    for (const std::string& text : {std::string(word), std::string(word) + " + 1",
                                    "1 + " + std::string(word)}) {
      // With required false, a word wrongly taken for a name would come back as "no value" instead
      // of a message, so the check below would notice it.
      std::string got = outcome(text, false);
      // Searching backwards from position 0 can match only at the start, which makes this a prefix
      // test. The detail after the prefix differs from word to word and is left open.
      EXPECT_EQ(got.rfind("bad expression \"" + text + "\": ", 0), 0u) << text << " -> " << got;
    }
  }
}

// Overflow is an error and does not wrap. The minimum divided by -1 would be one above the maximum
// and fails, yet its remainder is 0 and must be given without performing that division. A minus
// sign rescues 9223372036854775808 only when it stands directly before it: parentheses break the
// pair. "1 << 62" is the largest power of two that fits.
TEST(Expr, SixtyFourBitLimits) {
  const std::string range = "out of the 64-bit range";
  check_all({{"1 << 100", bad("1 << 100", "result of '<<' " + range)},
             {"1 << 63", bad("1 << 63", "result of '<<' " + range)},
             {"1 << 62", "4611686018427387904"},
             {"9223372036854775807 + 1", bad("9223372036854775807 + 1", "result of '+' " + range)},
             {"-9223372036854775807 - 2", bad("-9223372036854775807 - 2", "result of '-' " + range)},
             {"-(-9223372036854775807-1)",
              bad("-(-9223372036854775807-1)", "result of unary '-' " + range)},
             {"big + 1", bad("big + 1", "result of '+' " + range)},
             {"big * 2", bad("big * 2", "result of '*' " + range)},
             {"(-big - 1) / -1", bad("(-big - 1) / -1", "result of '/' " + range)},
             {"(-big - 1) // -1", bad("(-big - 1) // -1", "result of '//' " + range)},
             {"(-big - 1) % -1", "0"},
             {"~big", "-9223372036854775808"},
             {"99999999999999999999",
              bad("99999999999999999999",
                  "integer literal 99999999999999999999 does not fit in 64 bits")},
             {"9223372036854775808",
              bad("9223372036854775808", "integer literal 9223372036854775808 does not fit in 64 bits")},
             {"$FFFFFFFFFFFFFFFF",
              bad("$FFFFFFFFFFFFFFFF",
                  "integer literal 0xFFFFFFFFFFFFFFFF does not fit in 64 bits")},
             {"-(9223372036854775808)",
              bad("-(9223372036854775808)",
                  "integer literal 9223372036854775808 does not fit in 64 bits")},
             {"-9223372036854775808 ** 2", "operator not allowed"},
             {"1 / 0", bad("1 / 0", "division by zero")},
             {"1 // 0", bad("1 // 0", "division by zero")},
             {"1 % 0", bad("1 % 0", "modulo by zero")},
             {"1 << -1", bad("1 << -1", "negative shift count")},
             {"1 >> neg", bad("1 >> neg", "negative shift count")}});
}

TEST(Expr, NestingDepthIsBounded) {
  // The limit is inclusive: 256 levels evaluate and 257 fail.
  const std::string too_deep = "expression nested too deeply (more than 256 levels)";
  // Wraps inner in n copies of open and close: n = 2 with parentheses around 1 gives "((1))". An
  // empty close serves prefix forms such as "-" and "not ", which nest without a closing mark.
  auto nested = [](size_t n, const std::string& open, const std::string& inner,
                   const std::string& close) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += open;
    s += inner;
    for (size_t i = 0; i < n && !close.empty(); ++i) s += close;
    return s;
  };
  EXPECT_EQ(outcome(nested(256, "(", "label", ")")), "4660");
  // An even number of minus signs cancels out, so the result is 1 again.
  EXPECT_EQ(outcome(nested(256, "-", "1", "")), "1");
  // Each form reaches nesting by its own grammar rule, so a rule that forgot to count its depth
  // would show here. The large counts would exhaust the call stack if recursion were not bounded.
  for (const std::string& text :
       {nested(257, "(", "1", ")"), nested(100000, "(", "1", ")"), nested(10000, "-", "1", ""),
        nested(10000, "not ", "1", ""), nested(10000, "~", "1", ""),
        nested(10000, "[", "1", "]"), nested(10000, "f(", "1", ")"),
        nested(10000, "2**", "1", ""), nested(10000, "a if b else ", "1", ""),
        nested(10000, "lambda: ", "1", ""), nested(10000, "{", "1", "}"),
        nested(10000, "a[", "1", "]")}) {
    // The limit is reported even with required false. Only the start of the text is printed, as
    // the whole runs to many thousands of characters.
    EXPECT_EQ(outcome(text, false), bad(text, too_deep)) << text.substr(0, 20);
  }
  // Both faults are present here, and the unclosed bracket has to be reported ahead of the depth
  // limit.
  std::string unclosed = nested(100000, "(", "", "");
  EXPECT_EQ(outcome(unclosed), bad(unclosed, "'(' was never closed"));
}

// Repeating an operator at one level must not count as nesting, however long the chain, so both
// parsing and evaluation have to cope with 100000 terms without recursing once per term.
TEST(Expr, LongFlatChainsNeedNoNesting) {
  // Joins n copies of item with op between them: "1", "+" and 3 give "1+1+1". The result holds at
  // least one item, even for n = 0.
  auto chain = [](const std::string& item, const std::string& op, size_t n) {
    std::string s = item;
    for (size_t i = 1; i < n; ++i) s += op + item;
    return s;
  };
  EXPECT_EQ(outcome(chain("1", "+", 100000)), "100000");
  // Grouping to the left gives (label - label) - label = -4660; grouping to the right would give
  // +4660.
  EXPECT_EQ(outcome(chain("label", "-", 3)), std::to_string(0x1234 - 2 * 0x1234));
  // The chain alternates 10 < 11 and 11 > 10, so the result is 1 only if every link holds.
  EXPECT_EQ(outcome(chain("a", " < a + 1 > ", 20000)), "1");
  EXPECT_EQ(outcome(chain("a", " and ", 100000)), "1");
  EXPECT_EQ(outcome(chain("'x'", " ", 100000)), "character literal must be one char");
}

// Here the rewritten text itself is compared, valid or not. The h suffix needs hex digits before
// it and no word character after it, so "ah_" stays, "Ah." changes, and é counts as a word
// character. Both rewrites can hit the same digits: "$FFh" becomes "0x0xFF". A percent sign needs
// only a binary digit next to it, so "%102" becomes "0b102" and is left for the parser to reject.
TEST(Expr, Rewrites) {
  const std::vector<Case> cases{
      {"0FFh", "0x0FF"},   {"20h+1", "0x20+1"},     {"$10+20h", "0x10+0x20"},
      {"each", "0xeac"},   {"search", "sear0xc"},   {"fetch_ptr", "fetch_ptr"},
      {"FFH", "FFH"},      {"a%10", "a0b10"},       {"a % 10", "a % 10"},
      {"a%2", "a%2"},      {"*+5", "PC+5"},         {"**2", "PC*2"},
      {"(*+1)", "(*+1)"},  {"2*3", "2*3"},          {"$", "$"},
      {"$G", "$G"},        {"  $FF  ", "0xFF"},     {"'0FFh'", "'0x0FF'"},
      {"1h", "0x1"},       {"ah_", "ah_"},          {"Ah.", "0xA."},
      {"$FFh", "0x0xFF"},  {"%102", "0b102"},       {"%2", "%2"},
      {"hh", "hh"},        {"abh1h", "abh0x1"},     {"0FFhé", "0FFhé"}};
  for (const Case& c : cases) EXPECT_EQ(preprocess_expr(c.text), c.expected) << c.text;
}

TEST(Expr, CompiledOnceEvaluatedMany) {
  // The compiled expression refers to names through this table, so the symbol tables that evaluate
  // it must be built on the same one.
  auto names = std::make_shared<NameTable>();
  std::shared_ptr<const CompiledExpr> e = compile_expr("<forward + 1", *names);
  // Names are interned when the text is compiled, not when it is evaluated.
  ASSERT_GE(names->find("forward"), 0);
  EXPECT_TRUE(expr_has_low_prefix(*e));

  // Two tables over the same names can evaluate one compiled expression, and a definition in one
  // does not show up in the other.
  SymbolTable first(names), second(names);
  EXPECT_EQ(evaluate_expr(*e, first, 0, false), std::nullopt);
  // The prefix applies after the addition: 0x12FF + 1 is 0x1300, whose low byte is 0. Applying it
  // first would give 0xFF + 1 = 0x100.
  second.set("forward", 0x12FF);
  EXPECT_EQ(evaluate_expr(*e, second, 0, true), 0x00);
  // Redefining the symbol takes effect without compiling again, since the value is read at each
  // evaluation: 0x1201 has the low byte 1.
  second.set("forward", 0x1200);
  EXPECT_EQ(evaluate_expr(*e, second, 0, true), 0x01);

  // The location counter is likewise an argument of the evaluation, not part of the compiled form,
  // so one object serves different addresses.
  std::shared_ptr<const CompiledExpr> star = compile_expr("*+2", *names);
  EXPECT_EQ(evaluate_expr(*star, first, 0x100, true), 0x102);
  EXPECT_EQ(evaluate_expr(*star, first, 0xC000, true), 0xC002);
  EXPECT_FALSE(expr_has_low_prefix(*star));
}

// A syntax error is kept inside the compiled expression and raised when that is evaluated. Callers
// therefore need to handle errors around evaluation, not around compilation.
TEST(Expr, CompilingNeverThrows) {
  NameTable names;
  std::shared_ptr<const CompiledExpr> e;
  ASSERT_NO_THROW(e = compile_expr("1 +", names));
  SymbolTable symbols;
  // Both settings must raise the error, as required false excuses undefined names and nothing
  // else. The second pass also shows that raising it once does not use it up.
  for (bool required : {true, false}) {
    try {
      evaluate_expr(*e, symbols, 0, required);
      ADD_FAILURE() << "a syntax error must fail every evaluation";
    } catch (const AsmError& err) {
      EXPECT_EQ(err.message(), bad("1 +", "unexpected end of expression"));
    }
  }
}

// Only a "<" that starts the text, after blanks, counts; in "a<b" it is a comparison. In "<<1" the
// first character is taken as the prefix although the pair means a shift between operands.
TEST(Expr, LowPrefixDetection) {
  NameTable names;
  EXPECT_TRUE(expr_has_low_prefix(*compile_expr("<a", names)));
  EXPECT_TRUE(expr_has_low_prefix(*compile_expr("  < a", names)));
  EXPECT_FALSE(expr_has_low_prefix(*compile_expr(">a", names)));
  EXPECT_FALSE(expr_has_low_prefix(*compile_expr("a<b", names)));
  EXPECT_TRUE(expr_has_low_prefix(*compile_expr("<<1", names)));
}

TEST(Expr, CacheParsesEachTextOnce) {
  auto names = std::make_shared<NameTable>();
  ExprCache cache(names);
  const CompiledExpr& first = cache.get("label + 1");
  // Addresses are compared, not contents: a repeated text must yield the very same object, and a
  // different text another one.
  EXPECT_EQ(&cache.get("label + 1"), &first);
  EXPECT_NE(&cache.get("label + 2"), &first);
  SymbolTable symbols(names);
  symbols.set("label", 41);
  EXPECT_EQ(evaluate_expr(cache.get("label + 1"), symbols, 0, true), 42);
}

// The cache stores "name+number" and "name-number" as one node; every text
// must evaluate to what the full tree gives, failures and their messages
// included.
TEST(Expr, CachedFormsEvaluateAsTheTree) {
  // The list mixes texts of the short form with near misses that must not be mistaken for it: a
  // reserved word or PC in the name's place, "ah", which is rewritten to a number, a signed or
  // malformed number, unbalanced brackets and longer sums.
  const char* texts[] = {"label+1", "label - $10", "<(label+%101)", ">(label-300)", "label+0",
                         "missing+1", "label*2", "2+label", "label+1+2", "label-(1)", "big+1",
                         "small-1", "small+1", "-label+1", " ( label + $1F ) ", "label +\t2",
                         "label+%101", "label-%0", "(label+1", "label+1)", "label+007", "label+0",
                         "label+$", "label+%", "label+1h", "ah+1", "PC+1", "and+1", "label+-1",
                         "label+99999999999", "label+$123456789", "<label+1", "> (label - 1)"};
  const Int max = std::numeric_limits<Int>::max(), min = std::numeric_limits<Int>::min();
  auto names = std::make_shared<NameTable>();
  ExprCache cache(names);
  SymbolTable symbols(names);
  symbols.set("label", 0x1234);
  symbols.set("big", max);
  symbols.set("small", min);
  // This local helper hides the file-level one because it must evaluate an already compiled
  // expression against the shared table. The "error: " mark keeps a message from being confused
  // with a value.
  auto outcome = [&](const CompiledExpr& e, bool required) {
    try {
      std::optional<Int> v = evaluate_expr(e, symbols, 0, required);
      return v ? std::to_string(*v) : std::string("none");
    } catch (const AsmError& err) {
      return "error: " + err.message();
    }
  };
  for (const char* t : texts) {
    for (bool required : {true, false}) {
      // The reference result comes from compiling the text directly, with the same names and
      // symbols, so a difference can only come from what the cache holds.
      const std::string tree = outcome(*compile_expr(t, *names), required);
      EXPECT_EQ(outcome(cache.get(t), required), tree) << t;
    }
  }
  // Comparing two routes would not notice a mistake they share, so a few results are also pinned
  // to fixed values: 0x1234 - 0x10 is 0x1224.
  EXPECT_EQ(outcome(cache.get("label - $10"), true), std::to_string(0x1224));
  EXPECT_EQ(outcome(cache.get("big+1"), true),
            "error: bad expression \"big+1\": result of '+' out of the 64-bit range");
  EXPECT_EQ(outcome(cache.get("missing+1"), false), "none");
}

// Plain names and numbers skip the parser; what they compile to must be what
// the parser makes of them, and texts that only look plain must still reach it.
TEST(Expr, ShortcutMatchesTheParser) {
  // Many entries sit on a border: fifteen F digits fit a signed 64-bit number and sixteen do not,
  // "pitch" looks like a name but ends in c followed by h, and words such as "and" or "None" are
  // spelled like names without being any.
  const char* texts[] = {
      "l123", "_x", "PC", "A", "player_y", "  <ptr ", ">ptr", "0", "7", "255", "123456789012345",
      "1234567890123456", "007", "$0300", "$ff", "$FFFFFFFFFFFFFFF", "$FFFFFFFFFFFFFFFF", "$",
      "$g", "pitch", "0FFh", "ch", "and", "not", "None", "True", "lambda", "if", "x1h", "h",
      "caf\u00e9", "a.b", "a b", "", "<", "12ab", "$12ab", "%101", "*", "0x10", "ab_", "Z9"};
  for (const char* t : texts) {
    // Separate name tables let both builds number their names from the start. With a shared table,
    // a name that one build failed to intern could be hidden by the other.
    auto names_a = std::make_shared<NameTable>();
    auto names_b = std::make_shared<NameTable>();
    expr_tree::ExprBuild fast, full;
    // The first call may take the shortcut, the second goes through the parser; the two results
    // are then compared field by field.
    expr_tree::build_expr(fast, t, *names_a);
    expr_tree::build_expr_parsed(full, t, *names_b);
    EXPECT_EQ(fast.text, full.text) << t;
    EXPECT_EQ(fast.prefix, full.prefix) << t;
    EXPECT_EQ(fast.root, full.root) << t;
    EXPECT_EQ(fast.messages, full.messages) << t;
    // The sizes must match before the loop, which uses one index for both node lists. The name
    // tables are guarded in the same way further down.
    ASSERT_EQ(fast.nodes.size(), full.nodes.size()) << t;
    for (size_t i = 0; i < fast.nodes.size(); ++i) {
      const expr_tree::Node &a = fast.nodes[i], &b = full.nodes[i];
      EXPECT_TRUE(a.kind == b.kind && a.op == b.op && a.a == b.a && a.n == b.n &&
                  a.value == b.value)
          << t << " node " << i;
    }
    EXPECT_EQ(fast.links.size(), full.links.size()) << t;
    ASSERT_EQ(names_a->size(), names_b->size()) << t;
    // Comparing names position by position checks the order of interning as well as the set,
    // because a name's position is the number by which it is found.
    for (size_t i = 0; i < names_a->size(); ++i)
      EXPECT_EQ(names_a->name(static_cast<int>(i)), names_b->name(static_cast<int>(i))) << t;
  }
}

}  // namespace
