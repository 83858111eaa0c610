#include "asm/text/source_line.h"

#include "base/asm_error.h"

#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_set>

namespace {

struct PathHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using PathPool = std::unordered_set<std::string, PathHash, std::equal_to<>>;

}  // namespace

// Paths in a set, texts packed into large blocks; a text too large for a
// block's spare room gets a block of its own. Nothing is freed before the
// store itself.
struct TextStore::Impl {
  static constexpr size_t BLOCK = size_t{64} << 10;
  std::mutex lock;
  PathPool paths;
  std::deque<std::string> kept;  // whole files
  std::deque<std::unique_ptr<char[]>> blocks;
  char* at = nullptr;
  size_t room = 0;
  // Every default path (an empty one) is this, found without the lock:
  // records made empty and filled later need no look-up.
  const std::string* const empty_path = &*paths.emplace().first;

  const std::string* intern(std::string_view text) {
    std::lock_guard<std::mutex> hold(lock);
    auto it = paths.find(text);
    if (it == paths.end()) it = paths.emplace(text).first;
    return &*it;
  }

  std::string_view copy_in(std::string_view text) {
    if (text.empty()) return {};
    std::lock_guard<std::mutex> hold(lock);
    if (text.size() > room) {
      if (text.size() > BLOCK / 4) {
        char* own = blocks.emplace_back(std::make_unique<char[]>(text.size())).get();
        std::memcpy(own, text.data(), text.size());
        return {own, text.size()};
      }
      at = blocks.emplace_back(std::make_unique<char[]>(BLOCK)).get();
      room = BLOCK;
    }
    char* out = at;
    std::memcpy(out, text.data(), text.size());
    at += text.size();
    room -= text.size();
    return {out, text.size()};
  }

  std::string_view keep(std::string&& text) {
    std::lock_guard<std::mutex> hold(lock);
    return kept.emplace_back(std::move(text));
  }
};

namespace {

// Never destroyed: paths made outside any assembler may be read while other
// statics are torn down.
TextStore& outside_store() {
  static auto* store = new TextStore();
  return *store;
}

thread_local TextStore* current_store = nullptr;

}  // namespace

TextStore::TextStore() : impl_(std::make_unique<Impl>()) {}
TextStore::~TextStore() = default;

TextStore& TextStore::current() { return current_store ? *current_store : outside_store(); }

CurrentTextStore::CurrentTextStore(TextStore* store) : previous_(current_store) {
  current_store = store;
}

CurrentTextStore::~CurrentTextStore() { current_store = previous_; }

const std::string* FilePath::intern(std::string_view text) {
  TextStore::Impl& store = *TextStore::current().impl_;
  return text.empty() ? store.empty_path : store.intern(text);
}

std::string_view LineText::copy_in(std::string_view text) {
  if (text.size() > UINT32_MAX) too_long(text.size());
  return TextStore::current().impl_->copy_in(text);
}

void LineText::too_long(size_t size) {
  throw AsmError("line too long: " + std::to_string(size) + " bytes (at most 4294967295)");
}

std::string_view LineText::keep(std::string&& text) {
  return TextStore::current().impl_->keep(std::move(text));
}
