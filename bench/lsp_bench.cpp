// Language server latency on a large document (a command, not a test):
// starts zavo6502-lsp, opens a generated program of N lines and measures
// hover and definition round trips, and the time from an edit to its
// diagnostics (the debounce included).
//   build/bench/zavo_lsp_bench [--lines N] [--rounds R]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lsp_client.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

namespace {

// Five lines a block; every block calls another one.
std::string program(int lines, int edit) {
  // The remainder keeps STEP between 0 and 199, so it fits the byte operand of LDA #STEP; edit 201
  // gives STEP = 1. Nothing else in the text depends on the edit number.
  std::string text = "    .include \"nes/nes.inc\"\nSTEP = " + std::to_string(edit % 200) + "\n";
  // The two header lines come off first and a partial block is dropped: 5000 lines give 999
  // blocks, 4997 lines in all.
  int blocks = (lines - 2) / 5;
  for (int i = 0; i < blocks; ++i) {
    // The remainder keeps each call on a block that exists: with 999 blocks, block 0 calls block_3
    // and block 998 wraps round to block_995.
    text += "block_" + std::to_string(i) + ":\n    LDA #STEP\n    STA PPUDATA\n    JSR block_" +
            std::to_string((i * 7 + 3) % blocks) + "\n    BNE block_" + std::to_string(i) + "\n";
  }
  return text;
}

void report(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  // Picks a sample by rank without interpolating: of 200 sorted times, 0.5 takes index 100 and 0.9
  // takes index 180. The cap keeps the index on the last sample when q nears 1.
  auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))]; };
  std::printf("%-34s median %7.2f ms   p90 %7.2f ms   max %7.2f ms   (%zu runs)\n", what, at(0.5),
              at(0.9), ms.back(), ms.size());
}

double since(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

}  // namespace

int main(int argc, char** argv) {
  int lines = 5000, rounds = 200;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--lines") lines = std::atoi(argv[i + 1]);
    else if (a == "--rounds") rounds = std::atoi(argv[i + 1]);
  }
  fs::path dir = fs::temp_directory_path() / ("zavo-lsp-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::path doc = dir / "big.asm";
  std::string text = program(lines, 0);
  std::ofstream(doc) << text;
  Json id = {{"uri", file_uri(doc)}};

  LspClient c;
  c.initialize();
  auto t = Clock::now();
  c.notify("textDocument/didOpen",
           {{"textDocument", {{"uri", file_uri(doc)}, {"languageId", "zavo6502"}, {"version", 1}, {"text", text}}}});
  Json first = c.wait_notification("textDocument/publishDiagnostics");
  std::printf("%d lines; diagnostics after open: %.2f ms (%zu diagnostics)\n", lines, since(t),
              first["params"]["diagnostics"].size());

  // One position serves every request below; the edits leave it on the same text because they
  // change only the number on the STEP line and add a newline at the end.
  TextPosition use = find_position(text, "JSR block_", 900, 6);
  std::vector<double> hover, definition, edit, hover_after_edit;
  for (int i = 0; i < rounds; ++i) {
    t = Clock::now();
    c.request("textDocument/hover", {{"textDocument", id}, {"position", use.json()}});
    hover.push_back(since(t));
    t = Clock::now();
    c.request("textDocument/definition", {{"textDocument", id}, {"position", use.json()}});
    definition.push_back(since(t));
  }
  // Starts at 1 because the opened text was edit 0, so the first change really differs.
  for (int i = 1; i <= rounds / 4; ++i) {
    std::string next = program(lines, i);
    std::ofstream(doc) << next;  // also on disk, for servers that read it there
    t = Clock::now();
    c.notify("textDocument/didChange", {{"textDocument", {{"uri", file_uri(doc)}, {"version", i + 1}}},
                                        {"contentChanges", Json::array({{{"text", next}}})}});
    c.wait_notification("textDocument/publishDiagnostics");
    edit.push_back(since(t));
    // A second change leaves the server with a fresh edit when the hover arrives; the added
    // newline makes the text differ from the one just diagnosed.
    c.notify("textDocument/didChange", {{"textDocument", {{"uri", file_uri(doc)}, {"version", i + 1}}},
                                        {"contentChanges", Json::array({{{"text", next + "\n"}}})}});
    t = Clock::now();
    c.request("textDocument/hover", {{"textDocument", id}, {"position", use.json()}});
    hover_after_edit.push_back(since(t));
    // Takes this change's diagnostics off the stream, or the next round's timed wait could end on
    // them.
    c.wait_notification("textDocument/publishDiagnostics");
  }
  report("hover", hover);
  report("definition", definition);
  report("edit to diagnostics (40 ms debounce)", edit);
  report("hover right after an edit", hover_after_edit);
  // The protocol wants the shutdown request before the exit notification.
  c.request("shutdown", nullptr);
  c.notify("exit", nullptr);
  int status = c.finish();
  fs::remove_all(dir);
  return status;
}
