// The real zavo6502-lsp over pipes: lifecycle and bad input, diagnostics,
// hover, definition, references, symbols, completion and rename on a template
// project, and memory over many edits. Positions come from the texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lsp_client.h"
#include "png_write.h"
#include "test_support.h"

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// The tests compare paths in the server's answers with this directory, so they need the staged
// installation and not the source tree's copy of the SDK.
const std::string SDK_DIR = std::string(ZAVO_STAGE_DIR) + "/sdk/nes";

Json text_document(const fs::path& path) { return {{"uri", file_uri(path)}}; }

// The parameters shared by the requests that ask about one place: hover, definition, completion
// and prepareRename.
Json at(const fs::path& path, TextPosition p) {
  return {{"textDocument", text_document(path)}, {"position", p.json()}};
}

// A range within one line. The end column is exclusive, so columns 4 to 13 cover the nine
// characters of main_loop in "JMP main_loop".
Json range(int line, int start, int end) {
  return {{"start", {{"line", line}, {"character", start}}},
          {"end", {{"line", line}, {"character", end}}}};
}

Json location(const fs::path& path, int line, int start, int end) {
  return {{"uri", file_uri(path)}, {"range", range(line, start, end)}};
}

// The location of the nth occurrence of `name` in a file, `offset` columns in.
Json location_of(const fs::path& path, const std::string& needle, int nth, int offset,
                 int length) {
  // The text comes from disk, not from what the client sent, so the file must hold the same text
  // as the open document. The offset skips what stands before the name: "MACRO NES_INIT" with
  // offset 6 and length 8 covers NES_INIT alone.
  TextPosition p = find_position(zt::read_file(path), needle, nth, offset);
  return location(path, p.line, p.character, p.character + length);
}

// A notification has no answer of its own; a test sees its effect in the diagnostics published
// afterwards or in a later request.
void open(LspClient& c, const fs::path& path, const std::string& text, int version = 1) {
  c.notify("textDocument/didOpen", {{"textDocument",
                                     {{"uri", file_uri(path)},
                                      {"languageId", "zavo6502"},
                                      {"version", version},
                                      {"text", text}}}});
}

// A content change without a range replaces the whole document, which is the kind of
// synchronization the server announces as change 1. Callers pass a rising version number, starting
// above the 1 that open sends.
void change(LspClient& c, const fs::path& path, const std::string& text, int version) {
  c.notify("textDocument/didChange",
           {{"textDocument", {{"uri", file_uri(path)}, {"version", version}}},
            {"contentChanges", Json::array({{{"text", text}}})}});
}

// The length without the newline, also for a last line that has none. The line must exist in the
// text. It counts bytes while the protocol counts UTF-16 units, so the two agree only for ASCII
// lines.
int line_length(const std::string& text, int line) {
  size_t at = 0;
  for (int i = 0; i < line; ++i) at = text.find('\n', at) + 1;
  size_t end = text.find('\n', at);
  return static_cast<int>((end == std::string::npos ? text.size() : end) - at);
}

// The server marks the whole line, so the expected range is worked out from the text of the file
// that has the problem, which may be an include file and not the open one. Severity 1 is an error
// and 2 a warning.
Json diagnostic(const std::string& text, int line, int severity, const std::string& message) {
  return {{"range", range(line, 0, line_length(text, line))},
          {"severity", severity},
          {"source", "zavo6502"},
          {"message", message}};
}

// Builds the complete notification, so that an equality check also catches extra or missing fields
// and extra diagnostics.
Json published(const fs::path& path, Json diagnostics) {
  return {{"jsonrpc", "2.0"},
          {"method", "textDocument/publishDiagnostics"},
          {"params", {{"uri", file_uri(path)}, {"diagnostics", std::move(diagnostics)}}}};
}

// The next diagnostics published for `path`, passing over those for other
// files (a file's earlier warnings cleared, in whatever order).
Json publication_for(LspClient& c, const fs::path& path) {
  // Publications for other files are dropped, not kept for a later wait. Three is the limit; if
  // fewer arrive and none matches, the wait ends with the client's silence error instead.
  for (int i = 0; i < 3; ++i) {
    Json p = c.wait_notification("textDocument/publishDiagnostics");
    if (p["params"]["uri"] == file_uri(path)) return p;
  }
  // Turns into a null Json, which fails a comparison with an expected publication; a caller that
  // indexes into the result has to check for an object first.
  return nullptr;
}

// The template project gives this warning even when it is correct, so its clean state in these
// tests is one warning and not an empty list.
const std::string SEGMENTS_WARNING =
    "multiple output segments detected; default binary concatenates segments in declaration "
    "order";

// Gives each test a new project made by the real command line from the hello template, in a
// temporary directory of its own. Tests may therefore overwrite main.asm without affecting one
// another. Those that need a special layout make a second directory and leave this project alone.
class LspE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    zt::RunResult made = zt::run_zavo({"new", "hello", "--target", "nes-nrom", "--template", "hello"},
                                      tmp.path());
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with an empty
    // main_text.
    ASSERT_EQ(made.status, 0) << made.err;
    project = tmp.path() / "hello";
    main_asm = project / "main.asm";
    main_text = zt::read_file(main_asm);
  }
  zt::TempDir tmp;
  fs::path project, main_asm;
  std::string main_text;
};

