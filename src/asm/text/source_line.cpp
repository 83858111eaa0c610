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

// Never destroyed: paths may be read while other statics are torn down.
PathPool& path_pool() {
  static auto* pool = new PathPool();
  return *pool;
}
std::mutex path_pool_lock;

}  // namespace

const std::string* FilePath::intern(std::string_view text) {
  std::lock_guard<std::mutex> hold(path_pool_lock);
  PathPool& pool = path_pool();
  auto it = pool.find(text);
  if (it == pool.end()) it = pool.emplace(text).first;
  return &*it;
}

void FilePath::release_all() {
  std::lock_guard<std::mutex> hold(path_pool_lock);
  PathPool().swap(path_pool());  // the buckets go too
}

namespace {

// Texts are packed into large blocks; a text too large for a block's spare
// room gets a block of its own. Nothing is ever freed.
struct TextStore {
  static constexpr size_t BLOCK = size_t{64} << 10;
  std::mutex lock;
  std::deque<std::string> kept;       // whole files
  std::deque<std::unique_ptr<char[]>> blocks;
  char* at = nullptr;
  size_t room = 0;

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

  void release_all() {
    std::lock_guard<std::mutex> hold(lock);
    kept.clear();
    blocks.clear();
    at = nullptr;
    room = 0;
  }
};

TextStore& text_store() {
  static auto* store = new TextStore();  // never destroyed, like the texts
  return *store;
}

}  // namespace

std::string_view LineText::copy_in(std::string_view text) {
  if (text.size() > UINT32_MAX) too_long(text.size());
  return text_store().copy_in(text);
}

void LineText::too_long(size_t size) {
  throw AsmError("line too long: " + std::to_string(size) + " bytes (at most 4294967295)");
}

std::string_view LineText::keep(std::string&& text) { return text_store().keep(std::move(text)); }

void LineText::release_all() { text_store().release_all(); }
