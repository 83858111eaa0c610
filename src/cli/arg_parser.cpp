/*
 * Parses a command line against a table of option specs and commands, and generates the usage and
 * help texts from that same table. The specs and commands must be added before parse is called. It
 * stores defaults, walks the arguments through find_long and find_short, then hands out
 * positionals and checks what is required. Errors go to one stream with exit status 2 and help
 * goes to the other with status 0; a successful parse leaves the exit status untouched.
 */
#include "cli/arg_parser.h"

#include <cctype>

namespace {

constexpr size_t HELP_COLUMN = 24;  // where help texts start in the generated help
constexpr size_t LINE_WIDTH = 79;

// "-5" and "-.5" are values, not options, so `--pad-fill -1` works.
bool is_negative_number(std::string_view a) {
  if (a.size() < 2 || a[0] != '-') return false;
  size_t i = 1;
  while (i < a.size() && std::isdigit(static_cast<unsigned char>(a[i]))) ++i;
  if (i == a.size()) return true;
  // A point needs at least one digit after it: "-.5" and "-1.5" pass, while "-5." and "-1.2.3" do
  // not and so look like options.
  if (a[i] != '.' || i + 1 == a.size()) return false;
  for (++i; i < a.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(a[i]))) return false;
  return true;
}

// A lone "-" is an ordinary value. "--" does count as an option here, so it cannot serve as the
// separate value of an option before it.
bool looks_like_option(std::string_view a) {
  return a.size() > 1 && a[0] == '-' && !is_negative_number(a);
}

std::string upper_field(std::string_view field) {
  std::string s(field);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The placeholder shown for a value: "{a,b}" when the choices are fixed, otherwise the field name,
// in capitals for an option ("output" becomes "OUTPUT") and as it stands for a positional.
std::string metavar(const OptionSpec& spec) {
  if (spec.choices.empty()) return spec.kind == ArgKind::positional ? std::string(spec.field)
                                                                      : upper_field(spec.field);
  std::string s = "{";
  for (size_t i = 0; i < spec.choices.size(); ++i) {
    if (i) s += ',';
    s += spec.choices[i];
  }
  return s + "}";
}

// How an argument is named in error messages: "-o/--output", "--target", "source".
std::string display_name(const OptionSpec& spec) {
  if (spec.kind == ArgKind::positional) return std::string(spec.field);
  if (spec.short_name.empty()) return std::string(spec.long_name);
  if (spec.long_name.empty()) return std::string(spec.short_name);
  return std::string(spec.short_name) + "/" + std::string(spec.long_name);
}

std::string quoted_choices(std::span<const std::string_view> choices) {
  std::string s;
  for (size_t i = 0; i < choices.size(); ++i) {
    if (i) s += ", ";
    s += "'" + std::string(choices[i]) + "'";
  }
  return s;
}

bool is_choice(std::span<const std::string_view> choices, std::string_view value) {
  // An empty list means the value is not restricted.
  if (choices.empty()) return true;
  for (std::string_view c : choices)
    if (c == value) return true;
  return false;
}

std::string invalid_choice(std::string_view name, std::string_view value,
                           std::span<const std::string_view> choices) {
  return "argument " + std::string(name) + ": invalid choice: '" + std::string(value) +
         "' (choose from " + quoted_choices(choices) + ")";
}

// "  -o OUTPUT, --output OUTPUT" then the help text at HELP_COLUMN, or on the
// next line when the left part is too wide.
void help_row(std::string& out, const std::string& left, std::string_view help) {
  std::string row = "  " + left;
  if (!help.empty()) {
    // Keeps at least two blanks before the help text. A row of 22 characters, the two leading ones
    // included, is padded to 24; one of 23 sends its help to the next line.
    if (row.size() + 2 <= HELP_COLUMN) {
      row.append(HELP_COLUMN - row.size(), ' ');
    } else {
      row += '\n';
      row.append(HELP_COLUMN, ' ');
    }
    row += help;
  }
  out += row + '\n';
}

}  // namespace

