/*
 * Turns expression text into a flat token array in one left-to-right scan, decoding string
 * contents into a side array that String tokens index. The scan picks a routine by the first
 * character of each token, and that routine moves the shared position past the token before
 * recording it. A stack of open brackets decides whether a line break is allowed and whether a
 * closer fits. The first error throws, so the output is complete only after a normal return.
 * Tokens hold offsets, not text, so describing one needs the same text that was scanned.
 */
#include "asm/expr/expr_lexer.h"

#include <fmt/format.h>

#include <array>
#include <limits>
#include <utility>

#include "asm/text/text_scan.h"
#include "base/unicode_text.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
// For radixes below ten the highest digit follows from the radix: with 8, '7' is accepted and '8'
// is not.
bool is_radix_digit(char c, int radix) {
  if (radix == 16) return is_hex_digit(c);
  return c >= '0' && c < static_cast<char>('0' + radix);
}
int digit_value(char c) {
  if (is_digit(c)) return c - '0';
  // Setting bit 0x20 lowers an ASCII letter, so 'F' and 'f' both give 15. The caller must already
  // know that c is a hexadecimal digit.
  return (c | 0x20) - 'a' + 10;
}
bool is_quote(char c) { return c == '\'' || c == '"'; }

[[noreturn]] void fail(std::string detail) { throw ExprSyntaxError{std::move(detail)}; }

struct Keyword {
  std::string_view word;
  Tok kind;
};

// Every word that can never stand as a name.
constexpr std::array<Keyword, 35> KEYWORDS{{
    {"False", Tok::KwFalse},   {"None", Tok::KwNone},     {"True", Tok::KwTrue},
    {"and", Tok::KwAnd},       {"as", Tok::KwOther},      {"assert", Tok::KwOther},
    {"async", Tok::KwAsync},   {"await", Tok::KwAwait},   {"break", Tok::KwOther},
    {"class", Tok::KwOther},   {"continue", Tok::KwOther}, {"def", Tok::KwOther},
    {"del", Tok::KwOther},     {"elif", Tok::KwOther},    {"else", Tok::KwElse},
    {"except", Tok::KwOther},  {"finally", Tok::KwOther}, {"for", Tok::KwFor},
    {"from", Tok::KwFrom},     {"global", Tok::KwOther},  {"if", Tok::KwIf},
    {"import", Tok::KwOther},  {"in", Tok::KwIn},         {"is", Tok::KwIs},
    {"lambda", Tok::KwLambda}, {"nonlocal", Tok::KwOther}, {"not", Tok::KwNot},
    {"or", Tok::KwOr},         {"pass", Tok::KwOther},    {"raise", Tok::KwOther},
    {"return", Tok::KwOther},  {"try", Tok::KwOther},     {"while", Tok::KwOther},
    {"with", Tok::KwOther},    {"yield", Tok::KwYield},
}};

bool is_string_prefix(std::string_view w) {
  static constexpr std::array<std::string_view, 8> PREFIXES{"r", "u", "b", "f",
                                                            "br", "rb", "fr", "rf"};
  // The longest prefix has two letters, so longer words are turned away before a lowered copy is
  // made. Case is ignored after that: Rb matches rb.
  if (w.size() > 2) return false;
  std::string lower = ascii_lower(w);
  for (std::string_view p : PREFIXES)
    if (p == lower) return true;
  return false;
}

// The match is case-sensitive: True is a keyword, true is a plain name.
Tok word_kind(std::string_view word) {
  for (const Keyword& k : KEYWORDS)
    if (k.word == word) return k.kind;
  return Tok::Name;
}

std::string code_point_text(char32_t cp) {
  // Invisible characters are shown by their code alone.
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || is_space_cp(cp))
    return fmt::format("U+{:04X}", static_cast<unsigned>(cp));
  // Encodes the code point as UTF-8 by hand, six bits to each trailing byte. U+00E9 splits into 3
  // and 0x29, giving the bytes C3 A9.
  std::string utf8;
  if (cp < 0x80) {
    utf8 = std::string(1, static_cast<char>(cp));
  } else if (cp < 0x800) {
    utf8 = {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
  } else if (cp < 0x10000) {
    utf8 = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
            static_cast<char>(0x80 | (cp & 0x3F))};
  } else {
    utf8 = {static_cast<char>(0xF0 | (cp >> 18)), static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
            static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
  }
  if (cp < 0x80) return "'" + utf8 + "'";
  return fmt::format("'{}' (U+{:04X})", utf8, static_cast<unsigned>(cp));
}

