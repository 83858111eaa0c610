#pragma once
// Tokens of the expression grammar. The token set is that of a general
// expression language, wider than what evaluates, so that constructs the
// evaluator refuses (calls, lists, lambdas...) are recognised and named
// rather than reported as plain syntax errors.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class Tok : std::uint8_t {
  End,
  Int,          // value, or too_big
  OtherNumber,  // a number with a fraction or exponent, or an imaginary one
  String,       // aux = index into strings
  Name,
  // Reserved words.
  KwAnd, KwOr, KwNot, KwIn, KwIs, KwIf, KwElse, KwFor, KwAsync, KwAwait, KwLambda, KwYield,
  KwFrom, KwTrue, KwFalse, KwNone, KwOther,
  // Operators and delimiters.
  Plus, Minus, Star, DoubleStar, Slash, DoubleSlash, Percent, At, LShift, RShift, Amp, Pipe,
  Caret, Tilde, Lt, Gt, Le, Ge, EqEq, NotEq, LParen, RParen, LBracket, RBracket, LBrace,
  RBrace, Comma, Colon, Dot, Ellipsis, Assign, Walrus,
};

struct Token {
  Tok kind;
  bool too_big = false;  // an integer literal beyond 64 bits
  std::uint32_t pos = 0;
  std::uint32_t len = 0;
  std::uint32_t aux = 0;
  std::uint64_t value = 0;
};

struct StringLiteral {
  std::u32string chars;
  bool bytes = false;
  bool formatted = false;
};

struct LexedExpr {
  std::vector<Token> tokens;  // ends with Tok::End
  std::vector<StringLiteral> strings;
};

// A syntax failure, with the detail that goes into "bad expression".
struct ExprSyntaxError {
  std::string detail;
};

// Splits rewritten expression text into tokens. Throws ExprSyntaxError.
LexedExpr lex_expr(std::string_view text);
// The same into `out`, whose arrays keep their room from one text to the next.
void lex_expr(std::string_view text, LexedExpr& out);

// True when the word is one of the grammar's keywords, which never name anything.
bool is_expr_keyword(std::string_view word);

// How a token reads in a message: the text of it, or "end of expression".
std::string describe_token(std::string_view text, const Token& token);
