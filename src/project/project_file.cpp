#include "project/project_file.h"

#include <filesystem>
#include <system_error>

#include "base/asm_error.h"
#include "asm/text/text_scan.h"
#include "base/unicode_text.h"
#include "base/file_write.h"
#include "project/project_paths.h"

namespace {

bool double_quoted(std::string_view s) { return !s.empty() && s.front() == '"' && s.back() == '"'; }

// The text between the outer quotes; a lone quote gives the empty text.
std::string unquote(std::string_view s) {
  return s.size() < 2 ? std::string() : std::string(s.substr(1, s.size() - 2));
}

ProjectValue parse_value(std::string_view raw) {
  if (double_quoted(raw)) return unquote(raw);
  if (raw.size() >= 2 && raw.front() == '[' && raw.back() == ']') {
    std::vector<std::string> items;
    std::string_view inner = trim_view(raw.substr(1, raw.size() - 2));
    if (inner.empty()) return items;
    for (std::string& item : split_args(inner)) {
      items.push_back(double_quoted(item) ? unquote(item) : std::move(item));
    }
    return items;
  }
  std::string lower = ascii_lower(raw);
  if (lower == "true") return true;
  if (lower == "false") return false;
  return std::string(raw);
}

const char* kind_name(const ProjectValue& v) {
  if (std::holds_alternative<bool>(v)) return "a boolean";
  if (std::holds_alternative<std::string>(v)) return "a text";
  return "a list";
}

[[noreturn]] void wrong_kind(const std::string& section, const std::string& key,
                             const char* expected, const ProjectValue& v) {
  throw AsmError(std::string(PROJECT_FILE_NAME) + ": [" + section + "] " + key + " must be " +
                 expected + ", not " + kind_name(v));
}

}  // namespace

const SectionTable& ProjectTable::section(const std::string& name) const {
  static const SectionTable empty;
  auto it = sections.find(name);
  return it == sections.end() ? empty : it->second;
}

ProjectTable parse_project_text(const std::string& text) {
  ProjectTable project;
  SectionTable* current = nullptr;
  for (const std::string& raw_line : split_text_lines(text)) {
    std::string_view line(raw_line);
    size_t hash = line.find('#');
    if (hash != std::string_view::npos) line = line.substr(0, hash);
    line = trim_view(line);
    if (line.empty()) continue;
    if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
      std::string name(trim_view(line.substr(1, line.size() - 2)));
      SectionTable& table = project.sections[name];
      current = name.empty() ? nullptr : &table;
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string key(trim_view(line.substr(0, eq)));
    ProjectValue value = parse_value(trim_view(line.substr(eq + 1)));
    (current ? *current : project.top)[key] = std::move(value);
  }
  return project;
}

ProjectTable read_project(const std::string& project_dir) {
  std::string path = join_path(project_dir, PROJECT_FILE_NAME);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) throw AsmError("project file not found: " + path);
  std::string error;
  auto bytes = read_file_bytes(path, &error);
  if (!bytes) throw AsmError(error);
  if (!is_valid_utf8(*bytes)) throw AsmError("project file is not valid UTF-8 text: " + path);
  return parse_project_text(*bytes);
}

std::optional<std::string> project_text(const SectionTable& table, const std::string& section,
                                        const std::string& key) {
  auto it = table.find(key);
  if (it == table.end()) return std::nullopt;
  if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  wrong_kind(section, key, "a text", it->second);
}

std::vector<std::string> project_text_list(const SectionTable& table, const std::string& section,
                                           const std::string& key) {
  auto it = table.find(key);
  if (it == table.end()) return {};
  if (auto* s = std::get_if<std::string>(&it->second)) return {*s};
  if (auto* l = std::get_if<std::vector<std::string>>(&it->second)) return *l;
  wrong_kind(section, key, "a text or a list of texts", it->second);
}

bool project_switch(const SectionTable& table, const std::string& key) {
  auto it = table.find(key);
  if (it == table.end()) return false;
  if (auto* b = std::get_if<bool>(&it->second)) return *b;
  if (auto* s = std::get_if<std::string>(&it->second)) return !s->empty();
  return !std::get<std::vector<std::string>>(it->second).empty();
}

std::vector<std::string> project_sources_from_build(const std::string& project_dir,
                                                    const SectionTable& build) {
  std::vector<std::string> items;
  auto it = build.find("sources");
  if (it != build.end()) {
    if (std::holds_alternative<bool>(it->second)) {
      wrong_kind("build", "sources", "a text or a list of texts", it->second);
    }
    items = project_text_list(build, "build", "sources");
    if (items.size() == 1 && items[0].empty() &&
        std::holds_alternative<std::string>(it->second)) {
      items.clear();  // sources = "" counts as missing
    }
  }
  if (items.empty()) items.push_back(project_text(build, "build", "source").value_or("main.asm"));
  std::vector<std::string> sources;
  sources.reserve(items.size());
  for (const std::string& item : items) sources.push_back(resolve_path(join_path(project_dir, item)));
  return sources;
}

std::string quote_asm_path(const std::string& path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    if (c == '\\') out += '/';
    else if (c == '"') out += "\\\"";
    else out += c;
  }
  return out;
}

std::string combined_source_text(const std::vector<std::string>& sources) {
  std::string text =
      "; Auto-generated by ZAVO6502 v1.7 multi-source builder.\n"
      "; Do not edit this file. Edit zavo_project.toml [build] sources instead.\n"
      "\n";
  for (const std::string& src : sources) text += ".include \"" + quote_asm_path(src) + "\"\n";
  return text;
}

void check_combined_sources(const std::vector<std::string>& sources) {
  for (const std::string& src : sources) {
    std::error_code ec;
    if (!std::filesystem::exists(src, ec)) throw AsmError("source file not found: " + src);
  }
  // An include line ends its file name at the first double quote and cannot
  // span lines, and quoting turns a backslash into "/": such a path would name
  // some other file, so refuse it plainly.
  for (const std::string& src : sources) {
    if (src.find_first_of("\"\\") != std::string::npos || split_text_lines(src).size() != 1) {
      throw AsmError("source path cannot be named in an include line: " + src);
    }
  }
}

std::string make_combined_source(const std::vector<std::string>& sources,
                                 const std::string& out_path) {
  make_directories(parent_path(out_path));
  check_combined_sources(sources);
  write_file_atomic(out_path, combined_source_text(sources));
  return out_path;
}
