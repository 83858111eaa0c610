#pragma once
// What the protocol's messages are made of: JSON values, error codes, file
// URIs and positions, whose character offsets count UTF-16 code units unless
// the client agreed to UTF-8.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

using Json = nlohmann::json;

// JSON-RPC and protocol error codes.
enum RpcError : int {
  PARSE_ERROR = -32700,
  INVALID_REQUEST = -32600,
  METHOD_NOT_FOUND = -32601,
  INVALID_PARAMS = -32602,
  INTERNAL_ERROR = -32603,
  SERVER_NOT_INITIALIZED = -32002,
  REQUEST_FAILED = -32803,
};

// The path of a file URI, percent escapes decoded; empty for any other URI.
std::string uri_to_path(std::string_view uri);
// A file URI for an absolute path.
std::string path_to_uri(std::string_view path);

enum class PositionEncoding { utf8, utf16 };

// The byte offset in `line` of a character offset (clamped to the line).
size_t byte_column(std::string_view line, size_t character, PositionEncoding enc);
// The character offset of a byte offset in `line`.
size_t character_column(std::string_view line, size_t byte, PositionEncoding enc);

// The lines of a text, split at LF, CR LF and CR as the protocol counts them;
// a text ending in a line end has an empty last line.
std::vector<std::string_view> split_lines(std::string_view text);

// "$0010 (16)": the hexadecimal the tool writes and the decimal.
std::string hex_and_decimal(long long value);