ArgParser::ArgParser(std::string prog, std::string description)
    : prog_(std::move(prog)), description_(std::move(description)) {
  // Registered first, so help leads the usage line and the option list.
  options_.push_back({ArgKind::flag, "help", "-h", "--help", false, {}, std::nullopt,
                      "show this help message and exit"});
}

// Order matters for positionals: parse hands out values in the order their specs were added.
void ArgParser::add(const OptionSpec& spec) { options_.push_back(spec); }

void ArgParser::add(std::span<const OptionSpec> specs) {
  for (const OptionSpec& s : specs) add(s);
}

void ArgParser::add_command(const CommandEntry& command) { commands_.push_back(command); }

std::string ArgParser::usage_error(std::string_view message) const {
  return format_usage() + prog_ + ": error: " + std::string(message) + "\n";
}

// An exact name wins at once, even over prefixes already collected, so "--out" stays usable beside
// "--output". Otherwise a prefix is accepted when just one long name starts with it. The split is
// at the first equals sign, so a value may contain more of them, and "--name=" attaches an empty
// value rather than none.
ArgParser::Found ArgParser::find_long(std::string_view arg) const {
  Found f;
  std::string_view name = arg;
  if (size_t eq = arg.find('='); eq != std::string_view::npos) {
    name = arg.substr(0, eq);
    f.attached = std::string(arg.substr(eq + 1));
  }
  std::vector<const OptionSpec*> prefixed;
  for (const OptionSpec& s : options_) {
    if (s.long_name.empty()) continue;
    if (s.long_name == name) {
      f.spec = &s;
      return f;
    }
    if (s.long_name.starts_with(name)) prefixed.push_back(&s);
  }
  if (prefixed.size() == 1) {
    f.spec = prefixed.front();
  } else if (prefixed.size() > 1) {
    f.error = "ambiguous option: " + std::string(name) + " could match ";
    for (size_t i = 0; i < prefixed.size(); ++i) {
      if (i) f.error += ", ";
      f.error += prefixed[i]->long_name;
    }
  }
  return f;
}

ArgParser::Found ArgParser::find_short(std::string_view arg) const {
  Found f;
  std::string_view head = arg.substr(0, 2);
  for (const OptionSpec& s : options_) {
    if (s.short_name.empty()) continue;
    if (arg == s.short_name) {
      f.spec = &s;
      return f;
    }
    // "-o=out.bin" names -o with the value after the equals sign.
    if (arg.starts_with(s.short_name) && arg.size() > 2 && arg[2] == '=') {
      f.spec = &s;
      f.attached = std::string(arg.substr(3));
      return f;
    }
    // Tested after the "=" form, which would otherwise leave the equals sign in the value.
    // "-oout.bin" attaches "out.bin", and "-vh" attaches "h", which parse reads as another flag.
    // The search goes on, since a later spec may match the whole argument.
    if (head == s.short_name) {
      f.spec = &s;
      f.attached = std::string(arg.substr(2));
    }
  }
  return f;
}