// One server lives through the whole sequence: handshake, broken messages, odd documents, shutdown
// and exit. Since the process is never restarted, each later check also shows that the earlier bad
// input did not end it or upset its reading of the stream.
TEST_F(LspE2E, LifecycleAndBadInputKeepTheServerServing) {
  LspClient c;
  Json init = c.initialize();
  // nlohmann::json keeps object keys sorted, so dump gives one fixed text in whatever order the
  // server wrote them. The id is 1 because this is the client's first request.
  EXPECT_EQ(init.dump(),
            R"({"id":1,"jsonrpc":"2.0","result":{"capabilities":{"completionProvider":{"triggerCharacters":[".","\"","/"]},)"
            R"("definitionProvider":true,"documentSymbolProvider":true,"hoverProvider":true,"positionEncoding":"utf-16",)"
            R"("referencesProvider":true,"renameProvider":{"prepareProvider":true},)"
            R"("textDocumentSync":{"change":1,"openClose":true,"save":{"includeText":false}},"workspaceSymbolProvider":true},)"
            R"("serverInfo":{"name":"zavo6502-lsp","version":"2.1.7"}}})");
  struct Case {
    std::string bytes;
    std::string answer;
  };
  // The first two cases fail before a request can be known, so their answers carry a null id. The
  // third is well formed, exactly 40 bytes long, and fails only on its method, so its own id 77
  // comes back.
  const std::vector<Case> bad = {
      {"Content-Length: 5\r\n\r\n{bad}",
       R"({"error":{"code":-32700,"message":"the message is not valid JSON"},"id":null,"jsonrpc":"2.0"})"},
      {"X-Nothing: 1\r\n\r\n",
       R"({"error":{"code":-32700,"message":"bad message framing: missing or bad Content-Length header"},"id":null,"jsonrpc":"2.0"})"},
      {"Content-Length: 40\r\n\r\n{\"jsonrpc\":\"2.0\",\"id\":77,\"method\":\"a/b\"}",
       R"({"error":{"code":-32601,"message":"unknown method: a/b"},"id":77,"jsonrpc":"2.0"})"},
  };
  for (const Case& k : bad) {
    // send would compute a correct header, so these bytes go out raw. The answer is read with
    // next_message because request would wait for its own id and set a null one aside.
    c.send_raw(k.bytes);
    EXPECT_EQ(c.next_message().dump(), k.answer) << k.bytes;
  }
  // Unknown documents, positions past the end and binary text get empty answers.
  fs::path odd = tmp.path() / "odd.asm";
  // This file is neither written nor opened, so the server has no text for it.
  Json nowhere = at(tmp.path() / "missing.asm", {0, 0});
  EXPECT_EQ(c.request("textDocument/hover", nowhere)["result"], nullptr);
  EXPECT_EQ(c.request("textDocument/definition", nowhere)["result"], nullptr);
  // The explicit length keeps the NUL bytes; without it the string would end at the first one. C3
  // A9 is a valid UTF-8 pair, which matters because dump throws on broken UTF-8 when the message
  // is sent.
  std::string binary("\x00\x01\x02\xC3\xA9\x7F\n\x00", 8);
  open(c, odd, binary);
  Json diags = c.wait_notification("textDocument/publishDiagnostics");
  EXPECT_EQ(diags["params"]["uri"], file_uri(odd));
  ASSERT_EQ(diags["params"]["diagnostics"].size(), 1u);
  EXPECT_EQ(diags["params"]["diagnostics"][0]["severity"], 1);
  for (TextPosition p : {TextPosition{0, 3}, TextPosition{1, 0}, TextPosition{9, 0},
                         TextPosition{0, 999}}) {
    Json r = c.request("textDocument/hover", at(odd, p));
    EXPECT_EQ(r["result"], nullptr) << p.line << ":" << p.character;
  }
  Json symbols = c.request("textDocument/documentSymbol", {{"textDocument", text_document(odd)}});
  EXPECT_EQ(symbols["result"], Json::array());
  Json down = c.request("shutdown", nullptr);
  // The id is copied from the answer itself, as request has already matched it; what is checked is
  // that result is present and null and that nothing else is there.
  EXPECT_EQ(down, Json({{"jsonrpc", "2.0"}, {"id", down["id"]}, {"result", nullptr}}));
  // Between shutdown and exit the server still answers, but with the protocol's invalid request
  // error, even for a method it served a moment ago.
  EXPECT_EQ(c.request("textDocument/hover", nowhere)["error"]["code"], -32600);
  c.notify("exit", nullptr);
  EXPECT_EQ(c.finish(), 0);
}

// The protocol asks for exit status 1 when the session ends without a shutdown request. finish
// closes the input in both cases, so in the second one the closed pipe is the only sign the server
// gets.
TEST_F(LspE2E, AnEndWithoutShutdownIsAFailure) {
  struct Case {
    const char* name;
    bool send_exit;
  };
  for (const Case& k : {Case{"exit without shutdown", true}, Case{"input closed", false}}) {
    // Each case needs its own process, because the exit status can be taken only once.
    LspClient c;
    c.initialize();
    if (k.send_exit) c.notify("exit", nullptr);
    EXPECT_EQ(c.finish(), 1) << k.name;
  }
}

// Takes one file through correct, broken and correct again, and compares the published error with
// what the build command prints for the same text. The two must share their wording, or an editor
// and a terminal would disagree about one mistake.
TEST_F(LspE2E, DiagnosticsFollowTheFileAndMatchTheCommandLine) {
  LspClient c;
  c.initialize();
  open(c, main_asm, main_text);
  // The warning concerns the output as a whole, and it is expected on the first line of the main
  // file.
  int warning_line = 0;
  EXPECT_EQ(c.wait_notification("textDocument/publishDiagnostics"),
            published(main_asm, {diagnostic(main_text, warning_line, 2, SEGMENTS_WARNING)}));

  // A misspelt label, saved: the error the build prints, on its line.
  std::string broken = main_text;
  // 13 is the length of "JMP main_loop". The replacement is one character shorter, so the range of
  // the expected diagnostic must come from the broken text and not from main_text.
  broken.replace(broken.find("JMP main_loop"), 13, "JMP main_lop");
  // The text goes to disk as well as to the server, because the build run further down reads the
  // file and has to meet the same mistake.
  zt::write_file(main_asm, broken);
  change(c, main_asm, broken, 2);
  c.notify("textDocument/didSave", {{"textDocument", text_document(main_asm)}});
  const std::string message =
      "undefined symbol: main_lop in expression: main_lop\n"
      "Hint: symbol \"main_lop\" is not defined.\n"
      "Did you mean: main_loop ?\n"
      "Check spelling, include order, or add the missing label/DEFINE.";
  // Zero-based, as the protocol counts; the command line counts from one, hence the + 1 in the
  // check of its output.
  int error_line = find_position(broken, "JMP main_lop").line;
  EXPECT_EQ(c.wait_notification("textDocument/publishDiagnostics"),
            published(main_asm, {diagnostic(broken, error_line, 1, message)}));
  zt::RunResult build = zt::run_zavo({"build"}, project);
  EXPECT_EQ(build.status, 1);
  // Only the first line of the message follows the file and line prefix directly. The hint lines
  // are looked for separately, so other output may stand between the two.
  EXPECT_NE(build.err.find(main_asm.string() + ":" + std::to_string(error_line + 1) + ": " +
                           message.substr(0, message.find('\n'))),
            std::string::npos)
      << build.err;
  EXPECT_NE(build.err.find(message.substr(message.find('\n') + 1)), std::string::npos) << build.err;

  // Fixed again: the error is gone, the warning back.
  zt::write_file(main_asm, main_text);
  // Version 3 follows the 1 of open and the 2 of the broken text.
  change(c, main_asm, main_text, 3);
  c.notify("textDocument/didSave", {{"textDocument", text_document(main_asm)}});
  EXPECT_EQ(c.wait_notification("textDocument/publishDiagnostics"),
            published(main_asm, {diagnostic(main_text, warning_line, 2, SEGMENTS_WARNING)}));
}

