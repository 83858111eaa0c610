// The language server's pieces: framing, URIs and columns, the source scans,
// failure messages as diagnostics, and the dispatcher's answers to bad input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lsp/analysis.h"
#include "lsp/language_facts.h"
#include "lsp/message_reader.h"
#include "lsp/protocol.h"
#include "lsp/server.h"
#include "lsp/source_scan.h"

namespace {

// The length counts the body's bytes and not the header: "{}" becomes "Content-Length: 2", a blank
// line and the two bytes.
std::string framed(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Everything the reader hands out for the input fed in pieces of `piece` bytes.
std::vector<std::string> frames_of(const std::string& input, size_t piece) {
  MessageReader reader;
  std::vector<std::string> out;
  // Drains the reader after every piece, since one piece may complete several messages or none.
  // substr shortens the last piece by itself. The step must not be zero, or the loop would not
  // advance.
  for (size_t at = 0; at < input.size(); at += piece) {
    reader.feed(std::string_view(input).substr(at, piece));
    while (auto f = reader.next()) out.push_back(f->ok() ? "body:" + f->body : "error:" + f->error);
  }
  return out;
}

struct FramingCase {
  const char* name;
  std::string input;
  std::vector<std::string> expected;
};

TEST(LspMessageReader, FramesAndRecoversFromBadHeaders) {
  // One byte over the limit. The case sends no body at all, so the error has to come from the
  // header alone.
  const std::string big_header = "Content-Length: " + std::to_string(MessageReader::MAX_BODY + 1);
  // After a bad header the reader must find the next message again. With no usable length it
  // resumes right after the blank line. In the case without a colon the two body bytes "{}" must
  // be dropped as well, or they would run into the next Content-Length line and spoil message 4.
  // An incomplete body gives neither a body nor an error: 2 of 10 bytes have come, so the reader
  // keeps waiting.
  const std::vector<FramingCase> cases = {
      {"one message", framed("{}"), {"body:{}"}},
      {"two messages", framed("[1]") + framed("{\"a\":2}"), {"body:[1]", "body:{\"a\":2}"}},
      {"other headers and case", "content-length: 2\r\nContent-Type: x\r\n\r\n{}", {"body:{}"}},
      {"missing length", "Content-Type: x\r\n\r\n" + framed("{}"),
       {"error:missing or bad Content-Length header", "body:{}"}},
      {"length not a number", "Content-Length: 1x\r\n\r\n" + framed("3"),
       {"error:missing or bad Content-Length header", "body:3"}},
      {"header line without colon", "Content-Length: 2\r\nnonsense\r\n\r\n{}" + framed("4"),
       {"error:malformed header line", "body:4"}},
      {"too large", big_header + "\r\n\r\n",
       {"error:message of 268435457 bytes is larger than 268435456"}},
      {"endless header", std::string(MessageReader::MAX_HEADER + 1, 'x') + "\r\n\r\n" + framed("5"),
       {"error:header block longer than 8192 bytes", "body:5"}},
      {"incomplete body", "Content-Length: 10\r\n\r\n{}", {}},
  };
  for (const FramingCase& c : cases) {
    // The same frames must come out whether the input arrives whole, byte by byte or in sevens;
    // the small pieces cut through header names, line ends and bodies.
    for (size_t piece : {c.input.size(), size_t{1}, size_t{7}}) {
      if (piece == 0) continue;
      EXPECT_EQ(frames_of(c.input, piece), c.expected) << c.name << " in pieces of " << piece;
    }
  }
}

TEST(LspProtocol, FileUrisAndPaths) {
  // An empty path is the answer for a URI that names no usable file: another scheme, or an escaped
  // NUL byte. Escapes decode to raw bytes, so %C3%A9 becomes the two UTF-8 bytes of one letter.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"file:///tmp/a.asm", "/tmp/a.asm"},
      {"file:///tmp/with%20space/%C3%A9.asm", "/tmp/with space/\xC3\xA9.asm"},
      {"file://localhost/x/y.inc", "/x/y.inc"},
      {"untitled:Untitled-1", ""},
      {"file:///bad%00name", ""},
  };
  for (const auto& [uri, path] : cases) EXPECT_EQ(uri_to_path(uri), path) << uri;
  EXPECT_EQ(path_to_uri("/tmp/with space/\xC3\xA9.asm"), "file:///tmp/with%20space/%C3%A9.asm");
  // '#' and '?' would start a fragment and a query in a URI, so the round trip checks that a path
  // holding them survives.
  EXPECT_EQ(uri_to_path(path_to_uri("/a b/c#d?.asm")), "/a b/c#d?.asm");
}

TEST(LspProtocol, ColumnsInUtf16AndUtf8) {
  // "é" is two bytes and one UTF-16 unit; the emoji four bytes and two units.
  const std::string line = "\xC3\xA9x\xF0\x9F\x98\x80y";
  struct Case {
    size_t character, byte;
    PositionEncoding enc;
  };
  // The characters start at bytes 0, 2, 3 and 7 and at UTF-16 units 0, 1, 2 and 4. The pair 5 and
  // 8 is the end of the line, which is a valid position. In UTF-8 the column is the byte offset
  // itself. Each row is checked in both directions.
  const std::vector<Case> cases = {
      {0, 0, PositionEncoding::utf16}, {1, 2, PositionEncoding::utf16},
      {2, 3, PositionEncoding::utf16}, {4, 7, PositionEncoding::utf16},
      {5, 8, PositionEncoding::utf16}, {2, 2, PositionEncoding::utf8},
      {7, 7, PositionEncoding::utf8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(byte_column(line, c.character, c.enc), c.byte) << c.character;
    EXPECT_EQ(character_column(line, c.byte, c.enc), c.character) << c.byte;
  }
  // A column past the end is cut back to the line's length, here 8 bytes.
  EXPECT_EQ(byte_column(line, 99, PositionEncoding::utf16), line.size());
}

TEST(LspProtocol, LinesSplitAtEveryLineEnd) {
  // "\r\n" is one line end, not two, and a lone "\r" counts as well. Text that ends in a newline
  // has one more, empty line after it.
  EXPECT_EQ(split_lines("a\nb\r\nc\rd"), (std::vector<std::string_view>{"a", "b", "c", "d"}));
  EXPECT_EQ(split_lines("a\n"), (std::vector<std::string_view>{"a", ""}));
  EXPECT_EQ(hex_and_decimal(16), "$0010 (16)");
  // The sign takes one of the four places, which leaves three digits.
  EXPECT_EQ(hex_and_decimal(-1), "$-001 (-1)");
}

// Puts a symbol into one string: kind, name, spelling as written, line:column+length, then any
// detail in brackets. KINDS is indexed by the enum's value, so its order must match the
// enumerators, and a new kind needs an entry here.
std::string describe(const SourceSymbol& s) {
  static const char* KINDS[] = {"label", "local", "constant", "macro", "segment"};
  return std::string(KINDS[static_cast<int>(s.kind)]) + " " + s.name + " (" + s.shown + ") " +
         std::to_string(s.line) + ":" + std::to_string(s.col) + "+" + std::to_string(s.len) +
         (s.detail.empty() ? "" : " [" + s.detail + "]");
}

TEST(LspSourceScan, DefinitionsOfAFile) {
  const std::string text =
      "; comment main:\n"
      "SPEED = 3\n"
      "LIMIT EQU $10\n"
      "  DEFINE PAD $4016\n"
      "  .segment \"CODE\"\n"
      "main:  LDA #SPEED\n"
      ".loop: DEX   ; .fake:\n"
      "  BNE .loop\n"
      ".macro Wait count, b\n"
      "inner: NOP\n"
      ".endm\n"
      "other: .x: RTS\n";
  std::vector<std::string> got;
  for (const SourceSymbol& s : scan_symbols(split_lines(text))) got.push_back(describe(s));
  // Lines and columns count from zero. Labels in comments are ignored, and so is "inner", which
  // stands inside a macro body. The macro's name is stored in capitals while the spelling stays
  // "Wait". A segment's column points behind the opening quote: 12, not 11. ".x" belongs to
  // "other", the label before it on the same line.
  EXPECT_EQ(got, (std::vector<std::string>{
                     "constant SPEED (SPEED) 1:0+5",
                     "constant LIMIT (LIMIT) 2:0+5",
                     "constant PAD (PAD) 3:9+3",
                     "segment CODE (CODE) 4:12+4",
                     "label main (main) 5:0+4",
                     "local main__loop (.loop) 6:0+5",
                     "macro WAIT (Wait) 8:7+4 [count, b]",
                     "label other (other) 11:0+5",
                     "local other__x (.x) 11:7+2",
                 }));
}

TEST(LspSourceScan, NamesWrittenInCode) {
  const std::string text =
      "main: LDA #<table+$1F ; table\n"
      ".l: LDX \"table\", 20h, %101, data.bin\n"
      "  BNE .l\n";
  std::vector<std::string> got;
  for (const NameUse& u : scan_names(split_lines(text)))
    got.push_back(u.name + "@" + std::to_string(u.line) + ":" + std::to_string(u.col));
  // Comments, strings and numbers in any of the three notations give no names. A local label gets
  // its full name at the definition and at the use, so both can be matched as main__l. "data.bin"
  // counts as two names, split at the dot.
  EXPECT_EQ(got, (std::vector<std::string>{"main@0:0", "LDA@0:6", "table@0:12", "main__l@1:0",
                                           "LDX@1:4", "data@1:28", "bin@1:33", "BNE@2:2",
                                           "main__l@2:6"}));
}

TEST(LspSourceScan, WordsFilesAndOperations) {
  struct Case {
    std::string line;
    size_t col;
    std::string word;  // empty: none
  };
  // Column 11 of the third case is the '+' just behind "label" (columns 6 to 10): a cursor
  // touching the end of a word still finds it. A leading dot belongs to the word, but a dot in the
  // middle separates, so "file.x" gives "x". Digits of a number are no word.
  const std::vector<Case> cases = {
      {"  LDA label+1", 3, "LDA"},   {"  LDA label+1", 10, "label"}, {"  LDA label+1", 11, "label"},
      {"  BNE .loop", 8, ".loop"},    {"  LDA #$FF", 8, ""},          {"  .byte 20h", 9, ""},
      {"  LDA file.x", 11, "x"},
  };
  for (const Case& c : cases) {
    auto w = word_at(c.line, c.col);
    EXPECT_EQ(w ? w->text : "", c.word) << c.line << " at " << c.col;
  }
  auto inc = quoted_file("  .include \"nes/nes.inc\" ; sdk");
  ASSERT_TRUE(inc);
  EXPECT_EQ(inc->name, "nes/nes.inc");
  // start is the first character of the name and end is one past its last: 12 plus 11 characters
  // gives 23, the closing quote.
  EXPECT_EQ(inc->start, 12u);
  EXPECT_EQ(inc->end, 23u);
  EXPECT_FALSE(inc->binary);
  auto bin = quoted_file("gfx: INCBIN \"tiles.chr\"");
  ASSERT_TRUE(bin);
  EXPECT_TRUE(bin->binary);
  // A quoted string counts as a file just after an include or incbin operation, not after an
  // instruction.
  EXPECT_FALSE(quoted_file("  LDA \"x\""));
  // Both labels are skipped, and the word keeps its spelling and its column in the full line.
  auto op = operation_word("a: .b:  wait 3");
  ASSERT_TRUE(op);
  EXPECT_EQ(op->text, "wait");
  EXPECT_EQ(op->start, 8u);
  EXPECT_FALSE(operation_word("only:  ; comment"));
  // A local name is joined to its scope with two underscores. A directive such as .byte also
  // starts with a dot but must stay as it is, and without a scope there is nothing to join.
  EXPECT_EQ(resolve_name(".x", "main"), "main__x");
  EXPECT_EQ(resolve_name(".byte", "main"), ".byte");
  EXPECT_EQ(resolve_name(".x", ""), ".x");
  std::vector<std::string_view> lines = split_lines("; one\n;  two\nMACRO X\n");
  // The semicolon and one space are removed, so the second line keeps the other of its two spaces.
  EXPECT_EQ(comment_above(lines, 2), "one\n two\n");
  // The local label .m does not open a scope of its own, so the line below still belongs to b.
  EXPECT_EQ(scope_at(split_lines("a:\n.l: NOP\nb: .m:\n NOP"), 3), "b");
}

TEST(LspAnalysis, FailuresBecomeDiagnostics) {
  struct Case {
    std::string message;
    std::string path;
    int line;
    std::string text;
  };
  const std::string ctx = "\n\n>     3 |   JMP x\n\nHint: symbol \"x\" is not defined.\nCheck it.";
  const std::vector<Case> cases = {
      {"pass 1: /p/a.asm:3: undefined symbol: x" + ctx, "/p/a.asm", 2,
       "undefined symbol: x\nHint: symbol \"x\" is not defined.\nCheck it."},
      {"/p/b.inc:12: missing ENDM/.endmacro", "/p/b.inc", 11, "missing ENDM/.endmacro"},
      {"include cycle: /p/a.asm -> /p/a.asm", "/root.asm", 0,
       "include cycle: /p/a.asm -> /p/a.asm"},
      {"/p/c.asm:0: odd", "/p/c.asm", 0, "odd"},
  };
  for (const Case& c : cases) {
    FileDiagnostic d = diagnostic_from_failure(c.message, "/root.asm", {}, nullptr);
    EXPECT_EQ(d.path, c.path) << c.message;
    EXPECT_EQ(d.line, c.line) << c.message;
    EXPECT_EQ(d.message, c.text) << c.message;
  }
  // A missing include names no line: the include line that asks for it.
  TextOverlay overlay = [](const std::string& path) -> std::optional<std::string> {
    if (path == "/p/main.asm") return std::string("x:\n  .include \"gone.inc\"\n");
    return std::nullopt;
  };
  FileDiagnostic d = diagnostic_from_failure("include file not found: gone.inc", "/p/main.asm",
                                             {"/p/main.asm"}, overlay);
  EXPECT_EQ(d.path, "/p/main.asm");
  EXPECT_EQ(d.line, 1);
  EXPECT_EQ(d.message, "include file not found: gone.inc");
}

TEST(LspLanguageFacts, HelpLinesAndOpcodes) {
  // A directive is found through any spelling its help line covers, whatever the case: ".DB" leads
  // to the line that begins with .byte, and "equ" needs no dot. The text is compared to the
  // letter, padding included, so rewording the help changes these strings.
  EXPECT_EQ(directive_summary(".DB"), ".byte/.db/.dm values       Emit bytes or strings");
  EXPECT_EQ(directive_summary("equ"), "DEFINE X value, X EQU value, X = value");
  EXPECT_EQ(directive_summary("ldx"), std::nullopt);
  EXPECT_EQ(pseudo_summary("MOV16"), "MOV16 dst, src          Copy 16-bit word");
  EXPECT_EQ(pseudo_names(),
            (std::vector<std::string>{"INC16", "DEC16", "MOV16", "PUSH", "POP", "CLEAR", "MEMCPY"}));
  EXPECT_EQ(mnemonic_summary("JMP"),
            std::string("**JMP** (6502 instruction)\n\n```\n"
                        "abs  JMP $nnnn       $4C  3 bytes\n"
                        "ind  JMP ($nnnn)     $6C  3 bytes\n```"));
  // The whole mnemonic must match; a known beginning is not enough.
  EXPECT_EQ(mnemonic_summary("JMPX"), std::nullopt);
}

// The dispatcher's answers, captured without a process.
struct Captured {
  // Declared before the server, whose callback writes here, so it is built first and destroyed
  // last.
  std::vector<Json> sent;
  // The callback holds this object's address, so a Captured must stay where it was built and not
  // be copied or moved.
  Server server{[this](const Json& m) { sent.push_back(m); }};
  // Gives a null value when nothing was sent, since back() on an empty vector is undefined.
  Json last() { return sent.empty() ? Json() : sent.back(); }
};

TEST(LspServer, BadMessagesGetJsonRpcErrors) {
  Captured c;
  struct Case {
    std::string message;
    std::string expected;
  };
  // Before initialize, a request is refused under its own id. Where no valid id can be read, as
  // with broken JSON, an array or a list as id, the answer carries a null id.
  const std::vector<Case> before = {
      {"{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"textDocument/hover\",\"params\":{}}",
       R"({"error":{"code":-32002,"message":"the server is not initialized yet"},"id":1,"jsonrpc":"2.0"})"},
      {"{nope", R"({"error":{"code":-32700,"message":"the message is not valid JSON"},"id":null,"jsonrpc":"2.0"})"},
      {"[1,2]", R"({"error":{"code":-32600,"message":"a message must be a JSON object"},"id":null,"jsonrpc":"2.0"})"},
      {"{\"id\":[1],\"method\":\"x\"}",
       R"({"error":{"code":-32600,"message":"a request id must be a number or a string"},"id":null,"jsonrpc":"2.0"})"},
  };
  for (const Case& k : before) {
    size_t n = c.sent.size();
    c.server.handle_message(k.message);
    // Exactly one new answer per message; without this check last() could show the answer to an
    // earlier one.
    ASSERT_EQ(c.sent.size(), n + 1) << k.message;
    // Compares the dumped text, so spacing and key order count; the keys stand in alphabetical
    // order.
    EXPECT_EQ(c.last().dump(), k.expected) << k.message;
  }
  c.server.handle_message(R"({"jsonrpc":"2.0","id":"i","method":"initialize","params":{}})");
  // A string id must come back as a string. This message also moves the server on from refusing
  // requests, which the next cases depend on.
  EXPECT_EQ(c.last()["id"], "i");
  // The order matters. Ids 2 to 5 need a running server, and id 6 shuts it down, after which id 7
  // is refused before its empty params are looked at. A file that does not exist gives a null
  // hover, not an error. The text for id 3 includes the JSON library's own wording.
  const std::vector<Case> after = {
      {R"({"jsonrpc":"2.0","id":2,"method":"no/such"})",
       R"({"error":{"code":-32601,"message":"unknown method: no/such"},"id":2,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","id":3,"method":"textDocument/hover","params":{"textDocument":{}}})",
       R"({"error":{"code":-32602,"message":"invalid params: [json.exception.out_of_range.403] key 'uri' not found"},"id":3,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","id":4,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///nonexistent/x.asm"},"position":{"line":0,"character":0}}})",
       R"({"id":4,"jsonrpc":"2.0","result":null})"},
      {R"({"jsonrpc":"2.0","id":5,"method":"initialize","params":{}})",
       R"({"error":{"code":-32600,"message":"initialize was already received"},"id":5,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","id":6,"method":"shutdown"})", R"({"id":6,"jsonrpc":"2.0","result":null})"},
      {R"({"jsonrpc":"2.0","id":7,"method":"textDocument/hover","params":{}})",
       R"({"error":{"code":-32600,"message":"the server is shutting down"},"id":7,"jsonrpc":"2.0"})"},
  };
  for (const Case& k : after) {
    size_t n = c.sent.size();
    c.server.handle_message(k.message);
    ASSERT_EQ(c.sent.size(), n + 1) << k.message;
    EXPECT_EQ(c.last().dump(), k.expected) << k.message;
  }
  // Notifications never get an answer, not even unknown ones.
  size_t n = c.sent.size();
  c.server.handle_message(R"({"jsonrpc":"2.0","method":"$/unknown"})");
  EXPECT_EQ(c.sent.size(), n);
  // An ignored notification must not end the session; the exit message does.
  EXPECT_FALSE(c.server.exit_requested());
  c.server.handle_message(R"({"jsonrpc":"2.0","method":"exit"})");
  EXPECT_TRUE(c.server.exit_requested());
  // Status 0 depends on the shutdown request sent as id 6: the protocol treats an exit without one
  // as a failure.
  EXPECT_EQ(c.server.exit_status(), 0);
}

}  // namespace
