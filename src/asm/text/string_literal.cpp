/*
 * Turns one quoted token into the list of its character codes, or throws AsmError. The token's
 * shape is checked first, so the loop over the body can rely on both quotes being there. Plain
 * characters and escapes alike end in the same ASCII check before they are appended.
 */
#include "asm/text/string_literal.h"

#include <string>

#include "base/asm_error.h"
#include "base/unicode_text.h"

namespace {

// One leading sign is allowed, so "-12" gets the "expected string literal" message, while a lone
// "-" does not count as a number.
bool is_plain_decimal(std::string_view t) {
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) t.remove_prefix(1);
  if (t.empty()) return false;
  for (char c : t)
    if (c < '0' || c > '9') return false;
  return true;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string code_point_name(char32_t cp) {
  std::string digits = hex4(static_cast<Int>(cp));
  return "U+" + digits;
}

[[noreturn]] void fail(std::string_view token, const std::string& detail) {
  throw AsmError("bad string literal " + std::string(token) + ": " + detail);
}

// Index of the quote that closes the literal opened at 0, or npos.
size_t closing_quote(std::string_view t) {
  // Reads t[0] unchecked, so the caller must have ruled out an empty token.
  char quote = t[0];
  for (size_t i = 1; i < t.size(); ++i) {
    if (t[i] == '\\') ++i;  // the next character cannot close the literal
    else if (t[i] == quote) return i;
  }
  return std::string_view::npos;
}

}  // namespace

std::vector<Int> parse_string(std::string_view token) {
  if (is_plain_decimal(token)) throw AsmError("expected string literal");
  if (token.empty()) fail(token, "no string given");
  if (token[0] != '"' && token[0] != '\'') fail(token, "not a quoted string");
  size_t close = closing_quote(token);
  if (close == std::string_view::npos) fail(token, "missing closing quote");
  if (close + 1 != token.size()) fail(token, "text after the closing quote");

  // For "" the closing quote is at 1, so the body is empty and the result has no values.
  std::string_view body = token.substr(1, close - 1);
  std::vector<Int> out;
  out.reserve(body.size());
  // Escapes pass through here too: \x80 is well formed but still fails, as 128 is above 127.
  auto put = [&](char32_t cp) {
    if (cp > 127) {
      fail(token, "character " + code_point_name(cp) + " is not ASCII (code " +
                      std::to_string(static_cast<Int>(cp)) + " is above 127)");
    }
    out.push_back(static_cast<Int>(cp));
  };
  size_t i = 0;
  while (i < body.size()) {
    size_t len;
    char32_t cp = decode_at(body, i, len);
    if (cp != '\\' || i + 1 >= body.size()) {
      put(cp);
      i += len;
      continue;
    }
    char e = body[i + 1];
    i += 2;
    switch (e) {
      case '\\': put('\\'); break;
      case '\'': put('\''); break;
      case '"': put('"'); break;
      case 'a': put(7); break;
      case 'b': put(8); break;
      case 'f': put(12); break;
      case 'n': put(10); break;
      case 'r': put(13); break;
      case 't': put(9); break;
      case 'v': put(11); break;
      case 'x':
      case 'u':
      case 'U': {
        size_t digits = e == 'x' ? 2 : e == 'u' ? 4 : 8;
        char32_t code = 0;
        // Takes exactly the fixed number of digits: \x414 gives 65, then a plain '4'. Eight digits
        // just fill the 32 bits of `code`.
        for (size_t k = 0; k < digits; ++k) {
          int h = i + k < body.size() ? hex_value(body[i + k]) : -1;
          if (h < 0) {
            fail(token, std::string("\\") + e + " needs " +
                            (digits == 2 ? "two" : digits == 4 ? "four" : "eight") +
                            " hexadecimal digits");
          }
          code = code * 16 + static_cast<char32_t>(h);
        }
        i += digits;
        put(code);
        break;
      }
      default:
        if (e >= '0' && e <= '7') {
          char32_t code = static_cast<char32_t>(e - '0');
          // At most two more octal digits: \101 gives 1, 8, then 65, and a fourth digit would be
          // an ordinary character.
          for (int k = 0; k < 2 && i < body.size() && body[i] >= '0' && body[i] <= '7'; ++k, ++i)
            code = code * 8 + static_cast<char32_t>(body[i] - '0');
          put(code);
        } else {
          // Not an escape: the backslash stays, and the character is read as
          // itself on the next round.
          put('\\');
          // Back onto the first byte of that character, so that decode_at sees a multi-byte one
          // whole; \q yields 92, then 113.
          i -= 1;
        }
        break;
    }
  }
  return out;
}
