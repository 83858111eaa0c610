#pragma once
// The analysis of a directive line, worked out once per line text and kept on
// its LineShape: the arguments split, string literals decoded and expressions
// compiled, so that every pass only evaluates.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "asm/expr/expr.h"
#include "base/numbers.h"

class Assembler;

enum class DirectiveKind : std::uint8_t {
  segment, org, byte, word, ascii, res, incbin, align, assert_, end, ignored, ines, unknown
};

// One item of a BYTE list: literal bytes, an expression, or the failure the
// item gives when it is reached.
struct DataItem {
  std::vector<Int> bytes;
  const CompiledExpr* expr = nullptr;
  std::optional<std::string> error;
};

// One option of a SEGMENT line, in source order.
struct SegmentOption {
  enum class Key : std::uint8_t { origin, size, fill, unknown };
  Key key = Key::origin;
  std::string key_text;  // lower case, for the unknown-option message
  const CompiledExpr* value = nullptr;
};

// Where an INCBIN line of a given source file found its file.
struct IncbinSite {
  std::string source_file;
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;
};

struct DirectiveShape {
  DirectiveKind kind = DirectiveKind::unknown;
  std::string op;       // lower case, with its dot if written with one
  std::string name;     // SEGMENT and INCBIN: the name, quotes removed
  std::string message;  // ASSERT: the failure text
  std::optional<std::string> error;  // a failure the text alone decides
  std::vector<const CompiledExpr*> exprs;  // the evaluated arguments, in order
  std::vector<DataItem> items;             // BYTE
  std::vector<Int> text_bytes;             // ASCII
  std::vector<SegmentOption> options;      // SEGMENT
  std::vector<IncbinSite> sites;           // INCBIN, by source file
};

// Analyses a directive: `op` is the keyword in lower case, `rest` the operand
// text. Expressions are compiled through the assembler's cache.
DirectiveShape analyse_directive(Assembler& as, std::string_view op, std::string_view rest);
