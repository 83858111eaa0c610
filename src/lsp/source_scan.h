#pragma once
// What the editor features read from source text without assembling it:
// the word under the cursor, the names a file defines and every place a name
// is written. Local labels are resolved the way the text stages resolve them
// (".loop" under the global label main is main__loop), within one file.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A name as written at one place: byte columns in its line.
struct WordAt {
  std::string text;  // as written, a local label with its full stop
  size_t start = 0;
  size_t end = 0;
};
// The identifier (or .identifier) that covers byte column `col`, also when
// the cursor stands just after it.
std::optional<WordAt> word_at(std::string_view line, size_t col);

enum class SourceSymbolKind { label, local_label, constant, macro, segment };

struct SourceSymbol {
  std::string name;   // resolved: main__loop, a macro upper-cased
  std::string shown;  // as written: .loop, the macro's own spelling
  SourceSymbolKind kind = SourceSymbolKind::label;
  std::string detail;  // a macro's parameter text
  int line = 0;        // 0-based
  size_t col = 0;      // byte columns of the name in its line
  size_t len = 0;
};
// Definitions in a file's lines, in order.
std::vector<SourceSymbol> scan_symbols(const std::vector<std::string_view>& lines);

// One place where a name is written in code (not in a comment or string).
struct NameUse {
  std::string name;  // resolved like a definition
  int line = 0;
  size_t col = 0;
  size_t len = 0;
};
std::vector<NameUse> scan_names(const std::vector<std::string_view>& lines);

// The global label in force at `line` (the last one defined at or before
// it), empty when there is none.
std::string scope_at(const std::vector<std::string_view>& lines, int line);
// A written name resolved against a scope: ".x" under main is main__x.
std::string resolve_name(std::string_view written, std::string_view scope);

// The quoted name of an include or binary-include line, with its byte
// columns (inside the quotes); `binary` tells which kind it is.
struct QuotedFile {
  std::string name;
  size_t start = 0;
  size_t end = 0;
  bool binary = false;
};
std::optional<QuotedFile> quoted_file(std::string_view line);

// The first word of the line after its leading labels, with its columns;
// nothing for a line with no such word.
std::optional<WordAt> operation_word(std::string_view line);

// The comment lines directly above `line` (";" and the space after it
// removed), in order.
std::string comment_above(const std::vector<std::string_view>& lines, int line);
