#pragma once
// The base protocol's framing: header lines ending in CR LF, an empty line,
// then exactly Content-Length bytes of JSON. Bytes arrive in any pieces; the
// reader hands out whole message bodies, or a framing failure after which it
// has already skipped past the bad header so that the next message still reads.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

struct Frame {
  std::string body;   // the message text, when the framing was sound
  std::string error;  // otherwise why not
  bool ok() const { return error.empty(); }
};

class MessageReader {
 public:
  // Bodies longer than this are refused (and skipped) rather than kept.
  static constexpr size_t MAX_BODY = 256u << 20;
  // No header block is longer than this.
  static constexpr size_t MAX_HEADER = 8192;

  void feed(std::string_view bytes);
  // The next whole frame, or nothing until more bytes arrive.
  std::optional<Frame> next();
  // Bytes held that make no whole frame yet.
  size_t pending() const { return buffer_.size() - start_; }

 private:
  void compact();
  std::string buffer_;
  size_t start_ = 0;
  size_t skip_ = 0;  // bytes of a refused body still to drop
};
