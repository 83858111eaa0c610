#include "asm/source_line.h"

#include <mutex>
#include <unordered_set>

const std::string* FilePath::intern(std::string_view text) {
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  // Never destroyed: paths may be read while other statics are torn down.
  static auto* pool = new std::unordered_set<std::string, Hash, std::equal_to<>>();
  static std::mutex lock;
  std::lock_guard<std::mutex> hold(lock);
  auto it = pool->find(text);
  if (it == pool->end()) it = pool->emplace(text).first;
  return &*it;
}