// An error is published under the file that contains it, even if that file is not open in the
// client. When the error moves elsewhere, the file that had it must get an empty list, or an
// editor would go on showing the old mark.
TEST_F(LspE2E, ErrorsInOtherFilesAndMissingIncludes) {
  zt::TempDir dir;
  zt::write_file(dir / "zavo_project.toml", "[build]\nsource = \"main.asm\"\n");
  const std::string main_src = "start:\n  .include \"parts/lib.inc\"\n  JMP start\n";
  const std::string lib_src = "helper:\n  LDA missing_value\n  RTS\n";
  dir.write("main.asm", main_src);
  dir.write("parts/lib.inc", lib_src);
  LspClient c;
  c.initialize();
  open(c, dir / "main.asm", main_src);
  // The open document hears that it holds nothing.
  std::vector<Json> first = {c.wait_notification("textDocument/publishDiagnostics"),
                             c.wait_notification("textDocument/publishDiagnostics")};
  // A braced list is evaluated from left to right, so `first` keeps the order of arrival and this
  // comparison checks the order too: the open main file first, then the include file.
  EXPECT_EQ(first, (std::vector<Json>{
                       published(dir / "main.asm", Json::array()),
                       published(dir / "parts/lib.inc",
                                 {diagnostic(lib_src, 1, 1,
                                             "undefined symbol: missing_value in expression: "
                                             "missing_value\n"
                                             "Hint: symbol \"missing_value\" is not defined.\n"
                                             "Check spelling, include order, or add the missing "
                                             "label/DEFINE.")})}));
  // The include line of a file that is not there carries that failure; the
  // other file's diagnostics are cleared.
  const std::string gone_src = "start:\n  .include \"gone.inc\"\n";
  zt::write_file(dir / "main.asm", gone_src);
  change(c, dir / "main.asm", gone_src, 2);
  c.notify("textDocument/didSave", {{"textDocument", text_document(dir / "main.asm")}});
  std::vector<Json> got = {c.wait_notification("textDocument/publishDiagnostics"),
                           c.wait_notification("textDocument/publishDiagnostics")};
  // With the include gone, lib.inc no longer takes part in the program. Its empty list still has
  // to be sent, as nothing else would remove the error published for it above.
  EXPECT_EQ(got, (std::vector<Json>{
                     published(dir / "main.asm",
                               {diagnostic(gone_src, 1, 1, "include file not found: gone.inc")}),
                     published(dir / "parts/lib.inc", Json::array())}));
}

// Nothing in this test is saved after the files are first written, so a diagnostic that matches an
// edit can only come from the text sent by the client. It checks this for the include file first
// and then for the main file.
TEST_F(LspE2E, UnsavedTextWinsOverTheFiles) {
  zt::TempDir dir;
  zt::write_file(dir / "zavo_project.toml", "[build]\nsource = \"main.asm\"\n");
  const std::string main_src = "start:\n  .include \"parts/lib.inc\"\n  JSR helper\n  JMP start\n";
  const std::string lib_src = "helper:\n  RTS\n";
  dir.write("main.asm", main_src);
  dir.write("parts/lib.inc", lib_src);
  LspClient c;
  c.initialize();
  open(c, dir / "main.asm", main_src);
  EXPECT_EQ(c.wait_notification("textDocument/publishDiagnostics"),
            published(dir / "main.asm", Json::array()));
  // The include file, open with an edit not saved: its text is the one read.
  const std::string edited = "helper:\n  LDA not_yet\n  RTS\n";
  // The include file is opened with its text on disk and edited at once, so the server may publish
  // for the state between the two.
  open(c, dir / "parts/lib.inc", lib_src);
  change(c, dir / "parts/lib.inc", edited, 2);
  const std::string message =
      "undefined symbol: not_yet in expression: not_yet\n"
      "Hint: symbol \"not_yet\" is not defined.\n"
      "Check spelling, include order, or add the missing label/DEFINE.";
  Json expected_lib = published(dir / "parts/lib.inc", {diagnostic(edited, 1, 1, message)});
  Json got;
  // Passes over publications that are for another file or empty, until the error in the edited
  // text arrives. If it never does, the client's silence limit ends the loop with an exception.
  do got = c.wait_notification("textDocument/publishDiagnostics");
  while (got["params"]["uri"] != file_uri(dir / "parts/lib.inc") ||
         got["params"]["diagnostics"].empty());
  EXPECT_EQ(got, expected_lib);
  // The disk still holds the correct text, so the error came from the open document, and the
  // server did not write the edit back.
  EXPECT_EQ(zt::read_file(dir / "parts/lib.inc"), lib_src);
  // The root's unsaved text too: a label that only the edit defines.
  const std::string main_edited =
      "start:\n  .include \"parts/lib.inc\"\nnot_yet:\n  JSR helper\n  JMP start\n";
  // The label not_yet is now defined in the main file, which settles the use of it in the include
  // file. Both texts exist only in the server at this point.
  change(c, dir / "main.asm", main_edited, 2);
  std::vector<Json> cleared = {c.wait_notification("textDocument/publishDiagnostics"),
                               c.wait_notification("textDocument/publishDiagnostics")};
  // The main file gets a publication of its own although its list was empty before; a reader of
  // these messages cannot take one to mean that something changed.
  EXPECT_EQ(cleared, (std::vector<Json>{published(dir / "main.asm", Json::array()),
                                        published(dir / "parts/lib.inc", Json::array())}));
}

