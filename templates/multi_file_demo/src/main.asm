; main.asm - reset, the main loop and the ROM layout. The build joins the
; sources in the order zavo_project.toml lists them: main.asm, game.asm,
; sound.asm, vectors.asm; this file comes first, so it includes the SDK and
; the shared names for all of them.

    .include "nes/nes.inc"
    .include "zeropage.inc"

    NES_HEADER 2, 1, 0, 0
    NES_PRG_BEGIN

RESET:
    NES_INIT
    APU_INIT
    JSR game_init               ; game.asm
    PPU_CLEAR_NAMETABLE NAMETABLE_0, STAR_TILE
    PALETTE_UPLOAD palettes
    PPU_SET_SCROLL 0, 0
    PPU_ENABLE_NMI
    PPU_ENABLE_BG_SPR

main_loop:
    JSR pad_read
    JSR game_update             ; game.asm
    JSR sound_update            ; sound.asm
    NMI_WAIT_FRAME
    JMP main_loop

palettes:
    PALETTE_ROW COLOR_BLACK, COLOR_GRAY, COLOR_DARK_GRAY, COLOR_WHITE
    PALETTE_ROW COLOR_BLACK, COLOR_GRAY, COLOR_DARK_GRAY, COLOR_WHITE
    PALETTE_ROW COLOR_BLACK, COLOR_GRAY, COLOR_DARK_GRAY, COLOR_WHITE
    PALETTE_ROW COLOR_BLACK, COLOR_GRAY, COLOR_DARK_GRAY, COLOR_WHITE
    PALETTE_ROW COLOR_BLACK, COLOR_LIME, COLOR_GREEN, COLOR_WHITE
    PALETTE_ROW COLOR_BLACK, COLOR_LIME, COLOR_GREEN, COLOR_WHITE
    PALETTE_ROW COLOR_BLACK, COLOR_LIME, COLOR_GREEN, COLOR_WHITE
    PALETTE_ROW COLOR_BLACK, COLOR_LIME, COLOR_GREEN, COLOR_WHITE
