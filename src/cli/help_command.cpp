/*
 * Looks up one built-in help text by its lower-cased name and prints it; a name that is not found
 * gives a notice, the overview text and status 1.
 */
#include <iostream>
#include <string>

#include "base/unicode_text.h"
#include "cli/help_topics.h"

namespace {

// Exact comparison, so the names in the table must be lower case to match the lowered key. The
// pointer refers into the table itself; null means no such topic.
const HelpTopic* find_topic(std::string_view key) {
  for (const HelpTopic& t : HELP_TOPICS)
    if (t.name == key) return &t;
  return nullptr;
}

}  // namespace

int print_help_topic(std::string_view topic) {
  std::string key = topic.empty() ? std::string("overview") : to_lower(topic);
  if (const HelpTopic* t = find_topic(key)) {
    std::cout << t->text << '\n';
    return 0;
  }
  // The result is used without a null check, so the table must keep an entry called "overview".
  std::cout << "Unknown help topic: " << topic << "\n\n" << find_topic("overview")->text << '\n';
  return 1;
}