// Follows two more template projects through one server: one with several source files and one
// whose music is written in MML. In both, the server has to see the program as the build would put
// it together, but without leaving the build's intermediate files on disk.
TEST_F(LspE2E, SeveralSourcesAndSongsAsTheBuildCombinesThem) {
  ASSERT_EQ(zt::run_zavo({"new", "multi", "--target", "nes-nrom", "--template", "multi_file_demo"},
                         tmp.path())
                .status,
            0);
  const fs::path multi = tmp.path() / "multi";
  const fs::path main_src = multi / "src/main.asm";
  const std::string text = zt::read_file(main_src);
  LspClient c;
  c.initialize();
  open(c, main_src, text);
  Json diags = c.wait_notification("textDocument/publishDiagnostics");
  EXPECT_EQ(diags["params"]["uri"], file_uri(main_src));
  // Warnings are allowed here without fixing their number or text; an error would mean that a
  // source of the project was not found or not combined.
  for (const Json& d : diags["params"]["diagnostics"]) EXPECT_EQ(d["severity"], 2) << d;
  // A label of another source of the project.
  Json def = c.request("textDocument/definition",
                       at(main_src, find_position(text, "JSR game_init", 0, 5)));
  // The definition lies in a file that the client never opened. The range is nine columns wide,
  // game_init without its colon.
  EXPECT_EQ(def["result"], location_of(multi / "src/game.asm", "game_init:", 0, 0, 9));
  // Checked after the definition request, by which time the server has had to combine the sources
  // to find the label.
  EXPECT_FALSE(fs::exists(multi / "build/__zavo_combined.asm"));
  // A source gone: the build's own message, on the project file's line naming it.
  fs::rename(multi / "src/game.asm", multi / "src/game.bak");
  // The text is unchanged; the new version only makes the server assemble again and notice the
  // renamed file. publication_for is used because a message for main.asm may come before the one
  // for the project file.
  change(c, main_src, text, 2);
  Json gone = publication_for(c, multi / "zavo_project.toml");
  const std::string toml = zt::read_file(multi / "zavo_project.toml");
  // No source line can carry this error, so it is placed on the line of zavo_project.toml that
  // begins the list of sources. The message contains the full path, as the build prints it.
  EXPECT_EQ(gone, published(multi / "zavo_project.toml",
                            Json::array({diagnostic(toml, find_position(toml, "sources =", 0, 0).line,
                                                    1, "source file not found: " +
                                                           (multi / "src/game.asm").string())})));

  ASSERT_EQ(zt::run_zavo({"new", "song", "--target", "nes-nrom", "--template", "mml_sound"},
                         tmp.path())
                .status,
            0);
  const fs::path song_main = tmp.path() / "song/main.asm";
  const fs::path song_inc = tmp.path() / "song/assets/mml/test_song.inc";
  // Confirms that the template does not ship this file; otherwise the check at the end of the test
  // would prove nothing.
  ASSERT_FALSE(fs::exists(song_inc));
  const std::string song_text = zt::read_file(song_main);
  open(c, song_main, song_text);
  Json song = publication_for(c, song_main);
  // The assertion stops the test before a null result is indexed. Messages for the multi project
  // may still arrive here and are skipped.
  ASSERT_TRUE(song.is_object());
  for (const Json& d : song["params"]["diagnostics"]) EXPECT_EQ(d["severity"], 2) << d;
  Json hover = c.request("textDocument/hover",
                         at(song_main, find_position(song_text, "APU_MUSIC_START test_song", 0, 18)));
  // Offset 18 lies inside test_song, as APU_MUSIC_START and the blank take up columns 0 to 15. The
  // address depends on the size of the code in front of the song, so only the start of the text is
  // fixed.
  std::string value = hover["result"]["contents"]["value"];
  EXPECT_TRUE(value.starts_with("**test_song** (label)\n\nvalue: `$")) << value;
  EXPECT_NE(value.find("defined in assets/mml/test_song.inc:"), std::string::npos) << value;
  // The hover names test_song.inc as the place of the definition, yet the file must still be
  // missing: its text was compiled in memory.
  EXPECT_FALSE(fs::exists(song_inc));
}

