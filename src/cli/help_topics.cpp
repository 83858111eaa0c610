// The built-in help topics, one raw text per topic. Each text is whole lines,
// every one ending with a line end; the line break right after the opening
// delimiter only keeps the text readable here and is not part of it.
#include "cli/help_topics.h"

namespace {

// Drops the line break that follows the opening delimiter.
constexpr std::string_view topic_text(std::string_view raw) { return raw.substr(1); }

}  // namespace

// The array size is part of the type declared in the header: when a topic is added or removed,
// change the 18 in both places. One entry too many does not compile, while one too few leaves an
// empty topic at the end. Each raw text must start with a line break, because topic_text() drops
// the first character whatever it is. Names must be lower case, since print_help_topic() lowers
// what the user typed, and "overview" must stay, as it is the fallback for unknown names. The
// views point at string literals, which live as long as the program.
const std::array<HelpTopic, 18> HELP_TOPICS = {{
    {"overview", topic_text(R"txt(
ZAVO6502 v2.0 - 6502/NES SDK assembler

Usage:
  zavo6502 SOURCE.asm -o OUT.bin [options]       legacy assemble mode
  zavo6502 asm SOURCE.asm -o OUT.bin [options]   assemble mode
  zavo6502 new NAME --target nes-nrom [--template hello|sprite|pad|sound|ppu|chr_sprite|text|scroll|side_scroll|mml_sound|action_game|map_collision|galaxy_shooter|block_breaker]
  zavo6502 build [PROJECT_DIR] [--listing] [--map] [--symbols]
  zavo6502 run [PROJECT_DIR] [--emulator fceux]
  zavo6502 help [topic]

Main topics:
  directives, nes, sdk, diagnostics, ppu, chr, sprites, nmi, mml, game, templates, examples, pseudo, options, project, multi

Discovery commands:
  zavo6502 list templates
  zavo6502 list sdk --long --deps
  zavo6502 list templates --long
  zavo6502 list examples
  zavo6502 sdk-info nes/game.inc
  zavo6502 template-info block_breaker
  zavo6502 doctor
  zavo6502 audit [PROJECT_DIR]
)txt")},

    {"directives", topic_text(R"txt(
Assembler directives:
  .include "file.inc"       Include source/library file
  .incbin "file.bin"[,off[,size]]
  .segment "NAME", origin=$8000, size=$8000, fill=$FF
  .org $C000
  .byte/.db/.dm values       Emit bytes or strings
  .word/.dw values           Emit little-endian words
  .ascii/.text "ABC"         Emit ASCII text
  .res/.ds count[,fill]      Reserve/fill bytes
  .macro NAME a,b / .endm    Define macro
  .if expr / .else / .endif  Conditional assembly
  .align boundary[,fill]     Align current PC
  .assert expr[,"message"]   Build-time assertion
  DEFINE X value, X EQU value, X = value

Expression examples: $20, 20h, %10101010, label+1, <label, >label
)txt")},

    {"nes", topic_text(R"txt(
NES / Famicom target notes:
  --target nes-nrom adds SDK include paths and expects an iNES style ROM layout.
  Standard NROM memory layout:
    HEADER segment: 16 bytes
    PRG segment:    origin $8000, size $8000 for 32KB PRG-ROM
    CHR segment:    8KB CHR-ROM, usually pattern table data or zeros

Common registers are defined in sdk/nes/nes.inc:
  PPUCTRL=$2000, PPUMASK=$2001, PPUSTATUS=$2002, PPUADDR=$2006, PPUDATA=$2007
  OAMDMA=$4014, JOY1=$4016, JOY2=$4017
)txt")},

    {"project", topic_text(R"txt(
Project build file v1.8:
  zavo_project.toml can use either a single source or multiple sources.

  Single source, legacy compatible:
    [build]
    source = "main.asm"
    output = "build/game.nes"
    include_paths = ["."]

  Multi-source aggregation, v1.4+:
    [build]
    sources = ["src/main.asm", "src/game.asm", "src/sound.asm"]
    output = "build/game.nes"
    include_paths = ["src", "assets"]
    depfile = "build/game.d"

  Build diagnostics:
    zavo6502 build mygame --print-plan
    zavo6502 build mygame --dry-run --print-plan
    zavo6502 build mygame --depfile build/game.d

  Note: this is source aggregation, not relocatable object linking yet.
  Labels are still assembled in one address space, which is simple and NES-friendly.
)txt")},

    {"multi", topic_text(R"txt(
Multi-file project workflow:
  Create a demonstration project:
    zavo6502 new mf --target nes-nrom --template multi_file_demo
    zavo6502 build mf --listing --map --symbols --depfile mf/build/mf.d

  Recommended file split:
    src/main.asm      reset, main loop, vectors
    src/zeropage.inc  RAM/ZP symbols
    src/ppu.asm       PPU helper routines
    src/game.asm      game logic
    src/sound.asm     APU/MML hooks

  Use .include for shared constants and macros.
  Use zavo_project.toml [build] sources=[...] for file order.
  File order matters because this is single-pass style source aggregation.
)txt")},

    {"diagnostics", topic_text(R"txt(
ZAVO6502 v1.7+ diagnostics:
  Source-aware error messages include file, line number and nearby source lines.
  Undefined symbols show close-name suggestions when possible.
  Duplicate labels are reported with the first definition location.
  Branch out-of-range errors include a fix hint.
  Include cycles are detected during source loading.

Useful commands:
  zavo6502 build mygame --warnings
  zavo6502 build mygame --print-plan
  zavo6502 asm src/main.asm -o out.nes --target nes-nrom --warnings

Typical fixes:
  undefined symbol  -> check spelling/include order/DEFINE
  duplicate label   -> rename label or convert to local label .loop
  branch too far    -> use JMP or invert the branch condition
)txt")},

    {"sdk", topic_text(R"txt(
NES Mini SDK include files:
  nes/nes.inc       Umbrella include for most SDK macros
  nes/nrom.inc      iNES/NROM header and memory map helpers
  nes/ppu.inc       PPU initialization, VRAM address, nametable/fill/scroll helpers
  nes/palette.inc   Palette upload and palette definition helper macros
  nes/pad.inc       Controller read routine and zero-page variables
  nes/sprite.inc    OAM DMA, OAM clear, sprite definition helper macros
  nes/nmi.inc       NMI frame flag and wait/update framework
  nes/chr.inc       CHR-ROM include/fill helpers
  nes/apu.inc       Very small beep/noise helper macros
  nes/memory.inc    Clear/copy/fill helpers
  nes/vectors.inc   Vector table helper
  nes/game.inc      Small standard game skeleton helper, introduced in v1.8

Typical source:
  .include "nes/nes.inc"
  NES_HEADER 2, 1, 0, 0
  NES_PRG_BEGIN
  RESET:
      NES_INIT
      WAIT_VBLANK
      JMP RESET
  NMI: RTI
  IRQ: RTI
  NES_VECTORS NMI, RESET, IRQ
  NES_CHR_EMPTY
)txt")},

    {"library", topic_text(R"txt(
v2.0 library/project management:
  list templates --long       Show all project templates with descriptions
  list sdk --long --deps      Show SDK modules, descriptions and direct include dependencies
  list sdk --tree             Show a simple include tree
  sdk-info nes/game.inc       Show macros/defines/dependencies for one module
  template-info block_breaker Show files and description for one template

The nes/game.inc and related modules are now the standard library layer used by v2.0 SDK templates.
It does not hide the NES, but it gives shared constants and project skeleton macros
for small action/shooter/breaker style samples.
)txt")},

    {"templates", topic_text(R"txt(
Project templates:
  Use `zavo6502 list templates --long` for descriptions.

  hello   Minimal bootable NROM ROM
  sprite      Sprite DMA / OAM skeleton
  pad         Controller input demo skeleton
  sound       Simple APU beep skeleton
  ppu         Palette + nametable helper demo
  chr_sprite  External CHR-ROM + sprite demo
  scroll      Colorful BG scroll + controller sprite demo
  side_scroll  Horizontal BG scroll + tiny MML music demo
  mml_sound    Tiny MML/APU sound-only demo
  action_game  v0.8 action-game skeleton: metatile-like BG, collision, jump, animation, SFX
  map_collision v0.9: block/metatile collision map, walls, holes, column ground table, debug beeps
  galaxy_shooter  v1.1+: small Galaxian-style shooter sample
  block_breaker    v1.3+: Rainbow block breaker game sample
  multi_file_demo  v1.4+: multi-source project structure sample
  block_breaker_sdk v2.0: SDK-oriented multi-source block breaker skeleton
  shooter_sdk       v2.0: SDK-oriented multi-source shooter skeleton

Create a project:
  zavo6502 new mygame --target nes-nrom --template sprite

Build it:
  cd mygame
  ../zavo6502 build
)txt")},

    {"pseudo", topic_text(R"txt(
Pseudo instructions:
  INC16 addr              Increment 16-bit little-endian word
  DEC16 addr              Decrement 16-bit little-endian word
  MOV16 dst, src          Copy 16-bit word
  PUSH A|X|Y              Push register
  POP A|X|Y               Pop register
  CLEAR dst, count        Clear memory region
  MEMCPY dst, src, count  Copy memory region
)txt")},

    {"ppu", topic_text(R"txt(
PPU SDK quick reference:
  NES_INIT                 CPU/PPU/APU minimum reset state
  WAIT_VBLANK              Wait until PPUSTATUS bit7 is set
  PPU_DISABLE              Disable rendering
  PPU_ENABLE_BG_SPR        Enable background and sprites
  PPU_ENABLE_NMI           Enable NMI in PPUCTRL
  PPU_SET_ADDR $2000       Set VRAM address through PPUADDR
  PPU_SET_SCROLL 0, 0      Set scroll X/Y
  PPU_FILL_256 $24         Write 256 bytes of one tile value to PPUDATA
  PPU_UPLOAD_256 label     Upload 256 bytes from CPU ROM/RAM to PPUDATA
)txt")},

    {"chr", topic_text(R"txt(
CHR-ROM helper macros:
  NES_CHR_EMPTY            Emit one blank 8KB CHR-ROM bank
  NES_CHR_FILE "assets/chr/file.chr"
                           Include exactly 8KB pattern data as CHR-ROM
  NES_CHR_FILL value       Fill an 8KB CHR-ROM bank with one byte

Project templates create ready-to-build assets. v0.7 side_scroll also auto-compiles assets/mml/*.mml to .inc during build.
)txt")},

    {"sprites", topic_text(R"txt(
Sprite/OAM helper macros:
  SPRITE_ZP $00            Reserve SDK zero-page variables
  OAM_HIDE_ALL             Fill OAM page $0200-$02FF with hidden Y=$FE
  OAM_SET index,y,tile,attr,x
                           Define one hardware sprite in shadow OAM
  OAM_DMA $02              Copy page $0200 to hardware OAM
)txt")},

    {"nmi", topic_text(R"txt(
NMI framework helper macros:
  NMI_ZP base              Reserve nmi_ready/nmi_count flags
  NMI_BEGIN                Start NMI handler and increment frame count
  NMI_END                  Finish NMI handler with RTI
  NMI_WAIT_FRAME           Busy-wait until the next NMI frame

This is intentionally small: it gives a stable frame heartbeat without hiding
too much 6502/NES behavior from the programmer.
)txt")},

    {"options", topic_text(R"txt(
Important options:
  -I PATH                 Add include search path
  --target nes-nrom       Add NES SDK paths and NROM conventions
  --symbols FILE          Write symbols
  --listing FILE          Write assembly listing
  --map FILE              Write map file
  --hex FILE              Write Intel HEX file
  --bin-start EXPR        Force binary start address
  --bin-end EXPR          Force binary exclusive end address
  --pad-fill EXPR         Fill byte for ranged binary
  --verbose               Print extra information
)txt")},

    {"mml", topic_text(R"txt(
Tiny MML support, v0.7:
  MML files in assets/mml/*.mml are auto-compiled to assets/mml/*.inc during project build.
  Supported commands: T tempo, O octave, L default length, V volume, CDEFGAB notes, R rest, > octave up, < octave down, #/+ sharp, - flat, dotted notes.
  Example:
    T150 O4 L8 C D E G A > C R8 < A G E D C R4

  In assembly:
    .include "mml/hero_theme.inc"
    APU_MUSIC_ZP $000C
    APU_INIT
    APU_MUSIC_START hero_theme
    JSR apu_music_update
    APU_MUSIC_ROUTINES
)txt")},

    {"game", topic_text(R"txt(
v1.1 game/map/shooter skeleton notes:
  Templates: action_game, map_collision
  Features: metatile-like BG assets, two nametables, horizontal scroll, floor/platform collision, block column ground table, wall/hole response, jump, 16x16 sprite animation, B-button SFX, and tiny MML music.
  Controls in FCEUX: D-pad left/right scrolls, A jumps, B plays SFX, START restarts music.

  Create and build:
    zavo6502 new game09 --target nes-nrom --template map_collision
    zavo6502 build game09 --listing --map --symbols
)txt")},

    {"examples", topic_text(R"txt(
Examples:
  Assemble a single file:
    zavo6502 asm examples/hello_nes.asm -o hello.nes -I lib --symbols hello.sym --listing hello.lst --map hello.map

  Create and build a project:
    zavo6502 new testcart --target nes-nrom --template hello
    zavo6502 build testcart --listing --map --symbols

  Build with explicit emulator command later:
    zavo6502 run testcart --emulator fceux
)txt")},
}};
