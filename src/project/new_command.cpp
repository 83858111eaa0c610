// The new command: a project directory from an installed template.
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "base/asm_error.h"
#include "base/unicode_text.h"
#include "cli/install_dir.h"
#include "base/file_write.h"
#include "project/build_plan.h"
#include "project/project_commands.h"
#include "project/project_paths.h"
#include "project/tree_copy.h"

namespace fs = std::filesystem;

namespace {

// Builds the result apart from the text being searched, so inserted text is not scanned again and
// `to` may contain `from`. `from` must not be empty, or the search would never advance.
void replace_all(std::string& text, const std::string& from, const std::string& to) {
  std::string out;
  size_t start = 0;
  for (size_t at; (at = text.find(from, start)) != std::string::npos; start = at + from.size()) {
    out.append(text, start, at - start);
    out += to;
  }
  out.append(text, start);
  text = std::move(out);
}

// A top-level template file: placeholders filled in, LF line ends.
void write_filled_template(const std::string& src, const std::string& dst,
                           const std::string& project_name, const std::string& target) {
  std::string error;
  auto bytes = read_file_bytes(src, &error);
  if (!bytes) throw AsmError(error);
  if (!is_valid_utf8(*bytes)) throw AsmError("template file is not valid UTF-8 text: " + src);
  std::string text;
  text.reserve(bytes->size());
  for (size_t i = 0; i < bytes->size(); ++i) {
    char c = (*bytes)[i];
    if (c == '\r') {
      // Skips the LF of a CR LF pair so that it yields one line end; a lone CR becomes LF as well.
      if (i + 1 < bytes->size() && (*bytes)[i + 1] == '\n') ++i;
      c = '\n';
    }
    text += c;
  }
  replace_all(text, "{{PROJECT_NAME}}", project_name);
  replace_all(text, "{{TARGET}}", target);
  write_file_atomic(dst, text);
}

// The destination and template checks come before the first directory is made, so a refused
// request creates nothing. A failure during copying leaves the entries already written in place.
int create(const CliArgs& args) {
  std::string dest = resolve_path(args.get_or("name", "."));
  std::error_code ec;
  if (fs::exists(dest, ec)) {
    if (!fs::is_directory(dest, ec)) {
      throw AsmError("destination exists and is not a directory: " + dest);
    }
    auto it = fs::directory_iterator(dest, ec);
    if (ec) throw AsmError("cannot read directory " + dest + ": " + ec.message());
    // An iterator equal to the end one means the directory is empty, which is accepted.
    if (it != fs::directory_iterator()) {
      std::cerr << "ERROR: destination already exists and is not empty: " << dest << "\n";
      return 1;
    }
  }
  std::string template_name = args.get_or("template", "hello");
  std::string target = args.get_or("target", "nes-nrom");
  std::string template_path = join_path(template_dir(), template_name);
  if (!fs::is_directory(template_path, ec)) {
    std::cerr << "ERROR: unknown template: " << template_name << "\n";
    return 1;
  }

  make_directories(dest);
  // Taken from the resolved path, so the default "." gives the directory's real name.
  std::string project_name = last_component(dest);
  // Stepping with an error code stops the loop instead of throwing, so ec must be tested after it.
  // The loop body uses its own code, kind, to keep ec intact.
  for (auto it = fs::directory_iterator(template_path, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    std::string name = it->path().filename().string();
    std::string from = template_path + "/" + name;
    std::string to = join_path(dest, name);
    std::error_code kind;
    if (fs::is_directory(from, kind)) {
      // Subdirectories are copied without being given the project name or target, so placeholders
      // are filled in only for top-level files.
      copy_tree(from, to);
    } else {
      write_filled_template(from, to, project_name, target);
    }
  }
  if (ec) throw AsmError("cannot read directory " + template_path + ": " + ec.message());
  // Runs after the copy; a directory the template already brought is simply accepted.
  for (const char* sub : {"build", "assets/chr", "assets/palettes"}) {
    make_directories(join_path(dest, sub));
  }

  std::cout << "OK: created " << dest << "\n"
            << "Next:\n"
            << "  cd " << dest << "\n"
            << "  " << program_path() << " build --listing --map --symbols\n";
  return 0;
}

}  // namespace

// Refusals that return 1 and failures that throw both end as status 1, the latter printed with the
// prefix.
int new_project(const CliArgs& args) {
  int status = report_failures("ERROR: ", [&] { return create(args); });
  std::cout.flush();
  return status;
}