ParseOutcome ArgParser::parse(std::span<const std::string> args, std::ostream& out,
                              std::ostream& err) const {
  ParseOutcome r;
  auto fail = [&](std::string_view message) {
    err << usage_error(message);
    r.exit_status = 2;
    return r;
  };

  // Flags start as false, so their fields are present even when not given. Defaults go in before
  // the walk, so a given value replaces them. A default does not count as given: a required option
  // with one must still appear on the command line.
  for (const OptionSpec& s : options_) {
    if (is_help(&s)) continue;
    if (s.kind == ArgKind::flag) r.args.flags[std::string(s.field)] = false;
    if (s.default_value) r.args.values[std::string(s.field)] = std::string(*s.default_value);
  }

  std::vector<std::string> positionals;
  std::vector<std::string> unknown;
  // Specs given on the command line, compared by address when required options are checked.
  std::vector<const OptionSpec*> seen;
  bool only_positionals = false;

  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The first "--" is dropped and what follows is positional, even "-x" or a second "--".
    if (!only_positionals && a == "--") {
      only_positionals = true;
      continue;
    }
    if (only_positionals || !looks_like_option(a)) {
      // With commands registered, the first argument that is not an option names the command. What
      // follows is kept unparsed in rest: "-v build -o x" gives the command "build" and rest "-o",
      // "x". If no command is given, the field stays empty and parse reports no error for it.
      if (!commands_.empty() && r.args.command.empty()) {
        bool known = false;
        for (const CommandEntry& c : commands_) known = known || c.name == a;
        if (!known) {
          std::vector<std::string_view> names;
          for (const CommandEntry& c : commands_) names.push_back(c.name);
          return fail(invalid_choice("command", a, names));
        }
        r.args.command = a;
        r.rest.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
        break;
      }
      positionals.push_back(a);
      continue;
    }

    Found f = a.starts_with("--") ? find_long(a) : find_short(a);
    if (!f.error.empty()) return fail(f.error);
    // Collected instead of failing here, so a missing required argument is reported before unknown
    // ones.
    if (!f.spec) {
      unknown.push_back(a);
      continue;
    }
    // Single-dash flags may be bundled ("-vh"): walk the letters one by one.
    while (f.spec) {
      // Refers to the spec in options_, not to f, so it stays valid when f is replaced for the
      // next letter.
      const OptionSpec& s = *f.spec;
      if (is_help(&s) || s.kind == ArgKind::flag) {
        // Text attached to a single-dash flag is taken as more letters, unless this argument
        // begins with the flag and an equals sign. "-v=1" and "--verbose=1" try to give a flag a
        // value and are refused.
        bool bundled = f.attached && !a.starts_with("--") && !a.starts_with(std::string(s.short_name) + "=");
        if (f.attached && !bundled)
          return fail("argument " + display_name(s) + ": ignored explicit argument '" +
                      *f.attached + "'");
        // Help ends the parse at once, so later arguments and missing required ones are not
        // checked.
        if (is_help(&s)) {
          out << format_help();
          r.exit_status = 0;
          return r;
        }
        r.args.flags[std::string(s.field)] = true;
        seen.push_back(&s);
        if (!bundled || f.attached->empty()) break;
        // The remaining letters become a new short argument. For "-vo5", with v a flag and o
        // taking a value, the attached "o5" becomes "-o5", and the next round stores "5" for o.
        std::string next = "-" + *f.attached;
        f = find_short(next);
        if (!f.spec || next.substr(0, 2) != f.spec->short_name)
          return fail("argument " + display_name(s) + ": ignored explicit argument '" +
                      next.substr(1) + "'");
        continue;
      }
      std::string value;
      // An attached value is used even when empty. Otherwise the next argument is taken, and i
      // moves past it so it is not read again; "-5" qualifies, while "-x" gives the error.
      if (f.attached) {
        value = *f.attached;
      } else if (i + 1 < args.size() && !looks_like_option(args[i + 1])) {
        value = args[++i];
      } else {
        return fail("argument " + display_name(s) + ": expected one argument");
      }
      if (!is_choice(s.choices, value)) return fail(invalid_choice(display_name(s), value, s.choices));
      // Repeated options append to the one include list, whatever their field. For the others the
      // last value given wins.
      if (s.kind == ArgKind::repeat) r.args.include.push_back(value);
      else r.args.values[std::string(s.field)] = value;
      seen.push_back(&s);
      break;
    }
  }

  std::vector<std::string> missing;
  size_t next_positional = 0;
  for (const OptionSpec& s : options_) {
    if (s.kind == ArgKind::positional) {
      // An optional positional without a value keeps its default if it has one, and is otherwise
      // absent from values.
      if (next_positional < positionals.size()) {
        const std::string& value = positionals[next_positional++];
        if (!is_choice(s.choices, value)) return fail(invalid_choice(s.field, value, s.choices));
        r.args.values[std::string(s.field)] = value;
      } else if (s.required) {
        missing.push_back(std::string(s.field));
      }
    } else if (s.required) {
      bool given = false;
      for (const OptionSpec* g : seen) given = given || g == &s;
      if (!given) missing.push_back(display_name(s));
    }
  }
  if (!missing.empty()) {
    std::string m = "the following arguments are required: ";
    for (size_t i = 0; i < missing.size(); ++i) m += (i ? ", " : "") + missing[i];
    return fail(m);
  }
  // Positionals left over after the specs are filled join the unknown options, following them in
  // the message.
  for (size_t k = next_positional; k < positionals.size(); ++k) unknown.push_back(positionals[k]);
  if (!unknown.empty()) {
    std::string m = "unrecognized arguments:";
    for (const std::string& u : unknown) m += " " + u;
    return fail(m);
  }
  return r;
}

