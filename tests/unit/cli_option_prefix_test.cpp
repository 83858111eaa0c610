// Long options may be shortened to any prefix that fits one option only.
// Options added later must not take any such abbreviation away: every prefix
// that was unique among the original options of a parser still has to name
// the same option with the options the parsers have now.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/command_table.h"

namespace {

// The long options each parser had before any later addition, "--help" first.
struct Baseline {
  std::string parser;  // "" legacy, "main", or a command name
  std::vector<std::string> longs;
};

const std::vector<std::string> ASM_LONGS = {
    "--help", "--output", "--include", "--target", "--symbols", "--listing", "--map",
    "--hex", "--bin-start", "--bin-end", "--pad-fill", "--depfile", "--warnings", "--verbose"};
const std::vector<std::string> BUILD_LONGS = {
    "--help", "--listing", "--map", "--symbols", "--hex", "--bin-start", "--bin-end",
    "--pad-fill", "--depfile", "--print-plan", "--dry-run", "--warnings", "--verbose"};

std::vector<Baseline> baselines() {
  std::vector<std::string> run = BUILD_LONGS;
  run.push_back("--emulator");
  return {
      {"", ASM_LONGS},
      {"asm", ASM_LONGS},
      {"main", {"--help", "--version"}},
      {"new", {"--help", "--target", "--template"}},
      {"build", BUILD_LONGS},
      {"run", run},
      {"list", {"--help", "--long", "--deps", "--tree"}},
      {"sdk-info", {"--help"}},
      {"template-info", {"--help"}},
      {"doctor", {"--help"}},
      {"audit", {"--help"}},
      {"help", {"--help"}},
  };
}

ArgParser parser_for(const std::string& name) {
  if (name.empty()) return make_legacy_parser();
  if (name == "main") return make_main_parser();
  return make_command_parser(*find_command(name));
}

// The option spec with this long name in the parser's current table.
const OptionSpec* current_spec(const std::string& parser, const std::string& long_name) {
  std::vector<std::span<const OptionSpec>> groups;
  if (parser.empty() || parser == "asm") {
    groups.assign(find_command("asm")->option_groups.begin(), find_command("asm")->option_groups.end());
  } else if (parser != "main") {
    const CommandSpec* c = find_command(parser);
    groups.assign(c->option_groups.begin(), c->option_groups.end());
  }
  for (std::span<const OptionSpec> g : groups)
    for (const OptionSpec& s : g)
      if (s.long_name == long_name) return &s;
  return nullptr;
}

// The one accepted loss: --dbgfile (asm and the bare form) shares its first
// letter with --depfile, so "--d" alone names neither any more.
bool accepted_loss(const std::string& parser, const std::string& prefix) {
  return (parser.empty() || parser == "asm") && prefix == "--d";
}

// Every prefix ("--x" and longer) that named exactly one original option, or
// that is an original option's full name.
std::vector<std::pair<std::string, std::string>> unique_prefixes(const std::vector<std::string>& longs) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const std::string& name : longs) {
    for (size_t len = 3; len <= name.size(); ++len) {
      std::string prefix = name.substr(0, len);
      int matches = 0;
      for (const std::string& other : longs) matches += other.starts_with(prefix) ? 1 : 0;
      if (matches == 1 || prefix == name) out.emplace_back(prefix, name);
    }
  }
  return out;
}