class Lexer {
 public:
  // The arrays are cleared rather than replaced, so a reused output keeps its capacity.
  Lexer(std::string_view s, LexedExpr& out) : s_(s), out_(out) {
    out_.tokens.clear();
    out_.strings.clear();
  }

  void run() {
    // peek returns a null character for positions past the end, so a real one in the text could
    // not be told apart from the end. Refusing it first lets the scanners rely on that.
    if (s_.find('\0') != std::string_view::npos) fail("null character in expression");
    while (i_ < s_.size()) {
      char c = s_[i_];
      if (c == ' ' || c == '\t' || c == '\f') {
        ++i_;
      } else if (c == '\n' || c == '\r') {
        // Line breaks only join lines inside brackets.
        if (brackets_.empty()) fail("line break outside brackets");
        ++i_;
      } else if (c == '\\') {
        line_continuation();
      } else if (c == '#') {
        while (i_ < s_.size() && s_[i_] != '\n' && s_[i_] != '\r') ++i_;
      } else if (is_digit(c) || (c == '.' && is_digit(peek(1)))) {
        // A dot followed by a digit starts a number, so .5 comes here while other dots go to
        // operator_token.
        number();
      } else if (is_ident_start(c)) {
        word();
      } else if (is_quote(c)) {
        string_literal(i_, false, false, false);
      } else {
        operator_token();
      }
    }
    // The innermost open bracket is the one named.
    if (!brackets_.empty()) fail(fmt::format("'{}' was never closed", brackets_.back()));
    // The closing End token sits at the text's length with no width. The parser reads its current
    // token without a bounds check and relies on this one to stop.
    out_.tokens.push_back(Token{Tok::End, false, static_cast<std::uint32_t>(s_.size()), 0, 0, 0});
  }

 private:
  char peek(size_t k = 0) const { return i_ + k < s_.size() ? s_[i_ + k] : '\0'; }

  // The length is taken from start to the current position, so i_ must already be past the token
  // when this is called.
  void push(Tok kind, size_t start, std::uint32_t aux = 0, std::uint64_t value = 0,
            bool too_big = false) {
    out_.tokens.push_back(Token{kind, too_big, static_cast<std::uint32_t>(start),
                                static_cast<std::uint32_t>(i_ - start), aux, value});
  }

  // Accepts a backslash only directly before a line break, which works outside brackets too. A
  // carriage return with a line feed counts as one break, so three characters are skipped.
  void line_continuation() {
    char n = peek(1);
    if (n == '\n') {
      i_ += 2;
    } else if (n == '\r') {
      i_ += peek(2) == '\n' ? 3 : 2;
    } else {
      fail("unexpected character after line continuation character");
    }
  }

  [[noreturn]] void unexpected_character() {
    size_t len = 0;
    // The whole code point is decoded, so the message shows the character and not its first byte.
    char32_t cp = decode_at(s_, i_, len);
    if (cp >= 0x80 && is_word_cp(cp))
      fail(fmt::format("non-ASCII letter {}; names are ASCII only", code_point_text(cp)));
    fail("unexpected character " + code_point_text(cp));
  }

  // A number may not run straight into a name or another number.
  void verify_end(std::string_view kind) {
    // Stops 12ab or 0x1g from being split into a number and a name. At the end of the text peek
    // gives a null character, which passes.
    char c = peek();
    if (is_ident_char(c) || static_cast<unsigned char>(c) >= 0x80)
      fail(fmt::format("invalid {} literal", kind));
  }

  // Digits with single underscores between them, from a digit on.
  void decimal_tail() {
    for (;;) {
      while (is_digit(peek())) ++i_;
      if (peek() != '_') break;
      ++i_;
      if (!is_digit(peek())) fail("invalid decimal literal");
    }
  }

  void number() {
    size_t start = i_;
    if (s_[i_] == '.') {
      ++i_;
      fraction(start);
      return;
    }
    if (s_[i_] == '0') {
      // Bit 0x20 lowers the letter, so 0X, 0O and 0B are accepted like 0x, 0o and 0b.
      char p = static_cast<char>(peek(1) | 0x20);
      if (p == 'x') return radix_number(start, 16, "hexadecimal");
      if (p == 'o') return radix_number(start, 8, "octal");
      if (p == 'b') return radix_number(start, 2, "binary");
      ++i_;
      // Leading zeros are consumed apart from the other digits: 00 and 0_0 are plain zero, while
      // 007 has a nonzero digit left and is refused. float_part is tried before that refusal
      // because 007.5 is a valid fractional number.
      for (;;) {
        if (peek() == '_') {
          ++i_;
          if (!is_digit(peek())) fail("invalid decimal literal");
        }
        if (peek() != '0') break;
        ++i_;
      }
      bool nonzero = is_digit(peek());
      if (nonzero) decimal_tail();
      if (float_part(start)) return;
      if (nonzero) fail("leading zeros in a decimal literal (write 0o... for octal)");
      verify_end("decimal");
      int_token(start, 10, 0);
      return;
    }
    decimal_tail();
    if (!float_part(start)) {
      verify_end("decimal");
      int_token(start, 10, 0);
    }
  }