// Options come first, then commands, then positionals; square brackets mark what may be left out.
// An option is shown by its short name when it has one.
std::string ArgParser::format_usage() const {
  std::vector<std::string> parts;
  for (const OptionSpec& s : options_) {
    if (s.kind == ArgKind::positional) continue;
    std::string name(s.short_name.empty() ? s.long_name : s.short_name);
    std::string part = s.kind == ArgKind::flag ? name : name + " " + metavar(s);
    parts.push_back(s.required ? part : "[" + part + "]");
  }
  if (!commands_.empty()) {
    std::string names = "{";
    for (size_t i = 0; i < commands_.size(); ++i) names += (i ? "," : "") + std::string(commands_[i].name);
    parts.push_back(names + "}");
    parts.push_back("...");
  }
  for (const OptionSpec& s : options_) {
    if (s.kind != ArgKind::positional) continue;
    parts.push_back(s.required ? metavar(s) : "[" + metavar(s) + "]");
  }

  std::string head = "usage: " + prog_;
  std::string indent(head.size() + 1, ' ');
  std::string text = head;
  size_t line_len = head.size();
  for (const std::string& p : parts) {
    // The second condition keeps the first part beside the program name, and an overlong part is
    // not preceded by an empty line. With "usage: asm" the indent is 11: at length 70 a part of 8
    // characters just fits in 79, while one of 9 wraps and makes the new length 20.
    if (line_len + 1 + p.size() > LINE_WIDTH && line_len > indent.size()) {
      text += "\n" + indent + p;
      line_len = indent.size() + p.size();
    } else {
      text += " " + p;
      line_len += 1 + p.size();
    }
  }
  return text + "\n";
}

std::string ArgParser::format_help() const {
  std::string out = format_usage();
  if (!description_.empty()) out += "\n" + description_ + "\n";

  bool any_positional = false;
  for (const OptionSpec& s : options_) any_positional = any_positional || s.kind == ArgKind::positional;
  if (any_positional) {
    out += "\npositional arguments:\n";
    for (const OptionSpec& s : options_)
      if (s.kind == ArgKind::positional) help_row(out, metavar(s), s.help);
  }
  if (!commands_.empty()) {
    out += "\ncommands:\n";
    for (const CommandEntry& c : commands_) help_row(out, std::string(c.name), c.help);
  }
  out += "\noptions:\n";
  for (const OptionSpec& s : options_) {
    if (s.kind == ArgKind::positional) continue;
    std::string left;
    for (std::string_view name : {s.short_name, s.long_name}) {
      if (name.empty()) continue;
      if (!left.empty()) left += ", ";
      left += name;
      // The placeholder follows both names, as in "-o OUTPUT, --output OUTPUT"; a flag takes no
      // value and shows none.
      if (s.kind != ArgKind::flag) left += " " + metavar(s);
    }
    help_row(out, left, s.help);
  }
  return out;
}