// The tiles `build` would convert from the project's images are made in
// memory: a missing or older .chr is neither needed nor written, and an image
// that does not convert is reported on the project file's line naming it.
TEST_F(LspE2E, ImagesBecomeTilesAsTheBuildConvertsThem) {
  zt::TempDir dir;
  const std::string toml = "[assets]\nchr_png = [\"art/tile.png\"]\n";
  // The label after the tiles makes their size visible. Sixteen bytes from $8000 put `after` at
  // $8010, while the 32-byte file written later would put it at $8020.
  const std::string main_src =
      "  .org $8000\ntiles: .incbin \"art/tile.chr\"\nafter: JMP tiles\n  JMP after\n";
  dir.write("game/zavo_project.toml", toml);
  dir.write("game/main.asm", main_src);
  std::vector<std::uint8_t> px(64, 1);  // one 8x8 tile: 16 bytes
  std::vector<std::uint8_t> png = zt::png_indexed(8, 8, px, {{0, 0, 0}, {255, 255, 255}});
  dir.write("game/art/tile.png", std::string(png.begin(), png.end()));
  const fs::path game = dir / "game", chr = game / "art/tile.chr";
  const TextPosition after = find_position(main_src, "after:", 0, 0);

  LspClient c;
  c.initialize();
  open(c, game / "main.asm", main_src);
  EXPECT_EQ(c.wait_notification("textDocument/publishDiagnostics"),
            published(game / "main.asm", Json::array()));
  // An older .chr of another length on disk: the image wins, as in a build.
  zt::write_file(chr, std::string(32, '\0'));
  // The time is set from the image's own, an hour back, so the order does not depend on how finely
  // the file system records times.
  fs::last_write_time(chr, fs::last_write_time(game / "art/tile.png") - std::chrono::hours(1));
  // Version 2 is assembled with the outdated .chr in place and version 3 with none at all; the
  // hover has to give the same address for both.
  for (int version : {2, 3}) {
    if (version == 3) fs::remove(chr);
    change(c, game / "main.asm", main_src, version);
    // Taking the publication of each round keeps it from being found later by publication_for,
    // which looks at no more than three.
    c.wait_notification("textDocument/publishDiagnostics");
    Json hover = c.request("textDocument/hover", at(game / "main.asm", after));
    std::string value = hover["result"]["contents"]["value"];
    EXPECT_TRUE(value.starts_with("**after** (label)\n\nvalue: `$8010 (32784)`")) << value;
  }
  // The last round removed the file, so its absence shows that the server did not write the
  // converted tiles.
  EXPECT_FALSE(fs::exists(chr));

  dir.write("game/art/tile.png", "not png!");
  change(c, game / "main.asm", main_src, 4);
  Json failure = publication_for(c, game / "zavo_project.toml");
  EXPECT_EQ(failure,
            published(game / "zavo_project.toml",
                      Json::array({diagnostic(toml, 1, 1,
                                              (game / "art/tile.png").string() +
                                                  ": not a PNG file")})));
}

// Checks one hover of each kind on the template: label, constant, local label, SDK constant,
// instruction, directive and macro. The addresses are written out, so a change to the template or
// to SDK code placed before these labels means new numbers here.
TEST_F(LspE2E, HoverShowsValuesModesDirectivesAndSdkDocs) {
  LspClient c;
  c.initialize();
  open(c, main_asm, main_text);
  const fs::path nes_inc = fs::path(SDK_DIR) / "nes.inc";
  // The hover text gives lines from one, while find_position counts from zero. Looking the lines
  // up leaves only the addresses to be kept by hand when the template moves.
  const int ppustatus_line = find_position(zt::read_file(nes_inc), "DEFINE PPUSTATUS").line + 1;
  const int main_loop_line = find_position(main_text, "main_loop:").line + 1;
  const int done_line = find_position(main_text, ".done:").line + 1;
  const int colour_line = find_position(main_text, "colour_index =").line + 1;
  // A case with an empty value is checked by its beginning alone, which suits long documentation
  // whose full text is not repeated here.
  struct Case {
    std::string needle;
    int nth, offset;
    std::string value;  // empty: starts_with below
    std::string starts_with = {};
  };
  // The offsets place the cursor inside the word: 5 in "JMP main_loop" is its second letter. A
  // local label is shown under its full name, so .done below NMI appears as NMI__done, though the
  // source has only the short form.
  const std::vector<Case> cases = {
      {"JMP main_loop", 0, 5,
       "**main_loop** (label)\n\nvalue: `$806D (32877)`\n\ndefined in main.asm:" +
           std::to_string(main_loop_line) + "\n\nsegment: PRG"},
      {"INC colour_index", 0, 6,
       "**colour_index** (constant)\n\nvalue: `$0002 (2)`\n\ndefined in main.asm:" +
           std::to_string(colour_line)},
      {"BNE .done", 0, 6,
       "**NMI__done** (local label)\n\nvalue: `$80B3 (32947)`\n\ndefined in main.asm:" +
           std::to_string(done_line) + "\n\nsegment: PRG"},
      {"LDA PPUSTATUS", 0, 6,
       "**PPUSTATUS** (constant)\n\nvalue: `$2002 (8194)`\n\ndefined in " + nes_inc.string() + ":" +
           std::to_string(ppustatus_line)},
      {"AND #STEP_MASK", 0, 1,
       "**AND** (6502 instruction)\n\n```\n"
       "imm  AND #$nn        $29  2 bytes\n"
       "zpg  AND $nn         $25  2 bytes\n"
       "zpx  AND $nn,X       $35  2 bytes\n"
       "abs  AND $nnnn       $2D  3 bytes\n"
       "abx  AND $nnnn,X     $3D  3 bytes\n"
       "aby  AND $nnnn,Y     $39  3 bytes\n"
       "izx  AND ($nn,X)     $21  2 bytes\n"
       "izy  AND ($nn),Y     $31  2 bytes\n```"},
      {".byte", 0, 2, "**.byte** (directive)\n\n.byte/.db/.dm values       Emit bytes or strings"},
      {"NES_INIT", 0, 3, "",
       "```\nMACRO NES_INIT\n```\n\nNES_INIT\n  The minimum reset sequence: IRQs and decimal mode "
       "off, stack at $01FF,\n"},
  };
  for (const Case& k : cases) {
    Json r = c.request("textDocument/hover", at(main_asm, find_position(main_text, k.needle, k.nth,
                                                                         k.offset)));
    std::string value = r["result"]["contents"]["value"];
    // Without this kind an editor would show the asterisks and backquotes as plain characters.
    EXPECT_EQ(r["result"]["contents"]["kind"], "markdown");
    if (!k.value.empty()) EXPECT_EQ(value, k.value) << k.needle;
    else EXPECT_TRUE(value.starts_with(k.starts_with)) << value;
  }
  // The macro's documentation ends with the module as sdk-info shows it.
  Json macro = c.request("textDocument/hover", at(main_asm, find_position(main_text, "NES_INIT")));
  // The expected text is taken from the command's own output, so a change to the module's
  // documentation needs no change here. Everything before the line of direct dependencies is used.
  zt::RunResult info = zt::run_zavo({"sdk-info", "nes/ppu.inc"});
  std::string module_lines = info.out.substr(0, info.out.find("\n  direct deps"));
  std::string value = macro["result"]["contents"]["value"];
  EXPECT_NE(value.find("```\n" + module_lines + "\n```\n\ndefined in " + SDK_DIR + "/ppu.inc:"),
            std::string::npos)
      << value;
  // A number or a blank names nothing.
  EXPECT_EQ(c.request("textDocument/hover",
                      at(main_asm, find_position(main_text, "AND #3", 0, 5)))["result"],
            nullptr);
}

