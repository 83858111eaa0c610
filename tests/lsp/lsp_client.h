#pragma once
// A small protocol client for the tests: starts the real zavo6502-lsp with
// pipes, frames JSON messages and reads the server's messages back.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class LspClient {
 public:
  using Json = nlohmann::json;
  explicit LspClient(const std::string& program = ZAVO_LSP_BIN);
  ~LspClient();
  LspClient(const LspClient&) = delete;
  LspClient& operator=(const LspClient&) = delete;

  void send_raw(const std::string& bytes);
  void send(const Json& message);
  void notify(const std::string& method, Json params);
  // Sends a request and returns the whole response message; notifications
  // that arrive first are kept in `notifications`.
  Json request(const std::string& method, Json params);
  // The next message from the server (a response or a notification).
  Json next_message();
  // The next notification of that method, from those kept or still to come.
  Json wait_notification(const std::string& method);
  // initialize and initialized, with the given client capabilities.
  Json initialize(Json capabilities = Json::object());
  // Closes the server's input and returns its exit status.
  int finish();
  // The server's resident memory in kilobytes.
  long resident_kb() const;

  std::vector<Json> notifications;

 private:
  std::string read_some();
  pid_t pid_ = -1;
  int to_server_ = -1;
  int from_server_ = -1;
  int next_id_ = 1;
  std::string buffer_;
  int status_ = -1;
};

// The file URI of a path, as the client sends it.
std::string file_uri(const std::filesystem::path& path);
// The 0-based line and column of the nth (0-based) occurrence of `text` in a
// file's text, plus `offset` columns; throws std::runtime_error when there is
// none (which fails the test that asked).
struct TextPosition {
  int line = -1;
  int character = -1;
  nlohmann::json json() const { return {{"line", line}, {"character", character}}; }
};
TextPosition find_position(const std::string& text, const std::string& needle, int nth = 0,
                           int offset = 0);