  // A fraction, exponent or imaginary suffix after the integer digits; true
  // when there was one and the token is already pushed.
  bool float_part(size_t start) {
    char c = peek();
    if (c == '.') {
      ++i_;
      fraction(start);
      return true;
    }
    if (c == 'e' || c == 'E') {
      exponent(start);
      return true;
    }
    if (c == 'j' || c == 'J') {
      ++i_;
      verify_end("imaginary");
      push(Tok::OtherNumber, start);
      return true;
    }
    return false;
  }

  // Entered just after the dot, and digits are optional here, so 1. is accepted. The token is
  // pushed on each path that does not throw, either here or by exponent.
  void fraction(size_t start) {
    if (is_digit(peek())) decimal_tail();
    char c = peek();
    if (c == 'e' || c == 'E') return exponent(start);
    if (c == 'j' || c == 'J') {
      ++i_;
      verify_end("imaginary");
    } else {
      verify_end("decimal");
    }
    push(Tok::OtherNumber, start);
  }

  void exponent(size_t start) {
    ++i_;
    if (peek() == '+' || peek() == '-') ++i_;
    // The exponent needs at least one digit after its optional sign, so 1e and 1e+ fail.
    if (!is_digit(peek())) fail("invalid decimal literal");
    decimal_tail();
    if (peek() == 'j' || peek() == 'J') {
      ++i_;
      verify_end("imaginary");
    } else {
      verify_end("decimal");
    }
    push(Tok::OtherNumber, start);
  }

  void radix_number(size_t start, int radix, std::string_view kind) {
    i_ += 2;
    // Each round reads one group of digits with an optional underscore before it, so 0x_FF and
    // 0xF_F pass but 0xF__F and 0xF_ fail.
    do {
      if (peek() == '_') ++i_;
      if (!is_radix_digit(peek(), radix)) {
        if (is_digit(peek())) fail(fmt::format("invalid digit '{}' in {} literal", peek(), kind));
        fail(fmt::format("invalid {} literal", kind));
      }
      while (is_radix_digit(peek(), radix)) ++i_;
    } while (peek() == '_');
    // The group ends at the first digit outside the radix: 0b102 stops at 2, and the message can
    // name that digit.
    if (is_digit(peek())) fail(fmt::format("invalid digit '{}' in {} literal", peek(), kind));
    verify_end(kind);
    int_token(start, radix, 2);
  }

  void int_token(size_t start, int radix, size_t prefix) {
    std::uint64_t value = 0;
    bool too_big = false;
    const auto max = std::numeric_limits<std::uint64_t>::max();
    for (size_t k = start + prefix; k < i_; ++k) {
      if (s_[k] == '_') continue;
      auto d = static_cast<std::uint64_t>(digit_value(s_[k]));
      // Tests for overflow before multiplying. With 1844674407370955161 read so far in decimal, a
      // next digit of 5 gives exactly the 64-bit maximum and passes; a 6 lowers the bound by one
      // and sets the flag. The flag stays set while value goes on wrapping, so value means nothing
      // once too_big is true.
      if (value > (max - d) / static_cast<std::uint64_t>(radix)) too_big = true;
      value = value * static_cast<std::uint64_t>(radix) + d;
    }
    push(Tok::Int, start, 0, value, too_big);
  }

  void word() {
    size_t start = i_;
    while (is_ident_char(peek())) ++i_;
    std::string_view w = s_.substr(start, i_ - start);
    // A name running into a non-ASCII character is refused at that character, before the word is
    // classified.
    if (static_cast<unsigned char>(peek()) >= 0x80) unexpected_character();
    // A word counts as a prefix only when the quote follows at once; with a space between, it is
    // an ordinary word and the literal is a token of its own.
    if (is_quote(peek()) && is_string_prefix(w)) {
      std::string lower = ascii_lower(w);
      return string_literal(start, lower.find('r') != std::string::npos,
                            lower.find('b') != std::string::npos,
                            lower.find('f') != std::string::npos);
    }
    push(word_kind(w), start);
  }

