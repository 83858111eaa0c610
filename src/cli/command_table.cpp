/*
 * Defines the options of each command as constant tables and builds the parsers from them.
 * COMMANDS ties a command word to its help, up to three option groups and a handler; find_command
 * looks up a row and make_command_parser turns it into a parser. The main parser stops at the
 * command word, and the arguments after it are meant for the parser of that command. The legacy
 * form skips the command word and reads the assembler options directly.
 */
#include "cli/command_table.h"

#include "cli/asm_command.h"
#include "cli/description_tables.h"
#include "cli/discovery_commands.h"
#include "project/project_commands.h"

namespace {

using K = ArgKind;

// OptionSpec keeps only a span over its choices, so these lists need static storage; a list local
// to a function would leave the tables pointing at dead memory.
constexpr std::string_view ASM_TARGETS[] = {"plain6502", "nes-nrom"};
// With a single choice, `new --target` accepts nes-nrom and nothing else, which is also its
// default.
constexpr std::string_view NEW_TARGETS[] = {"nes-nrom"};
constexpr std::string_view LIST_WHATS[] = {"all", "templates", "sdk", "examples", "help"};
constexpr std::string_view EMU_LABEL_KINDS[] = {"fceux", "mesen", "all"};

// kind, field, short, long, required, choices, default, help
const OptionSpec ASM_OPTIONS[] = {
    {K::positional, "source", "", "", true, {}, {}, "input .s/.asm file"},
    {K::value, "output", "-o", "--output", true, {}, {}, "output binary/ROM file"},
    {K::repeat, "include", "-I", "--include", false, {}, {}, "include search path"},
    {K::value, "target", "", "--target", false, ASM_TARGETS, "plain6502", "target helper mode"},
    {K::value, "symbols", "", "--symbols", false, {}, {}, "write symbol map"},
    {K::value, "listing", "", "--listing", false, {}, {}, "write listing file"},
    {K::value, "mapfile", "", "--map", false, {}, {}, "write map file"},
    {K::value, "hexfile", "", "--hex", false, {}, {}, "write Intel HEX file"},
    {K::value, "bin_start", "", "--bin-start", false, {}, {},
     "absolute start address for padded binary, e.g. 8000h or $8000"},
    {K::value, "bin_end", "", "--bin-end", false, {}, {},
     "absolute exclusive end address for padded binary"},
    {K::value, "pad_fill", "", "--pad-fill", false, {}, "0FFh", "padding fill byte for ranged binary"},
    {K::value, "depfile", "", "--depfile", false, {}, {}, "write Makefile-style dependency file"},
    {K::flag, "warnings", "", "--warnings", false, {}, {}, "print warnings after successful assembly"},
    {K::flag, "verbose", "-v", "--verbose", false, {}, {}, ""},
    // Added after the documented options; its first letter is one no other
    // option of the parser starts with, so every abbreviation stays as it was.
    {K::value, "emu_labels", "", "--emu-labels", false, EMU_LABEL_KINDS, {},
     "also write emulator debug labels beside the output: FCEUX name lists "
     "(OUTPUT.ram.nl, OUTPUT.0.nl, ...), a Mesen .mlb file, or all of them"},
    // The one option whose letter another shares: --d no longer means
    // --depfile (--de still does).
    {K::value, "dbgfile", "", "--dbgfile", false, {}, {},
     "write source-level debug info in the format ld65 writes with --dbgfile (for Mesen)"},
};

// The accepted template names come from the description table, so a row added there also becomes a
// valid --template value. The default "hello" is spelled out here and has to be changed by hand if
// that row is renamed.
const OptionSpec NEW_OPTIONS[] = {
    {K::positional, "name", "", "", true, {}, {}, "project directory name"},
    {K::value, "target", "", "--target", false, NEW_TARGETS, "nes-nrom", ""},
    {K::value, "template", "", "--template", false, TEMPLATE_NAMES, "hello", ""},
};

// Shared by build, run and audit. The default "." makes the current directory the project when no
// argument is given.
const OptionSpec PROJECT_DIR_ARG[] = {
    {K::positional, "project_dir", "", "", false, {}, ".", ""},
};

// A group of its own, because run shows it between the project directory and the build options,
// while build does not have it at all.
const OptionSpec EMULATOR_OPTION[] = {
    {K::value, "emulator", "", "--emulator", false, {}, {},
     "emulator executable, e.g. fceux, mesen, nestopia"},
};

// build and run; run adds --emulator after the project directory.
const OptionSpec BUILD_OPTIONS[] = {
    {K::flag, "listing", "", "--listing", false, {}, {}, ""},
    {K::flag, "map", "", "--map", false, {}, {}, ""},
    {K::flag, "symbols", "", "--symbols", false, {}, {}, ""},
    {K::flag, "hex", "", "--hex", false, {}, {}, ""},
    {K::value, "bin_start", "", "--bin-start", false, {}, {}, ""},
    {K::value, "bin_end", "", "--bin-end", false, {}, {}, ""},
    {K::value, "pad_fill", "", "--pad-fill", false, {}, "0FFh", ""},
    {K::value, "depfile", "", "--depfile", false, {}, {}, "write Makefile-style dependency file"},
    {K::flag, "print_plan", "", "--print-plan", false, {}, {},
     "print project sources, include paths and output"},
    {K::flag, "dry_run", "", "--dry-run", false, {}, {}, "do not assemble; useful with --print-plan"},
    {K::flag, "warnings", "", "--warnings", false, {}, {}, "print warnings after successful build"},
    {K::flag, "verbose", "-v", "--verbose", false, {}, {}, ""},
};

// The long options start with different letters, and none with the h of --help, so one letter is
// enough to abbreviate each: --t means --tree. A new option that shares a letter would make that
// short form ambiguous.
const OptionSpec LIST_OPTIONS[] = {
    {K::positional, "what", "", "", false, LIST_WHATS, "all", ""},
    {K::flag, "long", "", "--long", false, {}, {}, "show descriptions"},
    {K::flag, "deps", "", "--deps", false, {}, {}, "show direct .include dependencies for SDK modules"},
    {K::flag, "tree", "", "--tree", false, {}, {}, "show SDK include tree"},
};

// There is no choices list, so the parser passes on whatever module text it gets, and finding the
// module is left to the handler.
const OptionSpec SDK_INFO_OPTIONS[] = {
    {K::positional, "module", "", "", true, {}, {}, "module path, e.g. nes/game.inc or game.inc"},
};

// Unlike `new --template`, the name is not checked against TEMPLATE_NAMES here; an unknown one
// reaches the handler.
const OptionSpec TEMPLATE_INFO_OPTIONS[] = {
    {K::positional, "name", "", "", true, {}, {}, "template name, e.g. block_breaker"},
};

// A bare `help` selects the topic "overview". Topics have no choices list, so an unknown one
// passes the parser.
const OptionSpec HELP_OPTIONS[] = {
    {K::positional, "topic", "", "", false, {}, "overview", ""},
};

// Belongs to the main parser only, so --version is recognised before a command word and not after
// one.
const OptionSpec MAIN_OPTIONS[] = {
    {K::flag, "version", "", "--version", false, {}, {}, "show version"},
};

}  // namespace

