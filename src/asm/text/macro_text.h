#pragma once
// The text work of one macro expansion: making a body's dot-names unique and
// putting the arguments in place of `\1` … `\N` and the parameter names.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Ordered (key, value) pairs with unique keys, applied in order. Keys and
// values are views: into `numbered_keys` for `\10` and up, into static text for
// `\1` … `\9`, into the parameter and argument lists otherwise, which must
// outlive the table.
struct SubstitutionTable {
  std::vector<std::pair<std::string_view, std::string_view>> entries;
  std::vector<std::string> numbered_keys;
};

// `\1` … `\N` (N the largest of the argument count, the parameter count and 9)
// with the arguments, then the parameter names with the arguments at their
// positions; a repeated key keeps its first place and takes the newest value.
SubstitutionTable build_substitution_table(const std::vector<std::string>& args,
                                           const std::vector<std::string>& params);

// Rewrites every dot-name of a body text that is not a dotted directive keyword
// to a full stop, the expansion suffix ("__m{n}_") and the name.
std::string uniquify_local_labels(std::string_view text, std::string_view suffix);

// Applies each key in table order; one left-to-right sweep per key, matching
// only where no ASCII letter, digit or underscore is directly before or after.
void apply_substitutions(std::string& text, const SubstitutionTable& table);
