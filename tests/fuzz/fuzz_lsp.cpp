// The language server's message reader and dispatcher on any bytes: an
// initialized server reads the input as a stream of framed messages.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "lsp/message_reader.h"
#include "lsp/server.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  size_t sent = 0;
  Server server([&](const Json& m) { sent += m.dump(-1, ' ', false, Json::error_handler_t::replace).size(); },
                /*assemble=*/false);
  server.handle_message(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{}})");
  MessageReader reader;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Two pieces, so that messages split across reads are part of it.
  size_t half = size / 2;
  for (std::string_view piece : {bytes.substr(0, half), bytes.substr(half)}) {
    reader.feed(piece);
    while (auto frame = reader.next()) {
      server.handle_frame(*frame);
      if (server.exit_requested()) return 0;
    }
  }
  server.publish_due_diagnostics();
  return 0;
}
