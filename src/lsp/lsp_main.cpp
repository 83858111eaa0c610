// zavo6502-lsp: the language server over standard input and output.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

#include "lsp/server.h"

namespace {

bool write_all(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--stdio") continue;  // what clients pass; stdio is the only channel
    std::fprintf(stderr, "usage: zavo6502-lsp [--stdio]\n"
                         "The ZAVO6502 language server; an editor starts it and speaks the\n"
                         "Language Server Protocol over standard input and output.\n");
    return arg == "-h" || arg == "--help" ? 0 : 2;
  }
  bool output_ok = true;
  Server server([&](const Json& message) {
    std::string body = message.dump(-1, ' ', false, Json::error_handler_t::replace);
    std::string frame = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    if (output_ok) output_ok = write_all(frame);
  });
  MessageReader reader;
  std::string chunk(1 << 16, '\0');
  for (;;) {
    while (auto frame = reader.next()) {
      server.handle_frame(*frame);
      if (server.exit_requested()) return server.exit_status();
    }
    int timeout = -1;
    if (auto due = server.diagnostics_due_in()) {
      using namespace std::chrono;
      timeout = static_cast<int>(ceil<milliseconds>(*due).count());
    }
    pollfd in{STDIN_FILENO, POLLIN, 0};
    int ready = ::poll(&in, 1, timeout);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      try {
        server.publish_due_diagnostics();
      } catch (const std::exception& e) {
        // A run that fails this way (out of memory) costs its diagnostics,
        // not the session.
        std::fprintf(stderr, "zavo6502-lsp: diagnostics failed: %s\n", e.what());
      }
      continue;
    }
    ssize_t n = ::read(STDIN_FILENO, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    // The client went away without exit: that is an unclean end.
    if (n <= 0) return 1;
    reader.feed(std::string_view(chunk.data(), static_cast<size_t>(n)));
  }
}
