#pragma once
// The built-in help topics and the help command.
#include <array>
#include <string_view>

struct HelpTopic {
  std::string_view name;
  std::string_view text;  // whole lines, each ending with a line end
};

// In their documented order (overview first); `list help` sorts the names.
extern const std::array<HelpTopic, 18> HELP_TOPICS;

// Prints the topic (looked up in lower case, empty meaning "overview") and an
// empty line; an unknown topic prints a notice and the overview. Returns 0 or 1.
int print_help_topic(std::string_view topic);