// Each case pairs a use in main.asm with the place it should lead to. The targets are looked up in
// the files, so the test stands when lines are added to the template or the SDK.
TEST_F(LspE2E, DefinitionReachesLabelsConstantsMacrosAndFiles) {
  LspClient c;
  c.initialize();
  open(c, main_asm, main_text);
  const fs::path ppu_inc = fs::path(SDK_DIR) / "ppu.inc";
  const fs::path nes_inc = fs::path(SDK_DIR) / "nes.inc";
  struct Case {
    std::string needle;
    int offset;
    Json expected;
  };
  // The offsets in location_of step over the keyword, as the answer covers the name alone: 7 for
  // "DEFINE " and 6 for "MACRO ". A file name has no such word and leads to an empty range at the
  // file's start.
  const std::vector<Case> cases = {
      {"JMP main_loop", 6, location_of(main_asm, "main_loop:", 0, 0, 9)},
      {"BNE .done", 5, location_of(main_asm, ".done:", 0, 0, 5)},
      {"AND #STEP_MASK", 6, location_of(main_asm, "DEFINE STEP_MASK", 0, 7, 9)},
      {"INC colour_index", 4, location_of(main_asm, "colour_index =", 0, 0, 12)},
      {"    NES_INIT", 5, location_of(ppu_inc, "MACRO NES_INIT", 0, 6, 8)},
      {"LDA PPUSTATUS", 4, location_of(nes_inc, "DEFINE PPUSTATUS", 0, 7, 9)},
      {"\"nes/nes.inc\"", 3, location(nes_inc, 0, 0, 0)},
  };
  for (const Case& k : cases) {
    Json r = c.request("textDocument/definition",
                       at(main_asm, find_position(main_text, k.needle, 0, k.offset)));
    EXPECT_EQ(r["result"], k.expected) << k.needle;
  }
  // The position is inside a comment, where a word is not a use of anything, so the answer is null
  // and not an error.
  EXPECT_EQ(c.request("textDocument/definition",
                      at(main_asm, find_position(main_text, "; which", 0, 3)))["result"],
            nullptr);
}

// The directory has no project file, and the names are resolved from the folder of the open
// document. Source includes and binary includes are both covered, the latter in its two spellings.
TEST_F(LspE2E, IncludeAndBinaryFileNamesLeadToTheFiles) {
  zt::TempDir dir;
  const std::string main_src =
      "start:\n  .include \"parts/lib.inc\"\n  JMP start\ntiles: .incbin \"gfx/tiles.chr\"\n"
      "more: INCBIN \"nes/missing.chr\"\n";
  dir.write("main.asm", main_src);
  dir.write("parts/lib.inc", "helper: RTS\n");
  // The length is given because the data starts with a NUL byte, at which a plain string literal
  // would end.
  dir.write("gfx/tiles.chr", std::string("\x00\x01\x02\x03", 4));
  LspClient c;
  c.initialize();
  open(c, dir / "main.asm", main_src);
  struct Case {
    std::string needle;
    Json expected;
  };
  // The last name matches no file, and the answer is null instead of a location that an editor
  // could not open.
  for (const Case& k : std::vector<Case>{
           {"\"parts/lib.inc\"", location(dir / "parts/lib.inc", 0, 0, 0)},
           {"\"gfx/tiles.chr\"", location(dir / "gfx/tiles.chr", 0, 0, 0)},
           {"\"nes/missing.chr\"", nullptr},
       }) {
    // Offset 3 counts the opening quote, so the position is on the third character of the name.
    Json r = c.request("textDocument/definition",
                       at(dir / "main.asm", find_position(main_src, k.needle, 0, 3)));
    EXPECT_EQ(r["result"], k.expected) << k.needle;
  }
}

