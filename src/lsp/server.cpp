/*
 * Answers the client's JSON-RPC messages and keeps one Program per root, analysed from the open
 * documents and the files on disk. A frame passes through handle_message, which checks its shape,
 * and dispatch, which checks the session state and picks the handler. Document notifications do
 * not assemble: they mark programs dirty with a due time, and the main loop asks
 * diagnostics_due_in how long to wait before calling publish_due_diagnostics. Documents are keyed
 * by canonical path, and an open document's text takes precedence over the file on disk.
 */
#include "lsp/server.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/version.h"

namespace fs = std::filesystem;

namespace {

// Files larger than this are not read for the editor features.
constexpr long long MAX_FILE_BYTES = 64ll << 20;

// A NUL byte in the first 4096 bytes is the whole test; one further on goes unnoticed.
bool looks_binary(std::string_view text) {
  return text.substr(0, 4096).find('\0') != std::string_view::npos;
}

// Gives different spellings of a path one map key. The weak form also accepts a path whose last
// parts do not exist yet, such as an unsaved file; on an error the path is used as it came.
std::string canonical(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(path, ec);
  return ec ? path : p.string();
}


}  // namespace

// With assemble false, analyse takes an empty analysis instead of running the assembler.
Server::Server(Send send, bool assemble) : send_(std::move(send)), assemble_(assemble) {}

// ---- Messages ------------------------------------------------------------

