/*
 * Cuts an unbroken byte stream into frames. feed appends what was read, next parses from start_
 * and moves start_ past what it used, and the used prefix is erased only at the following feed.
 * One feed can complete several frames, so next is called until it returns nothing. A refused body
 * still under way is counted in skip_, which feed discards before anything reaches the buffer.
 */
#include "lsp/message_reader.h"

#include <charconv>

#include "asm/text/text_stage_scan.h"

namespace {

// The value of a Content-Length header line, or nothing.
std::optional<size_t> content_length(std::string_view line) {
  constexpr std::string_view key = "content-length:";
  if (!starts_with_nocase(line, key)) return std::nullopt;
  std::string_view v = line.substr(key.size());
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
  size_t n = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  // The digits must fill the whole value: "12" passes, while "12 b", "-1", an empty value or a
  // number too large for size_t does not.
  if (ec != std::errc() || end != v.data() + v.size() || v.empty()) return std::nullopt;
  return n;
}

}  // namespace

void MessageReader::feed(std::string_view bytes) {
  if (skip_) {
    size_t n = std::min(skip_, bytes.size());
    skip_ -= n;
    bytes.remove_prefix(n);
  }
  compact();
  buffer_.append(bytes);
}

void MessageReader::compact() {
  if (start_ == 0) return;
  buffer_.erase(0, start_);
  start_ = 0;
}

std::optional<Frame> MessageReader::next() {
  std::string_view rest(buffer_.data() + start_, buffer_.size() - start_);
  // Blank lines between messages are tolerated.
  size_t lead = 0;
  while (lead < rest.size() && (rest[lead] == '\r' || rest[lead] == '\n')) ++lead;
  start_ += lead;
  rest.remove_prefix(lead);
  if (rest.empty()) return std::nullopt;

  size_t end = rest.find("\r\n\r\n");
  if (end == std::string_view::npos) {
    if (rest.size() <= MAX_HEADER) return std::nullopt;
    start_ = buffer_.size();
    return Frame{{}, "header block longer than " + std::to_string(MAX_HEADER) + " bytes"};
  }
  const size_t body_at = end + 4;
  if (end > MAX_HEADER) {
    start_ += body_at;
    return Frame{{}, "header block longer than " + std::to_string(MAX_HEADER) + " bytes"};
  }
  std::string_view header = rest.substr(0, end);
  std::optional<size_t> length;
  bool other_error = false;
  // The header excludes its final CR LF, so the last line runs to header.size() and at then lands
  // two past it, ending the loop. A repeated Content-Length overrides the earlier one.
  for (size_t at = 0; at <= header.size();) {
    size_t eol = header.find("\r\n", at);
    if (eol == std::string_view::npos) eol = header.size();
    std::string_view line = header.substr(at, eol - at);
    if (auto n = content_length(line)) length = n;
    else if (line.find(':') == std::string_view::npos) other_error = true;
    at = eol + 2;
  }
  if (!length) {
    start_ += body_at;
    return Frame{{}, "missing or bad Content-Length header"};
  }
  if (other_error || *length > MAX_BODY) {
    // The length is known: the body goes too, so that reading resumes at the
    // next message.
    size_t drop = std::min(rest.size() - body_at, *length);
    start_ += body_at + drop;
    skip_ = *length - drop;
    if (other_error) return Frame{{}, "malformed header line"};
    return Frame{{}, "message of " + std::to_string(*length) + " bytes is larger than " +
                         std::to_string(MAX_BODY)};
  }
  // start_ still points at the header here, so it is parsed again once more bytes arrive.
  if (rest.size() - body_at < *length) return std::nullopt;
  Frame f{std::string(rest.substr(body_at, *length)), {}};
  start_ += body_at + *length;
  if (start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  }
  return f;
}
