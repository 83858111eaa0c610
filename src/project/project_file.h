#pragma once
// The project file zavo_project.toml: a handful of line rules (not TOML), the
// build section turned into a source list, and the combined source that
// stitches several sources into one assembly.
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

inline constexpr const char* PROJECT_FILE_NAME = "zavo_project.toml";
inline constexpr const char* COMBINED_SOURCE_NAME = "__zavo_combined.asm";

// A value is a text, a list of texts or a boolean.
using ProjectValue = std::variant<std::string, std::vector<std::string>, bool>;
using SectionTable = std::map<std::string, ProjectValue>;

struct ProjectTable {
  SectionTable top;                              // keys outside any section
  std::map<std::string, SectionTable> sections;  // by name, as written
  // The named section, or an empty table when the file has none.
  const SectionTable& section(const std::string& name) const;
};

// Parses the text of a project file (valid UTF-8).
ProjectTable parse_project_text(const std::string& text);
// Reads zavo_project.toml in project_dir. Throws AsmError.
ProjectTable read_project(const std::string& project_dir);

// Typed reads of one key of a section; a value of the wrong kind throws
// AsmError naming the section and the key.
std::optional<std::string> project_text(const SectionTable& table, const std::string& section,
                                        const std::string& key);
// A list, or a single text as a list of one; missing gives the empty list.
std::vector<std::string> project_text_list(const SectionTable& table, const std::string& section,
                                           const std::string& key);
// On for true or a non-empty text or list.
bool project_switch(const SectionTable& table, const std::string& key);

// The ordered, resolved source paths of a build section.
std::vector<std::string> project_sources_from_build(const std::string& project_dir,
                                                    const SectionTable& build);
// Backslashes to "/", then double quotes escaped with a backslash.
std::string quote_asm_path(const std::string& path);
// The combined source's text for the given sources.
std::string combined_source_text(const std::vector<std::string>& sources);
// Throws when a source is missing or its path cannot be named in an include
// line (the combined source could not name it).
void check_combined_sources(const std::vector<std::string>& sources);
// Checks the sources and writes the combined source to out_path; returns it.
std::string make_combined_source(const std::vector<std::string>& sources,
                                 const std::string& out_path);