void Server::reply(const Json& id, Json result) {
  send_(Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

void Server::reply_error(const Json& id, int code, const std::string& message) {
  send_(Json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

void Server::notify(const std::string& method, Json params) {
  send_(Json{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}

void Server::handle_frame(const Frame& frame) {
  if (!frame.ok()) {
    // No id can be read from a broken frame, so the error carries a null one.
    reply_error(nullptr, PARSE_ERROR, "bad message framing: " + frame.error);
    return;
  }
  handle_message(frame.body);
}

void Server::handle_message(std::string_view body) {
  // The last argument turns exceptions off: bad JSON comes back as a discarded value, tested next.
  Json msg = Json::parse(body.begin(), body.end(), nullptr, false);
  if (msg.is_discarded()) {
    reply_error(nullptr, PARSE_ERROR, "the message is not valid JSON");
    return;
  }
  if (!msg.is_object()) {
    reply_error(nullptr, INVALID_REQUEST, "a message must be a JSON object");
    return;
  }
  // A message without an id is a notification and must not be answered, so the later error paths
  // test request first.
  const bool request = msg.contains("id");
  Json id = request ? msg["id"] : Json();
  // A null or fractional id is refused here, and the error goes out with a null id.
  if (request && !id.is_string() && !id.is_number_integer()) {
    reply_error(nullptr, INVALID_REQUEST, "a request id must be a number or a string");
    return;
  }
  auto method = msg.find("method");
  if (method == msg.end()) {
    // A response to a request of ours; the server sends none it waits for.
    return;
  }
  if (!method->is_string()) {
    if (request) reply_error(id, INVALID_REQUEST, "the method must be a string");
    return;
  }
  Json params = msg.value("params", Json::object());
  // Some clients write null for the params of a request that takes none.
  if (params.is_null()) params = Json::object();
  // An array is valid JSON-RPC and passes here. The request handlers need named fields, so
  // dispatch refuses an array for them.
  if (!params.is_object() && !params.is_array()) {
    if (request) reply_error(id, INVALID_REQUEST, "params must be an object or an array");
    return;
  }
  // Handlers read fields with at() and get(), which throw when a field is missing or of the wrong
  // type. That becomes INVALID_PARAMS for a request and silence for a notification, and the
  // session goes on either way.
  try {
    dispatch(method->get<std::string>(), id, params, request);
  } catch (const Json::exception& e) {
    if (request) reply_error(id, INVALID_PARAMS, std::string("invalid params: ") + e.what());
  } catch (const std::exception& e) {
    if (request) reply_error(id, INTERNAL_ERROR, e.what());
  }
}

void Server::dispatch(const std::string& method, const Json& id, const Json& params,
                      bool request) {
  // Tested before the state checks, so exit works before initialize and after shutdown alike.
  if (method == "exit") {
    exit_requested_ = true;
    return;
  }
  if (method == "initialize") {
    if (!request) return;
    if (initialized_) {
      reply_error(id, INVALID_REQUEST, "initialize was already received");
      return;
    }
    Json result = initialize(params);
    // Set only after initialize has returned: if it throws, the client may send initialize again.
    initialized_ = true;
    reply(id, std::move(result));
    return;
  }
  if (!initialized_) {
    if (request) reply_error(id, SERVER_NOT_INITIALIZED, "the server is not initialized yet");
    return;
  }
  if (shutdown_) {
    if (request) reply_error(id, INVALID_REQUEST, "the server is shutting down");
    return;
  }
  if (!request) {
    if (method == "textDocument/didOpen") did_open(params);
    else if (method == "textDocument/didChange") did_change(params);
    else if (method == "textDocument/didClose") did_close(params);
    else if (method == "textDocument/didSave") did_save(params);
    // Any other notification ($/cancelRequest, initialized, ...) needs nothing.
    return;
  }
  using Handler = Json (Server::*)(const Json&);
  // Built once, on the first request to get this far. Each handler takes the params and returns
  // the result, so adding a request of this kind means adding one row here and its capability in
  // initialize.
  static const std::map<std::string, Handler> REQUESTS = {
      {"textDocument/hover", &Server::hover},
      {"textDocument/definition", &Server::definition},
      {"textDocument/references", &Server::references},
      {"textDocument/documentSymbol", &Server::document_symbols},
      {"workspace/symbol", &Server::workspace_symbols},
      {"textDocument/completion", &Server::completion},
      {"textDocument/prepareRename", &Server::prepare_rename},
      {"textDocument/rename", &Server::rename},
  };
  // Later messages other than exit are turned away by the shutdown_ test above.
  if (method == "shutdown") {
    shutdown_ = true;
    reply(id, nullptr);
    return;
  }
  auto handler = REQUESTS.find(method);
  if (handler == REQUESTS.end()) {
    reply_error(id, METHOD_NOT_FOUND, "unknown method: " + method);
    return;
  }
  if (!params.is_object()) {
    reply_error(id, INVALID_PARAMS, "params must be an object");
    return;
  }
  Json result = (this->*handler->second)(params);
  // Handlers report a failure by returning an object with "__error" (the code) and "message". It
  // is turned into an error reply here, so an ordinary result must not use the key "__error".
  if (result.is_object() && result.contains("__error")) {
    reply_error(id, result["__error"].get<int>(), result["message"].get<std::string>());
    return;
  }
  reply(id, std::move(result));
}

Json Server::initialize(const Json& params) {
  const Json* encodings = nullptr;
  if (auto c = params.find("capabilities"); c != params.end() && c->is_object())
    if (auto g = c->find("general"); g != c->end() && g->is_object())
      if (auto e = g->find("positionEncodings"); e != g->end() && e->is_array()) encodings = &*e;
  // UTF-16 is the protocol's default and stands when the client offers nothing. UTF-8 is taken
  // wherever it appears in the client's list, since byte offsets then need no surrogate counting.
  // The choice is announced in the reply and governs every later column conversion.
  encoding_ = PositionEncoding::utf16;
  if (encodings)
    for (const Json& e : *encodings)
      if (e == "utf-8") encoding_ = PositionEncoding::utf8;
  return Json{
      {"capabilities",
       {{"positionEncoding", encoding_ == PositionEncoding::utf8 ? "utf-8" : "utf-16"},
        {"textDocumentSync", {{"openClose", true}, {"change", 1}, {"save", {{"includeText", false}}}}},
        {"hoverProvider", true},
        {"definitionProvider", true},
        {"referencesProvider", true},
        {"documentSymbolProvider", true},
        {"workspaceSymbolProvider", true},
        {"renameProvider", {{"prepareProvider", true}}},
        {"completionProvider", {{"triggerCharacters", {".", "\"", "/"}}}}}},
      {"serverInfo", {{"name", "zavo6502-lsp"}, {"version", std::string(VERSION)}}}};
}

// ---- Documents and programs ---------------------------------------------

std::string Server::path_of_uri(const std::string& uri) const {
  std::string path = uri_to_path(uri);
  if (path.empty()) return {};
  return canonical(path);
}

std::string Server::uri_of_path(const std::string& path) const {
  // An open document is named by the URI the client opened it with, which may be escaped
  // differently from what path_to_uri would write or lead through a symbolic link.
  auto doc = documents_.find(path);
  return doc != documents_.end() ? doc->second.uri : path_to_uri(path);
}

std::shared_ptr<const Server::FileText> Server::file_text(const std::string& path) {
  // Open documents come first, so unsaved edits are seen. Otherwise the disk copy is cached and
  // read again when its stamp changes; null means no regular file of acceptable size. Callers
  // share ownership, so a text they hold survives its replacement in the cache or the document.
  if (auto doc = documents_.find(path); doc != documents_.end()) return doc->second.file;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > MAX_FILE_BYTES) {
    files_.erase(path);
    return nullptr;
  }
  // Size is mixed in so that a file rewritten to another length within one timestamp tick still
  // gets a new stamp: 10 more bytes move it by 70.
  long long stamp = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000ll + st.st_mtim.tv_nsec +
                    st.st_size * 7;
  auto& cached = files_[path];
  if (cached.text && cached.stamp == stamp) return cached.text;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  auto file = std::make_shared<FileText>();
  file->text = s.str();
  // Split only once the text sits in its final object, because the lines are views into that
  // string. Changing or moving file->text afterwards would leave them dangling.
  file->lines = split_lines(file->text);
  cached = {file, stamp};
  return file;
}

// Two kinds of failure: missing or mistyped fields throw and end as INVALID_PARAMS, while a
// negative position, a URI that is no file, an unreadable file or a line past the end gives
// nothing. A character past the end of its line is clamped by byte_column.
std::optional<Server::Place> Server::place_of(const Json& params) {
  const std::string& uri = params.at("textDocument").at("uri").get_ref<const std::string&>();
  const Json& pos = params.at("position");
  long long line = pos.at("line").get<long long>();
  long long character = pos.at("character").get<long long>();
  if (line < 0 || character < 0) return std::nullopt;
  Place at;
  at.path = path_of_uri(uri);
  if (at.path.empty()) return std::nullopt;
  at.file = file_text(at.path);
  if (!at.file || static_cast<size_t>(line) >= at.file->lines.size()) return std::nullopt;
  at.line = static_cast<int>(line);
  at.col = byte_column(at.file->lines[static_cast<size_t>(line)], static_cast<size_t>(character),
                       encoding_);
  return at;
}

Server::Program& Server::program_for(const std::string& path) {
  ProgramSetup setup = program_setup_for(path);
  // An included file opened by itself would otherwise become a program of its own. The match uses
  // the files of the last analysis, so it works only after the including program has run.
  if (setup.project_dir.empty()) {
    // A file outside any project that a program reads belongs to that program.
    for (auto& [root, program] : programs_) {
      if (root == path) return program;
      const auto& files = program.analysis.files;
      if (std::find(files.begin(), files.end(), path) != files.end()) return program;
    }
  }
  auto [it, made] = programs_.try_emplace(setup.root);
  // The setup is worked out anew on each call, so a changed source list or include path is noticed
  // here. This sets dirty but no due time; mark_changed supplies that.
  if (made || it->second.setup.sources != setup.sources ||
      it->second.setup.include_paths != setup.include_paths ||
      it->second.setup.failure != setup.failure) {
    it->second.setup = std::move(setup);
    it->second.dirty = true;
  }
  return it->second;
}

void Server::mark_changed(const std::string& path, Clock::time_point due) {
  // Called for its side effect: the file's program must exist before the loop looks for programs
  // to mark. The loop visits all of them because one include file may be read by several.
  program_for(path);
  for (auto& [root, program] : programs_) {
    const auto& files = program.analysis.files;
    const auto& sources = program.setup.sources;
    if (root == path || std::find(files.begin(), files.end(), path) != files.end() ||
        std::find(sources.begin(), sources.end(), path) != sources.end()) {
      program.dirty = true;
      // A later change overwrites the due time, so steady typing keeps putting the run off:
      // changes at 0 and 100 ms make it due DEBOUNCE after the second.
      program.due = due;
    }
  }
}

void Server::analyse(Program& program) {
  // Hands the assembler the editor's text for open documents; for other paths it returns nothing.
  TextOverlay overlay = [this](const std::string& path) -> std::optional<std::string> {
    auto doc = documents_.find(path);
    if (doc == documents_.end()) return std::nullopt;
    return doc->second.file->text;
  };
  ProgramAnalysis next = assemble_ ? analyse_program(program.setup, overlay) : ProgramAnalysis{};
  // Features keep answering from the last program that assembled.
  if (!next.result) next.result = program.analysis.result;
  // Keeps the file list after a run that reports none, so that an edit to an include file still
  // finds this program in mark_changed.
  if (next.files.empty()) next.files = program.analysis.files;
  // The old analysis is replaced only when the new one is complete. If analyse_program throws, it
  // stays and the program remains dirty.
  program.analysis = std::move(next);
  program.analysed = true;
  program.dirty = false;
}

std::optional<Server::Clock::duration> Server::diagnostics_due_in() const {
  std::optional<Clock::duration> soonest;
  const auto now = Clock::now();
  for (const auto& [root, program] : programs_) {
    // A default time_point means that no run is scheduled, even if the program is dirty. With
    // nothing scheduled the result is empty and the main loop waits for input without a timeout.
    if (!program.dirty || program.due == Clock::time_point{}) continue;
    // An overdue run counts as zero: a negative value would make poll wait without limit.
    Clock::duration left = std::max(Clock::duration::zero(), program.due - now);
    if (!soonest || left < *soonest) soonest = left;
  }
  return soonest;
}

void Server::publish_due_diagnostics() {
  const auto now = Clock::now();
  for (auto& [root, program] : programs_) {
    if (!program.dirty || program.due == Clock::time_point{} || program.due > now) continue;
    // The program stays dirty in that case, and the next mark_changed schedules it again.
    program.due = {};  // a run that throws is not retried at once
    analyse(program);
    publish(program);
  }
}

void Server::publish(Program& program) {
  program.due = {};
  // Grouped by file because a publishDiagnostics notification replaces the client's whole list for
  // its URI; sending them one by one would leave only the last visible.
  std::map<std::string, Json> by_path;
  for (const FileDiagnostic& d : program.analysis.diagnostics) {
    std::string path = d.path;
    // The combined source of several sources is no file the user edits.
    if (program.setup.sources.size() > 1 && path == program.setup.root)
      path = program.setup.sources.front();
    auto file = file_text(path);
    size_t end = 0;
    int line = d.line;
    if (file) {
      line = std::min(line, static_cast<int>(file->lines.size()) - 1);
      end = file->lines[static_cast<size_t>(line)].size();
    }
    Json diag = {{"range", range_json(path, line, 0, end)},
                 {"severity", d.warning ? 2 : 1},
                 {"source", "zavo6502"},
                 {"message", d.message}};
    auto [it, made] = by_path.try_emplace(path, Json::array());
    it->second.push_back(std::move(diag));
  }
  // An open document of the program hears of every run, also when it has
  // nothing to show: the client then knows it was looked at.
  for (const auto& [path, doc] : documents_) {
    const auto& files = program.analysis.files;
    const auto& sources = program.setup.sources;
    if (path == program.setup.root || std::find(files.begin(), files.end(), path) != files.end() ||
        std::find(sources.begin(), sources.end(), path) != sources.end())
      by_path.try_emplace(path, Json::array());
  }
  std::set<std::string> now_published;
  for (auto& [path, list] : by_path) {
    notify("textDocument/publishDiagnostics", {{"uri", uri_of_path(path)}, {"diagnostics", list}});
    if (!list.empty()) now_published.insert(path);
  }
  // A client keeps showing a list until it gets another for that file. If a and b had diagnostics
  // last time and only b has now, a is sent an empty list.
  for (const std::string& path : program.published)
    if (!now_published.count(path))
      notify("textDocument/publishDiagnostics",
             {{"uri", uri_of_path(path)}, {"diagnostics", Json::array()}});
  program.published = std::move(now_published);
}

std::vector<std::string> Server::source_files(const Program& program) {
  std::vector<std::string> files;
  for (const std::string& f : program.analysis.files) {
    // Leaves out files that cannot be read or look binary. The program's own sources are added
    // below without this test, so they are listed even when unreadable or absent from the last
    // analysis.
    auto text = file_text(f);
    if (text && !looks_binary(text->text)) files.push_back(f);
  }
  for (const std::string& s : program.setup.sources)
    if (std::find(files.begin(), files.end(), s) == files.end()) files.push_back(s);
  return files;
}

void Server::did_open(const Json& params) {
  const Json& doc = params.at("textDocument");
  std::string path = path_of_uri(doc.at("uri").get<std::string>());
  if (path.empty()) return;
  auto file = std::make_shared<FileText>();
  file->text = doc.at("text").get<std::string>();
  file->lines = split_lines(file->text);
  documents_[path] = Document{doc.at("uri").get<std::string>(), std::move(file),
                              doc.value("version", 0ll)};
  // Due at once: the main loop's next wait gets a timeout of zero, and input already waiting is
  // still handled first.
  mark_changed(path, Clock::now());
}

void Server::did_change(const Json& params) {
  std::string path = path_of_uri(params.at("textDocument").at("uri").get<std::string>());
  auto doc = documents_.find(path);
  if (doc == documents_.end()) return;
  const Json& changes = params.at("contentChanges");
  if (!changes.is_array() || changes.empty()) return;
  // Full synchronisation: the last change holds the whole text.
  auto file = std::make_shared<FileText>();
  file->text = changes.back().at("text").get<std::string>();
  file->lines = split_lines(file->text);
  // A new FileText replaces the old one instead of being edited in place, so holders of the old
  // pointer keep a text and lines that match.
  doc->second.file = std::move(file);
  doc->second.version = params.at("textDocument").value("version", doc->second.version);
  mark_changed(path, Clock::now() + DEBOUNCE);
}

void Server::did_close(const Json& params) {
  std::string path = path_of_uri(params.at("textDocument").at("uri").get<std::string>());
  if (!documents_.erase(path)) return;
  // The document is gone from the map by now, so the programs that read this file are run again
  // from the copy on disk, without any unsaved edits.
  mark_changed(path, Clock::now());
  // Programs that no open document belongs to are let go, their
  // diagnostics cleared.
  for (auto it = programs_.begin(); it != programs_.end();) {
    Program& p = it->second;
    bool open = false;
    for (const auto& [doc_path, doc] : documents_) {
      const auto& files = p.analysis.files;
      if (it->first == doc_path || std::find(files.begin(), files.end(), doc_path) != files.end() ||
          std::find(p.setup.sources.begin(), p.setup.sources.end(), doc_path) !=
              p.setup.sources.end())
        open = true;
    }
    if (open) {
      ++it;
      continue;
    }
    // Sent before the erase, since published is the only record of which files still show
    // diagnostics.
    for (const std::string& published : p.published)
      notify("textDocument/publishDiagnostics",
             {{"uri", uri_of_path(published)}, {"diagnostics", Json::array()}});
    it = programs_.erase(it);
  }
}

void Server::did_save(const Json& params) {
  std::string path = path_of_uri(params.at("textDocument").at("uri").get<std::string>());
  if (path.empty()) return;
  // Brings forward a run that an earlier change had put off. The file need not be open here.
  mark_changed(path, Clock::now());
}

// ---- Positions -------------------------------------------------------------

Json Server::range_json(const std::string& path, int line, size_t start, size_t end) {
  size_t s = start, e = end;
  // Columns come in as bytes and go out in the agreed encoding, which takes the line's text: after
  // one two-byte letter, byte 2 is UTF-16 character 1. If the file or line is not there, the byte
  // values are passed on unchanged.
  if (auto file = file_text(path); file && line >= 0 && static_cast<size_t>(line) < file->lines.size()) {
    std::string_view text = file->lines[static_cast<size_t>(line)];
    s = character_column(text, start, encoding_);
    e = character_column(text, end, encoding_);
  }
  return {{"start", {{"line", line}, {"character", s}}}, {"end", {{"line", line}, {"character", e}}}};
}

Json Server::location_json(const std::string& path, int line, size_t start, size_t end) {
  return {{"uri", uri_of_path(path)}, {"range", range_json(path, line, start, end)}};
}
