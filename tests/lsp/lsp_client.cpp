/*
 * Runs the server as a child process with its standard input and output on two pipes, and speaks
 * the Content-Length framing over them. Outgoing messages go through send_raw; incoming bytes
 * gather in buffer_ until next_message can cut a whole message off the front. request and
 * wait_notification both read that way and put whatever they were not waiting for into
 * `notifications`, which wait_notification searches first. finish closes the input, so nothing can
 * be sent after it.
 */
#include "lsp_client.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <stdexcept>

namespace {

// A server that says nothing for this long has hung; the test fails rather
// than waiting for ever. Never reached by a working server.
constexpr int SILENCE_LIMIT_MS = 120000;

}  // namespace

LspClient::LspClient(const std::string& program) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    close(in[0]);
    // If the child kept this copy of the write end, its own input would never reach end of file
    // when the client closes its side.
    close(in[1]);
    close(out[0]);
    close(out[1]);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails; _exit skips the exit handlers inherited from the test
    // process.
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  to_server_ = in[1];
  from_server_ = out[0];
  // Writing to a server that has died then fails with an error, which send_raw turns into an
  // exception, instead of killing the test process.
  signal(SIGPIPE, SIG_IGN);
}

LspClient::~LspClient() {
  // Kills only a child that finish has not reaped; after a wait the process number may belong to
  // another process.
  if (status_ < 0 && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (to_server_ >= 0) close(to_server_);
  if (from_server_ >= 0) close(from_server_);
}

void LspClient::send_raw(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(to_server_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("the server stopped reading");
    done += static_cast<size_t>(n);
  }
}

void LspClient::send(const Json& message) {
  std::string body = message.dump();
  send_raw("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

void LspClient::notify(const std::string& method, Json params) {
  send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}

std::string LspClient::read_some() {
  pollfd p{from_server_, POLLIN, 0};
  int ready = poll(&p, 1, SILENCE_LIMIT_MS);
  if (ready <= 0) throw std::runtime_error("no answer from the server");
  char chunk[65536];
  ssize_t n = read(from_server_, chunk, sizeof chunk);
  if (n <= 0) throw std::runtime_error("the server closed its output");
  return std::string(chunk, static_cast<size_t>(n));
}

LspClient::Json LspClient::next_message() {
  for (;;) {
    size_t end = buffer_.find("\r\n\r\n");
    if (end != std::string::npos) {
      size_t at = buffer_.find("Content-Length: ");
      if (at == std::string::npos || at > end) throw std::runtime_error("bad header from server");
      // 16 is the length of "Content-Length: ". For a header of "Content-Length: 5", end is 17,
      // the digits are one character long, and the message is whole at 17 + 4 + 5 = 26 bytes.
      size_t length = std::stoul(buffer_.substr(at + 16, end - at - 16));
      if (buffer_.size() >= end + 4 + length) {
        Json message = Json::parse(buffer_.substr(end + 4, length));
        buffer_.erase(0, end + 4 + length);
        return message;
      }
    }
    buffer_ += read_some();
  }
}

LspClient::Json LspClient::request(const std::string& method, Json params) {
  const int id = next_id_++;
  send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}});
  for (;;) {
    Json m = next_message();
    // A message with both id and method is a request from the server, even if its number happens
    // to match.
    if (m.contains("id") && m["id"] == id && !m.contains("method")) return m;
    notifications.push_back(std::move(m));
  }
}

LspClient::Json LspClient::wait_notification(const std::string& method) {
  for (auto it = notifications.begin(); it != notifications.end(); ++it) {
    if ((*it)["method"] == method) {
      Json m = std::move(*it);
      notifications.erase(it);
      return m;
    }
  }
  for (;;) {
    Json m = next_message();
    if (m.value("method", "") == method) return m;
    notifications.push_back(std::move(m));
  }
}

LspClient::Json LspClient::initialize(Json capabilities) {
  Json r = request("initialize", {{"processId", nullptr}, {"rootUri", nullptr},
                                  {"capabilities", std::move(capabilities)}});
  notify("initialized", Json::object());
  return r;
}

int LspClient::finish() {
  if (status_ >= 0) return status_;
  // Must come before the wait: a server still reading its input would otherwise never end.
  close(to_server_);
  to_server_ = -1;
  int st = 0;
  while (waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
  }
  // A death by signal is told apart from an exit status the way shells do it: signal 9 gives 137.
  status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return status_;
}

long LspClient::resident_kb() const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

std::string file_uri(const std::filesystem::path& path) {
  std::string out = "file://";
  for (char c : path.string()) {
    if (c == ' ') out += "%20";
    else out += c;
  }
  return out;
}

TextPosition find_position(const std::string& text, const std::string& needle, int nth,
                           int offset) {
  size_t at = text.find(needle);
  // Searching on from at + 1 counts overlapping occurrences too.
  for (int i = 0; i < nth && at != std::string::npos; ++i) at = text.find(needle, at + 1);
  if (at == std::string::npos)
    throw std::runtime_error("no occurrence " + std::to_string(nth) + " of " + needle);
  size_t line_start = text.rfind('\n', at);
  line_start = line_start == std::string::npos ? 0 : line_start + 1;
  int line = 0;
  for (size_t i = 0; i < line_start; ++i) line += text[i] == '\n';
  return {line, static_cast<int>(at - line_start) + offset};
}