  // Called with i_ on the opening quote and start on the prefix, if there is one, so the token
  // covers both. It finds the closing quote first and decodes the body afterwards.
  void string_literal(size_t start, bool raw, bool bytes, bool formatted) {
    char q = s_[i_];
    // Two quotes followed by anything else are an empty string, since the third character decides.
    bool triple = peek(1) == q && peek(2) == q;
    i_ += triple ? 3 : 1;
    size_t body = i_;
    for (;;) {
      if (i_ >= s_.size())
        fail(triple ? "unterminated triple-quoted string literal" : "unterminated string literal");
      char c = s_[i_];
      if (!triple && (c == '\n' || c == '\r')) fail("unterminated string literal");
      if (c == '\\') {
        // The character after a backslash is skipped even in a raw literal, so an escaped quote
        // does not end it. If this steps past the end, the length test at the top of the loop
        // reports the literal as unterminated.
        i_ += (peek(1) == '\r' && peek(2) == '\n') ? 3 : 2;
        continue;
      }
      if (c == q && (!triple || (peek(1) == q && peek(2) == q))) break;
      ++i_;
    }
    std::string_view text = s_.substr(body, i_ - body);
    i_ += triple ? 3 : 1;
    StringLiteral lit;
    lit.bytes = bytes;
    lit.formatted = formatted;
    // A formatted text is refused whole, so its fields are not examined.
    if (!formatted) lit.chars = decode_string(text, raw, bytes);
    out_.strings.push_back(std::move(lit));
    // Pushed after the literal is stored, so aux is the index of the entry just added.
    push(Tok::String, start, static_cast<std::uint32_t>(out_.strings.size() - 1));
  }

  // Works on the body between the quotes. Each escape first moves k past the backslash and the
  // letter; escapes that take more characters move it further.
  static std::u32string decode_string(std::string_view t, bool raw, bool bytes) {
    std::u32string out;
    size_t k = 0;
    while (k < t.size()) {
      auto c = static_cast<unsigned char>(t[k]);
      if (c >= 0x80) {
        if (bytes) fail("bytes can only contain ASCII literal characters");
        size_t len = 0;
        out.push_back(decode_at(t, k, len));
        k += len;
        continue;
      }
      if (c != '\\' || raw) {
        out.push_back(c);
        ++k;
        continue;
      }
      char e = k + 1 < t.size() ? t[k + 1] : '\0';
      k += 2;
      switch (e) {
        // A backslash before a line break adds nothing to the text, so the literal continues on
        // the next line.
        case '\n': break;
        case '\r':
          if (k < t.size() && t[k] == '\n') ++k;
          break;
        case '\\': out.push_back('\\'); break;
        case '\'': out.push_back('\''); break;
        case '"': out.push_back('"'); break;
        case 'a': out.push_back(7); break;
        case 'b': out.push_back(8); break;
        case 'f': out.push_back(12); break;
        case 'n': out.push_back(10); break;
        case 'r': out.push_back(13); break;
        case 't': out.push_back(9); break;
        case 'v': out.push_back(11); break;
        case 'x': out.push_back(hex_escape(t, k, 2, "\\xXX")); break;
        case 'u':
        case 'U':
        case 'N':
          // Bytes have no Unicode escapes: the backslash is kept and k goes back one step, so that
          // the letter is read again as itself.
          if (bytes) {
            out.push_back('\\');
            k -= 1;
            break;
          }
          if (e == 'N') fail("named character escapes (\\N{...}) are not supported");
          if (e == 'u') {
            out.push_back(hex_escape(t, k, 4, "\\uXXXX"));
          } else {
            char32_t cp = hex_escape(t, k, 8, "\\UXXXXXXXX");
            if (cp > 0x10FFFF) fail("illegal Unicode character in \\U escape");
            out.push_back(cp);
          }
          break;
        default:
          if (e >= '0' && e <= '7') {
            char32_t v = static_cast<char32_t>(e - '0');
            // Takes at most three octal digits, counting the first: \101 gives 65, and in \1012
            // the 2 is a separate character.
            for (int n = 1; n < 3 && k < t.size() && t[k] >= '0' && t[k] <= '7'; ++n, ++k)
              v = v * 8 + static_cast<char32_t>(t[k] - '0');
            out.push_back(v);
          } else {
            // An unknown escape keeps its backslash; the character after it
            // is read again as itself.
            out.push_back('\\');
            k -= 1;
          }
      }
    }
    return out;
  }

