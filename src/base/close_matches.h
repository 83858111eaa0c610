#pragma once
// Close-name suggestions by Ratcliff/Obershelp (gestalt) similarity.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A similarity as an exact fraction, so that cutoffs such as 11/20 compare
// without rounding.
struct Similarity {
  std::uint64_t num = 0;
  std::uint64_t den = 1;
};

// M(x, w): the characters (code points) the two texts have in common by
// recursive longest-common-block matching. The longest block is the one with
// the smallest position in `candidate`, then in `word`.
std::size_t matching_characters(std::u32string_view candidate, std::u32string_view word);

// 2·M / (len candidate + len word), or 1 when both are empty.
Similarity similarity(std::string_view candidate, std::string_view word);

// The candidates at least cutoff_num/cutoff_den similar to `word`, most
// similar first, ties in descending character-code order, at most n of them.
// A candidate listed twice is considered once.
std::vector<std::string> close_matches(std::string_view word,
                                       const std::vector<std::string>& candidates,
                                       std::size_t n, std::uint64_t cutoff_num,
                                       std::uint64_t cutoff_den);
