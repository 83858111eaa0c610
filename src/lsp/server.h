#pragma once
// The language server: one JSON-RPC message in, any number of messages out
// through `send`. Single-threaded: the stdio loop (lsp_main.cpp) asks when
// the next diagnostics are due and calls publish_due_diagnostics then, so
// that a burst of edits costs one assembly.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/analysis.h"
#include "lsp/message_reader.h"
#include "lsp/protocol.h"
#include "lsp/source_scan.h"

class Server {
 public:
  using Clock = std::chrono::steady_clock;
  using Send = std::function<void(const Json&)>;
  // Quiet time after an edit before the program is assembled again.
  static constexpr std::chrono::milliseconds DEBOUNCE{40};

  // Without `assemble` the programs are never run, only read as text: the
  // dispatcher's fuzz target works so (the engine has targets of its own).
  explicit Server(Send send, bool assemble = true);

  void handle_frame(const Frame& frame);
  void handle_message(std::string_view body);

  bool exit_requested() const { return exit_requested_; }
  int exit_status() const { return shutdown_ ? 0 : 1; }

  // How long until diagnostics are due; nothing when none are pending.
  std::optional<Clock::duration> diagnostics_due_in() const;
  void publish_due_diagnostics();

  // Open documents and programs known (for the memory test).
  size_t open_documents() const { return documents_.size(); }
  size_t programs() const { return programs_.size(); }

 private:
  struct FileText {
    std::string text;
    std::vector<std::string_view> lines;  // views text
  };
  struct Document {
    std::string uri;
    std::shared_ptr<const FileText> file;
    long long version = 0;
  };
  struct Program {
    ProgramSetup setup;
    ProgramAnalysis analysis;
    bool analysed = false;
    bool dirty = true;
    Clock::time_point due{};
    std::set<std::string> published;  // paths that hold diagnostics now
  };
  // A request's document position, resolved.
  struct Place {
    std::string path;
    std::shared_ptr<const FileText> file;
    int line = 0;
    size_t col = 0;  // bytes
  };

  void reply(const Json& id, Json result);
  void reply_error(const Json& id, int code, const std::string& message);
  void notify(const std::string& method, Json params);
  void dispatch(const std::string& method, const Json& id, const Json& params, bool request);

  // Lifecycle and document sync.
  Json initialize(const Json& params);
  void did_open(const Json& params);
  void did_change(const Json& params);
  void did_close(const Json& params);
  void did_save(const Json& params);

  // Features.
  Json hover(const Json& params);
  Json definition(const Json& params);
  Json references(const Json& params);
  Json document_symbols(const Json& params);
  Json workspace_symbols(const Json& params);
  Json completion(const Json& params);
  Json prepare_rename(const Json& params);
  Json rename(const Json& params);

  // Documents, files and programs.
  std::string path_of_uri(const std::string& uri) const;
  std::string uri_of_path(const std::string& path) const;
  std::shared_ptr<const FileText> file_text(const std::string& path);
  std::optional<Place> place_of(const Json& params);
  Program& program_for(const std::string& path);
  void mark_changed(const std::string& path, Clock::time_point due);
  void analyse(Program& program);
  void publish(Program& program);
  std::vector<std::string> source_files(const Program& program);

  // Positions.
  Json range_json(const std::string& path, int line, size_t start, size_t end);
  Json location_json(const std::string& path, int line, size_t start, size_t end);
  std::optional<Json> definition_of(const Place& at, Program& program);

  // What the features know about a name.
  struct NameFacts {
    std::string name;  // resolved
    const SourceSymbol* symbol = nullptr;  // its definition in the source text
    std::string symbol_path;
    int site_line = -1;  // 0-based, where the run says it was defined
    std::optional<long long> value;  // from the last program that assembled
    bool constant = false;
    std::string segment;
  };
  const std::vector<SourceSymbol>& symbols_of(const std::string& path);
  const std::vector<NameUse>& names_of(const std::string& path);
  Program& current_program(const std::string& path);
  NameFacts facts_of(const std::string& name, Program& program);
  // A macro's definition among the program's files.
  const SourceSymbol* find_macro(const std::string& upper, Program& program, std::string& path);
  std::optional<std::string> resolve_file(const QuotedFile& q, const std::string& from,
                                          const Program& program);
  Send send_;
  bool assemble_ = true;
  bool initialized_ = false;
  bool shutdown_ = false;
  bool exit_requested_ = false;
  PositionEncoding encoding_ = PositionEncoding::utf16;
  std::map<std::string, Document> documents_;  // by canonical path
  std::map<std::string, Program> programs_;    // by root source
  // Texts of files that are not open, with the write time they were read at.
  struct CachedFile {
    std::shared_ptr<const FileText> text;
    long long stamp = 0;
  };
  std::map<std::string, CachedFile> files_;
  // Scans of file texts, kept while the text is the same.
  struct Scanned {
    std::shared_ptr<const FileText> text;
    std::vector<SourceSymbol> symbols;
    bool have_names = false;
    std::vector<NameUse> names;
  };
  std::map<std::string, Scanned> scans_;
};
