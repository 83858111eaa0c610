// Splitting text into lines, checking UTF-8, finding a comment and hashing a
// text read whole words at a time; every byte that
// matters must still be found wherever it falls within such a word. Checked
// against byte-by-byte references.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asm/text/text_scan.h"
#include "base/text_index.h"
#include "base/unicode_text.h"

namespace {

// One byte at a time: LF, VT, FF, FS, GS, RS, CR, CR LF, NEL, LS and PS end lines.
std::vector<std::string> reference_lines(const std::string& t) {
  std::vector<std::string> out;
  std::string cur;
  size_t i = 0;
  while (i < t.size()) {
    auto c = static_cast<unsigned char>(t[i]);
    size_t len = 0;
    if (c == '\n' || c == 0x0B || c == 0x0C || c == 0x1C || c == 0x1D || c == 0x1E) len = 1;
    else if (c == '\r') len = (i + 1 < t.size() && t[i + 1] == '\n') ? 2 : 1;
    else if (t.compare(i, 2, "\xC2\x85") == 0) len = 2;
    else if (t.compare(i, 3, "\xE2\x80\xA8") == 0 || t.compare(i, 3, "\xE2\x80\xA9") == 0) len = 3;
    if (len) {
      out.push_back(cur);
      cur.clear();
      i += len;
    } else {
      cur += t[i++];
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

std::vector<std::string> split(const std::string& t) {
  std::vector<std::string> out;
  for_each_text_line(t, [&](std::string_view line) { out.emplace_back(line); });
  return out;
}

TEST(LineSplit, EveryLineEndAtEveryOffsetOfAWord) {
  const std::string ends[] = {"\n",   "\r",   "\r\n", "\x0B", "\x0C",         "\x1C",
                              "\x1D", "\x1E", "\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9",
                              // Not line ends: a tab, other characters led by C2 and E2.
                              "\t", "\xC2\xA9", "\xE2\x82\xAC", "\x1F"};
  for (const std::string& end : ends) {
    for (size_t before = 0; before < 20; ++before) {
      for (size_t after = 0; after < 12; ++after) {
        std::string t = std::string(before, 'a') + end + std::string(after, 'b') + end + "xyz";
        SCOPED_TRACE(testing::Message() << "end " << testing::PrintToString(end) << " at "
                                        << before << ", then " << after);
        EXPECT_EQ(split(t), reference_lines(t));
      }
    }
  }
}

TEST(LineSplit, Utf8CheckFindsABadByteAtEveryOffset) {
  for (size_t at = 0; at < 24; ++at) {
    std::string good = std::string(at, 'q') + "\xC3\xA9" + std::string(24 - at, 'r');
    EXPECT_TRUE(is_valid_utf8(good)) << at;
    for (const char* bad : {"\xFF", "\xC3", "\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80"}) {
      std::string t = std::string(at, 'q') + bad + std::string(24 - at, 'r');
      EXPECT_FALSE(is_valid_utf8(t)) << at << " " << testing::PrintToString(std::string(bad));
    }
  }
}

TEST(LineSplit, TextIndexFindsTextsOfEveryLength) {
  TextIndex index;
  std::vector<std::string> texts;
  for (size_t n = 0; n < 40; ++n) {
    texts.push_back(std::string(n, 'k'));
    texts.push_back(std::string(n, 'k') + "\x01");
    texts.push_back(n ? std::string(n - 1, 'k') + "j" : std::string("\x02"));
  }
  for (const std::string& t : texts) EXPECT_EQ(index.find(t), TextIndex::NONE);
  for (const std::string& t : texts) index.add(t);
  for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(index.find(texts[i]), i);
  EXPECT_EQ(index.find("kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk"), TextIndex::NONE);
}


// The comment scan one byte at a time: quotes hold ';', a backslash in a
// string makes the next character ordinary, and an open string runs on.
std::string reference_strip(std::string_view line) {
  char quote = 0;
  bool escaped = false;
  size_t end = line.size();
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quote) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      end = i;
      break;
    }
  }
  return std::string(trim_view(line.substr(0, end)));
}

TEST(WordScans, CommentFoundAtEveryOffset) {
  // ':', '#' and '&' are one bit away from ';', '"' and '\''.
  const char* pieces[] = {";c", "\"a;b\"#x;y", "'q'&;z", "\"e\\\";\";w", "\"open;", ":&#", "\t ; \t"};
  for (const char* piece : pieces) {
    for (size_t before = 0; before < 20; ++before) {
      for (size_t after = 0; after < 10; ++after) {
        const std::string t = std::string(before, 'a') + piece + std::string(after, ':') + " ";
        EXPECT_EQ(std::string(strip_comment_view(t)), reference_strip(t)) << testing::PrintToString(t);
      }
    }
  }
}

TEST(WordScans, HashAndCompareReadEveryByte) {
  // The hash with its last bytes gathered one at a time.
  auto reference_hash = [](std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    size_t n = s.size();
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    for (; n >= 8; p += 8, n -= 8) {
      std::uint64_t w = 0;
      for (size_t k = 0; k < 8; ++k) w |= static_cast<std::uint64_t>(p[k]) << (8 * k);
      h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
      h ^= h >> 31;
    }
    if (n) {
      std::uint64_t w = 0;
      for (size_t k = 0; k < n; ++k) w |= static_cast<std::uint64_t>(p[k]) << (8 * k);
      h = (h ^ w) * 0x94D049BB133111EBull;
      h ^= h >> 29;
    }
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return static_cast<size_t>(h);
  };
  for (size_t n = 0; n < 24; ++n) {
    std::string t;
    for (size_t k = 0; k < n; ++k) t += static_cast<char>('A' + 37 * k % 200);
    EXPECT_EQ(text_hash(t), reference_hash(t)) << n;
    for (size_t k = 0; k < n; ++k) {
      std::string u = t;
      u[k] = static_cast<char>(u[k] ^ 0x40);
      EXPECT_FALSE(same_text(t, u)) << n << " " << k;
      EXPECT_TRUE(same_text(u, std::string(u))) << n << " " << k;
    }
  }
}

}  // namespace