// References, rename and symbol lists are tested together because they rest on the same ranges:
// the locations expected for the references serve again as the edits of the rename. The client
// never applies an edit, so main_text stays valid for every position in the test.
TEST_F(LspE2E, ReferencesSymbolsAndRename) {
  LspClient c;
  c.initialize();
  open(c, main_asm, main_text);
  // Code only: the mention in a comment does not count.
  Json refs = c.request("textDocument/references",
                        {{"textDocument", text_document(main_asm)},
                         {"position", find_position(main_text, "LDA colour_index", 0, 5).json()},
                         {"context", {{"includeDeclaration", true}}}});
  // Filled in the order of the file, declaration first, since comparing Json arrays is sensitive
  // to order.
  Json expected = Json::array();
  for (const char* needle : {"colour_index =", "INC colour_index", "LDA colour_index"}) {
    // The distance from the start of the needle to the name: 0 for "colour_index =" and 4 for "INC
    // colour_index". The longer needle picks the wanted line, and the skip narrows the range to
    // the name.
    int skip = std::string(needle).find("colour_index");
    expected.push_back(location_of(main_asm, needle, 0, skip, 12));
  }
  EXPECT_EQ(refs["result"], expected);
  Json no_decl = c.request("textDocument/references",
                           {{"textDocument", text_document(main_asm)},
                            {"position", find_position(main_text, "LDA colour_index", 0, 5).json()},
                            {"context", {{"includeDeclaration", false}}}});
  // Without the declaration the first location goes and the two uses remain in the same order.
  EXPECT_EQ(no_decl["result"], Json(Json::array({expected[1], expected[2]})));

  Json renamed = c.request("textDocument/rename",
                           {{"textDocument", text_document(main_asm)},
                            {"position", find_position(main_text, "INC colour_index", 0, 4).json()},
                            {"newName", "colour_slot"}});
  Json edits = Json::array();
  // Every reference, the declaration included, becomes one edit; leaving one out would leave the
  // renamed program with an undefined symbol.
  for (const Json& loc : expected) edits.push_back({{"range", loc["range"]}, {"newText", "colour_slot"}});
  EXPECT_EQ(renamed["result"], Json({{"changes", {{file_uri(main_asm), edits}}}}));
  // For a local label the new name is given with its dot, and the five columns replaced include
  // the dot, so the edit must not add another.
  Json local = c.request("textDocument/rename",
                         {{"textDocument", text_document(main_asm)},
                          {"position", find_position(main_text, "BNE .done", 0, 5).json()},
                          {"newName", ".finish"}});
  Json local_edits = Json::array();
  // The branch stands before the label in the file, so its edit comes first.
  for (const char* needle : {"BNE .done", ".done:"}) {
    int skip = std::string(needle).find(".done");
    local_edits.push_back(
        {{"range", location_of(main_asm, needle, 0, skip, 5)["range"]}, {"newText", ".finish"}});
  }
  EXPECT_EQ(local["result"], Json({{"changes", {{file_uri(main_asm), local_edits}}}}));
  struct Refusal {
    std::string needle;
    int offset;
    std::string new_name, message;
  };
  // Four reasons to refuse: the symbol belongs to the SDK, the new name is taken, it is an
  // instruction even in lower case, or it begins with a digit.
  for (const Refusal& k : std::vector<Refusal>{
           {"LDA PPUSTATUS", 5, "PPU_STATUS", "PPUSTATUS is defined in the installation's SDK"},
           {"JMP main_loop", 5, "RESET", "RESET is already defined"},
           {"JMP main_loop", 5, "lda", "not a valid name: lda"},
           {"JMP main_loop", 5, "9lives", "not a valid name: 9lives"},
       }) {
    Json r = c.request("textDocument/rename",
                       {{"textDocument", text_document(main_asm)},
                        {"position", find_position(main_text, k.needle, 0, k.offset).json()},
                        {"newName", k.new_name}});
    // -32803 is the protocol's code for a request that was valid but could not be carried out, so
    // an editor can show the message to the user.
    EXPECT_EQ(r["error"], Json({{"code", -32803}, {"message", k.message}})) << k.new_name;
  }
  // A null answer tells the editor that nothing here can be renamed; an instruction is not a
  // symbol.
  EXPECT_EQ(c.request("textDocument/prepareRename",
                      at(main_asm, find_position(main_text, "AND #STEP_MASK", 0, 1)))["result"],
            nullptr);
  // Offset 5 is within the name, but the range starts at column 4: the answer covers the whole
  // word, not the part after the cursor.
  EXPECT_EQ(c.request("textDocument/prepareRename",
                      at(main_asm, find_position(main_text, "JMP main_loop", 0, 5)))["result"],
            Json({{"placeholder", "main_loop"},
                  {"range", location_of(main_asm, "JMP main_loop", 0, 4, 9)["range"]}}));

  // Document symbols: labels with their local labels inside, constants.
  Json symbols = c.request("textDocument/documentSymbol", {{"textDocument", text_document(main_asm)}});
  std::vector<std::string> shown;
  for (const Json& s : symbols["result"]) {
    // Folds each symbol into a short text of name, kind and children, so a failed comparison is
    // easy to read. Kind 14 is a constant and 12 a function in the protocol, and labels are
    // reported as the latter.
    std::string entry = s["name"].get<std::string>() + "/" + std::to_string(s["kind"].get<int>());
    // A symbol without local labels may lack the children field altogether; the default makes the
    // loop empty then.
    for (const Json& child : s.value("children", Json::array()))
      entry += " [" + child["name"].get<std::string>() + "]";
    shown.push_back(entry);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"colour_index/14", "STEP_MASK/14", "RESET/12",
                                             "main_loop/12", "NMI/12 [.done]", "IRQ/12",
                                             "backdrops/12"}));
  // Part of a name is enough to find the symbol, and the exact comparison shows that nothing else
  // in the SDK or the project is returned with it.
  Json ws = c.request("workspace/symbol", {{"query", "main_lo"}});
  EXPECT_EQ(ws["result"], Json::array({{{"name", "main_loop"},
                                        {"kind", 12},
                                        {"location", location_of(main_asm, "main_loop:", 0, 0, 9)}}}));
}

