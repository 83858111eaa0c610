#pragma once
// Unicode-aware text helpers over UTF-8 strings. Character classes and case
// mapping come from utf8proc; ASCII takes a fast path everywhere.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// White space as Unicode counts it: category Zs or bidirectional class WS, B, S
// (tab, LF, VT, FF, CR, FS..US, NEL, NBSP, U+2028 and so on).
bool is_space_cp(char32_t cp);
// A word character: a letter or digit of any script, or the underscore.
bool is_word_cp(char32_t cp);

// Decodes the code point at byte offset i of valid UTF-8 text, returning it and
// setting `len` to its length in bytes. Invalid bytes decode as themselves, one
// byte long.
char32_t decode_at(std::string_view s, size_t i, size_t& len);
// Decodes the code point that ends just before byte offset i.
char32_t decode_before(std::string_view s, size_t i, size_t& len);

std::string_view trim_view(std::string_view s);
std::string_view trim_left_view(std::string_view s);
std::string_view trim_right_view(std::string_view s);
inline std::string trim(std::string_view s) { return std::string(trim_view(s)); }

// Unicode upper/lower case mapping, code point by code point.
std::string to_upper(std::string_view s);
std::string to_lower(std::string_view s);
// ASCII-only case mapping for keywords.
std::string ascii_lower(std::string_view s);
std::string ascii_upper(std::string_view s);

// True when the bytes are strict UTF-8 (no overlong forms, no surrogates).
bool is_valid_utf8(std::string_view bytes);

// Splits text into lines at LF, CR LF, CR, VT, FF, FS, GS, RS, NEL, U+2028 and
// U+2029. A line end at the very end opens no further line; empty text gives
// no lines. The text must be valid UTF-8.
std::vector<std::string> split_text_lines(std::string_view text);

// Reads a whole file as strict UTF-8 and splits it into lines. On failure
// returns nullopt and puts a readable reason into `error`.
std::optional<std::vector<std::string>> read_text_lines(const std::string& path,
                                                        std::string* error = nullptr);
// Reads a whole file's bytes. On failure returns nullopt and sets `error`.
std::optional<std::string> read_file_bytes(const std::string& path, std::string* error = nullptr);