// A row with fewer than three groups leaves the remaining spans empty. A new command also needs a
// larger array size here and in the header, and its word in COMMAND_WORDS, which decides whether
// the main parser is used at all. The same option name can differ in kind between rows: asm takes
// a path after --listing and stores it in values, while build treats --listing as a flag and
// stores it in flags, so handlers cannot read the two alike.
const std::array<CommandSpec, 10> COMMANDS = {{
    {"asm", "assemble a source file", {ASM_OPTIONS}, asm_command},
    {"new", "create a NES project from a template", {NEW_OPTIONS}, new_project},
    {"build", "build an zavo_project.toml project", {PROJECT_DIR_ARG, BUILD_OPTIONS}, build_project},
    {"run", "build and launch emulator if configured",
     {PROJECT_DIR_ARG, EMULATOR_OPTION, BUILD_OPTIONS}, run_project},
    {"list", "list available templates, SDK modules, examples, or help topics", {LIST_OPTIONS},
     list_command},
    {"sdk-info", "show one SDK module description, dependencies, macros and defines",
     {SDK_INFO_OPTIONS}, sdk_info_command},
    {"template-info", "show files and description for one project template",
     {TEMPLATE_INFO_OPTIONS}, template_info_command},
    {"doctor", "check installation layout and show environment summary", {}, doctor_command},
    {"audit", "check a project: source order, includes and asset references", {PROJECT_DIR_ARG},
     audit_project},
    {"help", "show detailed help topic", {HELP_OPTIONS}, nullptr},
}};

// The asm row of COMMANDS uses the same table, so an option added to ASM_OPTIONS appears in both
// the legacy form and the command.
void add_asm_args(ArgParser& parser) { parser.add(ASM_OPTIONS); }

ArgParser make_legacy_parser() {
  ArgParser p("zavo6502", "ZAVO6502 v2.0 - 6502/NES oriented assembler");
  add_asm_args(p);
  return p;
}

// Adding the commands makes the first positional argument a command word. They are added in table
// order, and what follows the word comes back in the rest field of the outcome.
ArgParser make_main_parser() {
  ArgParser p("zavo6502", "ZAVO6502 v2.0 - 6502/NES SDK development tool");
  p.add(MAIN_OPTIONS);
  for (const CommandSpec& c : COMMANDS) p.add_command({c.name, c.help});
  return p;
}

// The program name includes the command, for example "zavo6502 run". Groups are added in row
// order, so run gets project_dir, then --emulator, then --listing and the other build options.
ArgParser make_command_parser(const CommandSpec& command) {
  ArgParser p("zavo6502 " + std::string(command.name), std::string(command.help));
  for (std::span<const OptionSpec> group : command.option_groups) p.add(group);
  return p;
}

// The match is exact: unlike long options, command words have no abbreviations. The result points
// into the constant table and stays valid for the whole run; an unknown name gives nullptr.
const CommandSpec* find_command(std::string_view name) {
  for (const CommandSpec& c : COMMANDS)
    if (c.name == name) return &c;
  return nullptr;
}
