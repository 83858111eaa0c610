; {{PROJECT_NAME}} - printing text at run time.
;
; The strings below are written to the nametable by ppu_text_print, the
; routine that PPU_TEXT_ROUTINES emits, through PPU_PRINT_AT. The bottom line
; is rewritten in every vblank: the frame counter in hexadecimal, by
; ppu_text_hex from PPU_HEX_ROUTINES. The font is assets/chr/ascii_font.chr,
; whose tile numbers are the ASCII codes.

    .include "nes/nes.inc"

    NMI_ZP $00                  ; nmi_ready, nmi_count
    TEXT_ZP $02                 ; text_ptr

DEFINE COUNTER_COL 18
DEFINE COUNTER_ROW 22

    NES_HEADER 2, 1, 0, 0
    NES_PRG_BEGIN

RESET:
    NES_INIT
    PALETTE_UPLOAD palettes
    PPU_CLEAR_NAMETABLE NAMETABLE_0, ' '
    PPU_PRINT_AT 8, 4, title
    PPU_PRINT_AT 3, 8, line1
    PPU_PRINT_AT 3, 10, line2
    PPU_PRINT_AT 3, 12, line3
    PPU_PRINT_AT 3, 16, line4
    PPU_PRINT_AT 3, COUNTER_ROW, counter_label
    PPU_SET_SCROLL 0, 0
    PPU_ENABLE_NMI
    PPU_ENABLE_BG_SPR
main_loop:
    NMI_WAIT_FRAME
    JMP main_loop

NMI:
    NMI_BEGIN
    LDA nmi_ready
    BEQ .skip
    PPU_SET_ADDR NAMETABLE_0 + COUNTER_ROW*32 + COUNTER_COL
    LDA nmi_count
    JSR ppu_text_hex
    PPU_ENABLE_NMI
    PPU_SET_SCROLL 0, 0
.skip:
    NMI_END

IRQ:
    RTI

    PPU_TEXT_ROUTINES
    PPU_HEX_ROUTINES

title:          TEXT_STRING "TEXT DEMO"
line1:          TEXT_STRING "PPU_TEXT_ROUTINES PRINTS"
line2:          TEXT_STRING "0-TERMINATED STRINGS"
line3:          TEXT_STRING "AT ANY ROW AND COLUMN."
line4:          TEXT_STRING "abc xyz 0123456789 !?"
counter_label:  TEXT_STRING "FRAME COUNTER $"

palettes:
    PALETTE_ROW COLOR_BLACK, COLOR_WHITE, COLOR_GRAY, COLOR_DARK_GRAY
    PALETTE_ROW COLOR_BLACK, COLOR_WHITE, COLOR_GRAY, COLOR_DARK_GRAY
    PALETTE_ROW COLOR_BLACK, COLOR_WHITE, COLOR_GRAY, COLOR_DARK_GRAY
    PALETTE_ROW COLOR_BLACK, COLOR_WHITE, COLOR_GRAY, COLOR_DARK_GRAY
    PALETTE_ROW COLOR_BLACK, COLOR_WHITE, COLOR_GRAY, COLOR_DARK_GRAY
    PALETTE_ROW COLOR_BLACK, COLOR_WHITE, COLOR_GRAY, COLOR_DARK_GRAY
    PALETTE_ROW COLOR_BLACK, COLOR_WHITE, COLOR_GRAY, COLOR_DARK_GRAY
    PALETTE_ROW COLOR_BLACK, COLOR_WHITE, COLOR_GRAY, COLOR_DARK_GRAY

    NES_VECTORS NMI, RESET, IRQ
    NES_CHR_FILE "assets/chr/ascii_font.chr"