  // Needs exactly the given number of digits and advances the caller's k past them: \x41 gives 65,
  // \x4 fails.
  static char32_t hex_escape(std::string_view t, size_t& k, int digits, std::string_view form) {
    char32_t v = 0;
    for (int n = 0; n < digits; ++n, ++k) {
      if (k >= t.size() || !is_hex_digit(t[k])) fail(fmt::format("truncated {} escape", form));
      v = v * 16 + static_cast<char32_t>(digit_value(t[k]));
    }
    return v;
  }

  void open(char c) { brackets_.push_back(c); }
  void close(char c) {
    static constexpr std::string_view OPENERS = "([{";
    static constexpr std::string_view CLOSERS = ")]}";
    if (brackets_.empty()) fail(fmt::format("unmatched '{}'", c));
    // Openers and closers stand at the same index in the two strings, so the position of the
    // innermost opener finds the closer it needs. The stack holds only openers, so the search
    // succeeds.
    char want = CLOSERS[OPENERS.find(brackets_.back())];
    if (want != c)
      fail(fmt::format("closing '{}' does not match opening '{}'", c, brackets_.back()));
    brackets_.pop_back();
  }

  void operator_token() {
    size_t start = i_;
    char c = s_[i_];
    char n = peek(1);
    // Moves past the operator before pushing, as push measures the length from i_. Longer
    // operators are tested before their one-character beginnings, so << does not become two <
    // tokens.
    auto op = [&](Tok kind, size_t len) {
      i_ += len;
      push(kind, start);
    };
    switch (c) {
      case '+': return op(Tok::Plus, 1);
      case '-': return op(Tok::Minus, 1);
      case '*': return n == '*' ? op(Tok::DoubleStar, 2) : op(Tok::Star, 1);
      case '/': return n == '/' ? op(Tok::DoubleSlash, 2) : op(Tok::Slash, 1);
      case '%': return op(Tok::Percent, 1);
      case '@': return op(Tok::At, 1);
      case '&': return op(Tok::Amp, 1);
      case '|': return op(Tok::Pipe, 1);
      case '^': return op(Tok::Caret, 1);
      case '~': return op(Tok::Tilde, 1);
      case '<':
        if (n == '<') return op(Tok::LShift, 2);
        return n == '=' ? op(Tok::Le, 2) : op(Tok::Lt, 1);
      case '>':
        if (n == '>') return op(Tok::RShift, 2);
        return n == '=' ? op(Tok::Ge, 2) : op(Tok::Gt, 1);
      case '=': return n == '=' ? op(Tok::EqEq, 2) : op(Tok::Assign, 1);
      case '!':
        if (n == '=') return op(Tok::NotEq, 2);
        // A lone ! is no operator and ends up at unexpected_character, like any character without
        // a case.
        break;
      case ':': return n == '=' ? op(Tok::Walrus, 2) : op(Tok::Colon, 1);
      case ',': return op(Tok::Comma, 1);
      case '.':
        return n == '.' && peek(2) == '.' ? op(Tok::Ellipsis, 3) : op(Tok::Dot, 1);
      case '(': open(c); return op(Tok::LParen, 1);
      case '[': open(c); return op(Tok::LBracket, 1);
      case '{': open(c); return op(Tok::LBrace, 1);
      case ')': close(c); return op(Tok::RParen, 1);
      case ']': close(c); return op(Tok::RBracket, 1);
      case '}': close(c); return op(Tok::RBrace, 1);
      default: break;
    }
    unexpected_character();
  }

  std::string_view s_;
  size_t i_ = 0;
  // The brackets still open, outermost first.
  std::string brackets_;
  LexedExpr& out_;
};

}  // namespace

void lex_expr(std::string_view text, LexedExpr& out) { Lexer(text, out).run(); }

LexedExpr lex_expr(std::string_view text) {
  LexedExpr out;
  lex_expr(text, out);
  return out;
}

// text must be the one the token was scanned from, because pos and len are offsets into it.
std::string describe_token(std::string_view text, const Token& token) {
  if (token.kind == Tok::End) return "end of expression";
  std::string_view t = text.substr(token.pos, token.len);
  // A string literal shows its own quotes.
  if (token.kind == Tok::String) return std::string(t);
  return fmt::format("'{}'", t);
}

bool is_expr_keyword(std::string_view word) {
  // Every keyword is two to eight letters long and holds no digit or underscore.
  if (word.size() < 2 || word.size() > 8) return false;
  for (char c : word)
    if ((c >= '0' && c <= '9') || c == '_') return false;
  return word_kind(word) != Tok::Name;
}
