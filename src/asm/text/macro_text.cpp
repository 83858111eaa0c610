#include "asm/text/macro_text.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "asm/text/text_stage_scan.h"

namespace {

// Position of a `\k` key (k from 1 to n, no leading zero) in the table, or npos.
size_t numbered_key_index(std::string_view key, size_t n) {
  if (key.size() < 2 || key.size() > 19 || key[0] != '\\' || key[1] == '0')
    return std::string::npos;
  size_t k = 0;
  for (char c : key.substr(1)) {
    if (c < '0' || c > '9') return std::string::npos;
    k = k * 10 + static_cast<size_t>(c - '0');
  }
  return k <= n ? k - 1 : std::string::npos;
}

}  // namespace

SubstitutionTable build_substitution_table(const std::vector<std::string>& args,
                                           const std::vector<std::string>& params) {
  static constexpr std::string_view SMALL_KEYS[] = {"\\1", "\\2", "\\3", "\\4", "\\5",
                                                    "\\6", "\\7", "\\8", "\\9"};
  const size_t n = std::max({args.size(), params.size(), size_t{9}});
  SubstitutionTable table;
  table.entries.reserve(n + params.size());
  table.numbered_keys.reserve(n - 9);  // the views below must not move
  for (size_t k = 1; k <= n; ++k) {
    std::string_view key;
    if (k <= 9) {
      key = SMALL_KEYS[k - 1];
    } else {
      table.numbered_keys.push_back("\\" + std::to_string(k));
      key = table.numbered_keys.back();
    }
    table.entries.emplace_back(key, k <= args.size() ? std::string_view(args[k - 1]) : "");
  }
  // Parameter lists are short: a linear look for a repeat is cheapest, and a
  // hash index keeps a very long list linear.
  const size_t first_named = table.entries.size();
  const bool indexed = params.size() > 16;
  std::unordered_map<std::string_view, size_t> index;
  for (size_t i = 0; i < params.size(); ++i) {
    std::string_view value = i < args.size() ? std::string_view(args[i]) : "";
    size_t at = numbered_key_index(params[i], n);
    if (at == std::string::npos && indexed) {
      auto it = index.find(params[i]);
      if (it != index.end()) at = it->second;
    } else if (at == std::string::npos) {
      for (size_t j = first_named; j < table.entries.size(); ++j) {
        if (table.entries[j].first == params[i]) {
          at = j;
          break;
        }
      }
    }
    if (at != std::string::npos) {
      table.entries[at].second = value;
      continue;
    }
    if (indexed) index.emplace(params[i], table.entries.size());
    table.entries.emplace_back(params[i], value);
  }
  return table;
}

std::string uniquify_local_labels(std::string_view text, std::string_view suffix) {
  std::string out;
  bool any = rewrite_dot_names(text, out, [&](std::string& o, std::string_view ident) {
    o += '.';
    if (!is_dotted_directive_word(ident)) o.append(suffix);
    o.append(ident);
  });
  return any ? out : std::string(text);
}

namespace {

// One sweep of one key. Boundaries are judged on the text before the sweep,
// so inserted text is never looked at again by the same key.
bool replace_key(const std::string& text, std::string_view key, std::string_view value,
                 std::string& out) {
  size_t copied = 0;
  bool any = false;
  for (size_t p = text.find(key); p != std::string::npos; p = text.find(key, p + 1)) {
    size_t end = p + key.size();
    if ((p > 0 && is_ident_char(text[p - 1])) || (end < text.size() && is_ident_char(text[end])))
      continue;
    if (!any) {
      out.clear();
      any = true;
    }
    out.append(text, copied, p - copied);
    out.append(value);
    copied = end;
    p = end - 1;
  }
  if (any) out.append(text, copied);
  return any;
}

}  // namespace

void apply_substitutions(std::string& text, const SubstitutionTable& table) {
  // Which bytes the text holds, so that keys that cannot occur cost no search.
  std::uint64_t present[4];
  auto note_bytes = [&] {
    present[0] = present[1] = present[2] = present[3] = 0;
    for (char c : text) {
      auto b = static_cast<unsigned char>(c);
      present[b >> 6] |= std::uint64_t{1} << (b & 63);
    }
  };
  note_bytes();
  std::string scratch;
  for (const auto& [key, value] : table.entries) {
    if (key.empty()) continue;
    auto first = static_cast<unsigned char>(key[0]);
    if (!(present[first >> 6] >> (first & 63) & 1)) continue;
    if (replace_key(text, key, value, scratch)) {
      text.swap(scratch);
      note_bytes();
    }
  }
}