// Asks at three kinds of place: where an operation stands, in an operand and inside a file name.
// Each check looks for entries that fit and also for one that must be left out.
TEST_F(LspE2E, CompletionOffersWhatFitsThePlace) {
  LspClient c;
  c.initialize();
  // Adds a line with an unfinished file name, as it looks while being typed. The values of labels
  // are still expected further down, so this line must not cost the server its knowledge of the
  // program.
  std::string text = main_text + "    .include \"nes/\n";
  open(c, main_asm, text);
  // Indexing by label makes the checks independent of the order of the items. Reading a missing
  // label with [] gives null, which fails the comparison; absence itself is tested with count.
  auto labels = [&](TextPosition p) {
    Json r = c.request("textDocument/completion", at(main_asm, p));
    std::map<std::string, Json> by_label;
    for (const Json& item : r["result"]["items"]) by_label[item["label"]] = item;
    return by_label;
  };
  // The cursor is after the letters NE, and LDA is expected all the same: the server does not
  // narrow the list by what has been typed.
  auto ops = labels(find_position(text, "    NES_INIT", 0, 6));
  EXPECT_EQ(ops["LDA"], Json({{"label", "LDA"}, {"kind", 14}, {"detail", "6502 instruction"}}));
  EXPECT_EQ(ops[".byte"], Json({{"label", ".byte"}, {"kind", 14}, {"detail", "directive"}}));
  // Directives are offered with and without the dot, as two separate entries.
  EXPECT_EQ(ops["byte"], Json({{"label", "byte"}, {"kind", 14}, {"detail", "directive"}}));
  EXPECT_EQ(ops["MOV16"], Json({{"label", "MOV16"}, {"kind", 14}, {"detail", "pseudo-instruction"}}));
  EXPECT_EQ(ops["PPU_SET_ADDR"]["detail"], "MACRO PPU_SET_ADDR addr");
  EXPECT_EQ(ops["PPU_SET_ADDR"]["kind"], 3);
  // The documentation must begin with the macro's own usage line; the text after it is left open.
  EXPECT_TRUE(ops["PPU_SET_ADDR"]["documentation"]["value"].get<std::string>().starts_with(
      "PPU_SET_ADDR addr\n"));
  EXPECT_EQ(ops.count("main_loop"), 0u);

  auto operands = labels(find_position(text, "JMP main_loop", 0, 6));
  // In an operand the detail shows the value in the form the hover uses, so this address has to be
  // changed along with the one in the hover test.
  EXPECT_EQ(operands["main_loop"], Json({{"label", "main_loop"}, {"kind", 6}, {"detail", "$806D (32877)"}}));
  EXPECT_EQ(operands["colour_index"], Json({{"label", "colour_index"}, {"kind", 21}, {"detail", "$0002 (2)"}}));
  EXPECT_EQ(operands["PPUSTATUS"]["kind"], 21);
  EXPECT_EQ(operands.count("LDA"), 0u);

  // Offset 14 is the column just after the slash: eight characters of .include, a blank, the quote
  // and "nes/".
  auto files = labels(find_position(text, ".include \"nes/", 0, 14));
  EXPECT_EQ(files["nes/nes.inc"], Json({{"label", "nes/nes.inc"}, {"kind", 17}, {"detail", "source file"}}));
  EXPECT_EQ(files.count("ppu.inc"), 1u);  // from sdk/nes on the include path
  EXPECT_EQ(files.count("main_loop"), 0u);
}

// Replaces a small document ten thousand times in one server and compares its memory early and
// late. A server that kept something of each edit would show it as growth between the two
// readings.
TEST_F(LspE2E, MemoryStaysBoundedOverTenThousandEdits) {
  zt::TempDir dir;
  const fs::path doc = dir / "edit.asm";
  // The number is reduced to fit a byte, but the label keeps it whole: 300 gives LDA #44 and
  // value_300. Every edit therefore brings a name not seen before, which a table that is never
  // emptied would collect.
  auto text_of = [](int n) {
    return "start:\n  LDA #" + std::to_string(n % 256) + "\n  STA $0200\nvalue_" +
           std::to_string(n) + ": .byte " + std::to_string(n % 256) + "\n  JMP start\n";
  };
  dir.write("edit.asm", text_of(0));
  LspClient c;
  c.initialize();
  open(c, doc, text_of(0));
  // The first reading is taken after a thousand edits, so memory that the server needs once, at
  // the start, does not count as growth.
  long after_warmup = 0;
  for (int n = 1; n <= 10000; ++n) {
    // open sent version 1, so edit n carries version n + 1.
    change(c, doc, text_of(n), n + 1);
    // Each answer comes from a program assembled after the edit.
    Json r = c.request("textDocument/hover", at(doc, {4, 3}));
    // Stops at the first failure, since the loop would otherwise report the same trouble thousands
    // of times.
    ASSERT_TRUE(r.contains("result")) << n;
    if (n == 1000) after_warmup = c.resident_kb();
  }
  long at_end = c.resident_kb();
  // Recorded as properties, the two readings appear in the test report even when the test passes,
  // so slow growth can be followed.
  RecordProperty("resident_kb_after_1000_edits", std::to_string(after_warmup));
  RecordProperty("resident_kb_after_10000_edits", std::to_string(at_end));
  // resident_kb gives -1 when it finds no figure, and an unset reading is 0; either fails here.
  EXPECT_GT(after_warmup, 0);
  // The readings are in kilobytes, so the limit is 8192 kB, or 8 MB over nine thousand edits.
  EXPECT_LT(at_end - after_warmup, 8 * 1024) << after_warmup << " kB then " << at_end << " kB";
  c.request("shutdown", nullptr);
  c.notify("exit", nullptr);
  EXPECT_EQ(c.finish(), 0);
}

// The label is on the first line and its only use on the last, with comment lines between them, so
// the answers depend on the whole text having been received and read.
TEST_F(LspE2E, AFiftyMegabyteDocumentIsServed) {
  zt::TempDir dir;
  const fs::path doc = dir / "big.asm";
  // Two characters, 77 more and the newline make 80 bytes, so it takes 655360 of these lines to
  // pass 50 MB.
  std::string line = "; " + std::string(77, 'x') + "\n";
  std::string text = "start: NOP\n";
  while (text.size() < (50u << 20)) text += line;
  text += "  JMP start\n";
  LspClient c;
  c.initialize();
  open(c, doc, text);
  Json diags = c.wait_notification("textDocument/publishDiagnostics");
  EXPECT_EQ(diags["params"]["uri"], file_uri(doc));
  // The text ends with a newline, so the number of newlines less one is the zero-based number of
  // the JMP line. Column 7 there is the second letter of start.
  int last = static_cast<int>(std::count(text.begin(), text.end(), '\n')) - 1;
  Json def = c.request("textDocument/definition", at(doc, {last, 7}));
  EXPECT_EQ(def["result"], location(doc, 0, 0, 5));
  // A line past the end of a large document is answered with null, like one past the end of a
  // small one.
  EXPECT_EQ(c.request("textDocument/hover", at(doc, {last + 5, 0}))["result"], nullptr);
  c.request("shutdown", nullptr);
  c.notify("exit", nullptr);
  EXPECT_EQ(c.finish(), 0);
}

}  // namespace
