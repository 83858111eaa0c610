; {{PROJECT_NAME}} - palette and nametable.
;
; At start-up, with rendering off, the program uploads a full palette and a
; prepared nametable (assets/nametables/title_screen.nam: 960 tiles and the
; 64-byte attribute table) whose text uses the ASCII font in
; assets/chr/ascii_font.chr. Each "PALETTE n" row shows the three colours of
; background palette n. Then it turns rendering on and waits in a loop.

    .include "nes/nes.inc"

    NMI_ZP $00                  ; nmi_ready, nmi_count

    NES_HEADER 2, 1, 0, 0
    NES_PRG_BEGIN

RESET:
    NES_INIT
    PALETTE_UPLOAD palettes
    PPU_SET_ADDR NAMETABLE_0
    PPU_UPLOAD_1K title_screen
    PPU_SET_SCROLL 0, 0
    PPU_ENABLE_NMI
    PPU_ENABLE_BG_SPR
main_loop:
    NMI_WAIT_FRAME
    JMP main_loop

NMI:
    NMI_BEGIN
    NMI_END

IRQ:
    RTI

palettes:
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_WHITE, COLOR_SKY, COLOR_BLUE          ; border, text
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_YELLOW, COLOR_ORANGE, COLOR_BROWN
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_LIME, COLOR_GREEN, COLOR_DARK_GREEN
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_PINK, COLOR_RED, COLOR_DARK_RED
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_WHITE, COLOR_GRAY, COLOR_DARK_GRAY
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_WHITE, COLOR_GRAY, COLOR_DARK_GRAY
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_WHITE, COLOR_GRAY, COLOR_DARK_GRAY
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_WHITE, COLOR_GRAY, COLOR_DARK_GRAY

title_screen:
    .incbin "assets/nametables/title_screen.nam"

    NES_VECTORS NMI, RESET, IRQ
    NES_CHR_FILE "assets/chr/ascii_font.chr"