TEST(OptionPrefixes, EveryOriginalUniquePrefixStillNamesItsOption) {
  size_t checked = 0;
  for (const Baseline& b : baselines()) {
    ArgParser parser = parser_for(b.parser);
    for (const auto& [prefix, name] : unique_prefixes(b.longs)) {
      SCOPED_TRACE("parser '" + b.parser + "', " + prefix + " for " + name);
      if (accepted_loss(b.parser, prefix)) continue;
      std::vector<std::string> args;
      // Required arguments, given in their other spellings.
      if (b.parser.empty() || b.parser == "asm") args = {"game.asm", "-o", "first.nes"};
      if (b.parser == "new") args = {"g"};
      if (b.parser == "sdk-info") args = {"nes.inc"};
      if (b.parser == "template-info") args = {"hello"};
      std::ostringstream out, err;
      if (name == "--help") {
        args.push_back(prefix);
        ParseOutcome r = parser.parse(args, out, err);
        EXPECT_EQ(r.exit_status, 0) << err.str();
        EXPECT_TRUE(out.str().starts_with("usage: ")) << out.str();
        ++checked;
        continue;
      }
      if (b.parser == "main") {
        args = {prefix};
        ParseOutcome r = parser.parse(args, out, err);
        ASSERT_FALSE(r.exit_status) << err.str();
        EXPECT_TRUE(r.args.flag("version"));
        ++checked;
        continue;
      }
      const OptionSpec* spec = current_spec(b.parser, name);
      ASSERT_NE(spec, nullptr);
      std::string value = spec->choices.empty() ? "v" + std::to_string(checked)
                                                : std::string(spec->choices.back());
      args.push_back(prefix);
      if (spec->kind != ArgKind::flag) args.push_back(value);
      ParseOutcome r = parser.parse(args, out, err);
      ASSERT_FALSE(r.exit_status) << err.str();
      const std::string field(spec->field);
      switch (spec->kind) {
        case ArgKind::flag: {
          EXPECT_TRUE(r.args.flag(field));
          // No other flag was set by the abbreviation.
          for (const auto& [f, on] : r.args.flags) {
            if (f != field) {
              EXPECT_FALSE(on) << f;
            }
          }
          break;
        }
        case ArgKind::repeat:
          EXPECT_EQ(r.args.include, std::vector<std::string>{value});
          break;
        case ArgKind::value:
          EXPECT_EQ(r.args.get(field), value);
          break;
        case ArgKind::positional:
          ADD_FAILURE() << "a long option cannot be positional";
      }
      ++checked;
    }
  }
  // 12 parsers: a sanity floor so an empty enumeration cannot pass.
  EXPECT_GT(checked, 150u);
}

// The options added since: they are longer than "--" plus one letter that no
// original option of the same parser starts with, so they share no prefix
// with the originals, and they resolve by their full names.
TEST(OptionPrefixes, AddedOptionsShareNoPrefixWithTheOriginals) {
  for (const Baseline& b : baselines()) {
    if (b.parser == "main") continue;
    std::vector<std::span<const OptionSpec>> groups;
    const CommandSpec* c = find_command(b.parser.empty() ? "asm" : b.parser);
    groups.assign(c->option_groups.begin(), c->option_groups.end());
    for (std::span<const OptionSpec> g : groups) {
      for (const OptionSpec& s : g) {
        if (s.long_name.empty()) continue;
        std::string name(s.long_name);
        if (std::find(b.longs.begin(), b.longs.end(), name) != b.longs.end()) continue;
        for (const std::string& original : b.longs) {
          if (name == "--dbgfile" && original == "--depfile" && accepted_loss(b.parser, "--d"))
            continue;
          EXPECT_NE(original.substr(0, 3), name.substr(0, 3))
              << name << " shares its first letter with " << original << " in '" << b.parser << "'";
        }
      }
    }
  }
}

// The accepted loss itself: "--d" is ambiguous where --dbgfile exists, and
// "--de" and "--db" name one option each.
TEST(OptionPrefixes, DashDashDIsAmbiguousBesideDbgfile) {
  for (const std::string parser : {"", "asm"}) {
    SCOPED_TRACE("parser '" + parser + "'");
    ArgParser p = parser_for(parser);
    std::ostringstream out, err;
    const std::vector<std::string> args = {"game.asm", "-o", "g.nes", "--d", "x"};
    ParseOutcome r = p.parse(args, out, err);
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_NE(err.str().find("ambiguous option: --d could match --depfile, --dbgfile"),
              std::string::npos)
        << err.str();
    for (const auto& [prefix, field] : {std::pair<std::string, std::string>{"--de", "depfile"},
                                        {"--db", "dbgfile"}}) {
      std::ostringstream o, e;
      const std::vector<std::string> given = {"game.asm", "-o", "g.nes", prefix, "x.d"};
      ParseOutcome ok = p.parse(given, o, e);
      ASSERT_FALSE(ok.exit_status) << e.str();
      EXPECT_EQ(ok.args.get(field), "x.d") << prefix;
    }
  }
}

}  // namespace
