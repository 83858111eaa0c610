#include "base/close_matches.h"

#include <algorithm>
#include <utility>

#include "base/unicode_text.h"

namespace {

std::u32string decode(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    size_t n = 1;
    out.push_back(decode_at(s, i, n));
    i += n;
  }
  return out;
}

struct Block {
  size_t i = 0;  // start in the candidate
  size_t j = 0;  // start in the word
  size_t k = 0;  // length
};

// Longest common block of x[xlo, xhi) and w[wlo, whi). Scanning block ends in
// ascending order and taking only a strictly longer block keeps the first one
// found: smallest i, then smallest j.
Block longest_block(std::u32string_view x, size_t xlo, size_t xhi, std::u32string_view w,
                    size_t wlo, size_t whi, std::vector<size_t>& prev, std::vector<size_t>& row) {
  Block best{xlo, wlo, 0};
  size_t width = whi - wlo;
  prev.assign(width + 1, 0);
  row.assign(width + 1, 0);
  for (size_t a = xlo; a < xhi; ++a) {
    for (size_t b = wlo; b < whi; ++b) {
      size_t c = b - wlo + 1;
      if (x[a] == w[b]) {
        row[c] = prev[c - 1] + 1;
        if (row[c] > best.k) best = {a + 1 - row[c], b + 1 - row[c], row[c]};
      } else {
        row[c] = 0;
      }
    }
    std::swap(prev, row);
  }
  return best;
}

// Upper bound on M: the characters the two texts share as multisets.
size_t shared_characters(std::u32string a, std::u32string b) {
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  size_t n = 0;
  for (size_t i = 0, j = 0; i < a.size() && j < b.size();) {
    if (a[i] == b[j]) ++n, ++i, ++j;
    else if (a[i] < b[j]) ++i;
    else ++j;
  }
  return n;
}

// 2m / total >= num / den, exactly.
bool at_least(size_t m, size_t total, std::uint64_t num, std::uint64_t den) {
  if (total == 0) return num <= den;  // similarity 1
  return static_cast<unsigned __int128>(2 * m) * den >=
         static_cast<unsigned __int128>(num) * total;
}

// a > b for two fractions.
bool greater(const Similarity& a, const Similarity& b) {
  return static_cast<unsigned __int128>(a.num) * b.den >
         static_cast<unsigned __int128>(b.num) * a.den;
}

Similarity ratio(size_t m, size_t total) {
  if (total == 0) return {1, 1};
  return {2 * m, total};
}

}  // namespace

size_t matching_characters(std::u32string_view x, std::u32string_view w) {
  struct Range {
    size_t xlo, xhi, wlo, whi;
  };
  // The recursion on both sides of each block, kept on an explicit stack so
  // that long texts cannot exhaust the call stack.
  std::vector<Range> todo{{0, x.size(), 0, w.size()}};
  std::vector<size_t> prev, row;
  size_t total = 0;
  while (!todo.empty()) {
    Range r = todo.back();
    todo.pop_back();
    if (r.xlo >= r.xhi || r.wlo >= r.whi) continue;
    Block b = longest_block(x, r.xlo, r.xhi, w, r.wlo, r.whi, prev, row);
    if (b.k == 0) continue;
    total += b.k;
    todo.push_back({r.xlo, b.i, r.wlo, b.j});
    todo.push_back({b.i + b.k, r.xhi, b.j + b.k, r.whi});
  }
  return total;
}

Similarity similarity(std::string_view candidate, std::string_view word) {
  std::u32string x = decode(candidate), w = decode(word);
  return ratio(matching_characters(x, w), x.size() + w.size());
}

std::vector<std::string> close_matches(std::string_view word,
                                       const std::vector<std::string>& candidates, size_t n,
                                       std::uint64_t cutoff_num, std::uint64_t cutoff_den) {
  std::u32string w = decode(word);
  std::vector<std::pair<Similarity, const std::string*>> kept;
  std::vector<std::string> seen(candidates);
  std::sort(seen.begin(), seen.end());
  seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
  for (const std::string& text : seen) {
    std::u32string x = decode(text);
    size_t total = x.size() + w.size();
    // Cheap upper bounds first; they only skip candidates that cannot reach
    // the cutoff, so the result is the same as computing M for all.
    if (!at_least(std::min(x.size(), w.size()), total, cutoff_num, cutoff_den)) continue;
    if (!at_least(shared_characters(x, w), total, cutoff_num, cutoff_den)) continue;
    size_t m = matching_characters(x, w);
    if (!at_least(m, total, cutoff_num, cutoff_den)) continue;
    kept.emplace_back(ratio(m, total), &text);
  }
  std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
    if (greater(a.first, b.first)) return true;
    if (greater(b.first, a.first)) return false;
    return *a.second > *b.second;
  });
  std::vector<std::string> out;
  for (size_t i = 0; i < kept.size() && i < n; ++i) out.push_back(*kept[i].second);
  return out;
}
