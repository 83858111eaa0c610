; {{PROJECT_NAME}} - what the assembler's diagnostics look like.
;
; As it comes, this program builds and runs (a bar that moves to and fro),
; but `zavo6502 build --warnings` reports:
;   - unused labels (old_title_screen, debug_marker): defined, never used;
;   - a suspicious zero-page symbol: SCRATCH_ZP says zero page, but its
;     value $0300 lies outside $00-$FF.
;
; ---------------------------------------------------------------------------
; THE SWITCH: set SHOW_TYPO_ERROR to 1 and build again. A line that refers to
; "player_xx" (a misspelling of player_x) is then assembled, and the build
; stops with the error, the source lines around it and a hint:
;     Did you mean: player_x, player_dx ?
DEFINE SHOW_TYPO_ERROR 0
; ---------------------------------------------------------------------------

    .include "nes/nes.inc"

    NMI_ZP $00                  ; nmi_ready, nmi_count
player_x  = $10
player_dx = $11
DEFINE SCRATCH_ZP $0300         ; warning: named _ZP but not in the zero page
DEFINE BAR_TILE   $01

    NES_HEADER 2, 1, 0, 0
    NES_PRG_BEGIN

RESET:
    NES_INIT
    LDA #100
    STA player_x
    LDA #1
    STA player_dx
    STA SCRATCH_ZP
    PALETTE_UPLOAD palettes
    OAM_SET 0, 116, BAR_TILE, SPR_PALETTE_0, 100
    OAM_SET 1, 116, BAR_TILE, SPR_PALETTE_0, 108
    PPU_SET_SCROLL 0, 0
    PPU_ENABLE_NMI
    PPU_ENABLE_BG_SPR

main_loop:
    LDA player_x
    CLC
    ADC player_dx
    STA player_x
    CMP #16
    BCC .turn
    CMP #232
    BCC .place
.turn:
    LDA #0
    SEC
    SBC player_dx
    STA player_dx
.place:
    IF SHOW_TYPO_ERROR
    LDA player_xx               ; the misspelt name
    ENDIF
    OAM_POS 0, #116, player_x
    CLC
    ADC #8
    STA OAM_SHADOW+7            ; the bar's right half
    NMI_WAIT_FRAME
    JMP main_loop

debug_marker:                   ; warning: unused label
    NOP

old_title_screen:               ; warning: unused label
    RTS

NMI:
    NMI_BEGIN
    LDA nmi_ready
    BEQ .skip
    OAM_DMA $02
.skip:
    NMI_END

IRQ:
    RTI

palettes:
    PALETTE_ROW COLOR_DARK_RED, COLOR_WHITE, COLOR_GRAY, COLOR_BLACK
    PALETTE_ROW COLOR_DARK_RED, COLOR_WHITE, COLOR_GRAY, COLOR_BLACK
    PALETTE_ROW COLOR_DARK_RED, COLOR_WHITE, COLOR_GRAY, COLOR_BLACK
    PALETTE_ROW COLOR_DARK_RED, COLOR_WHITE, COLOR_GRAY, COLOR_BLACK
    PALETTE_ROW COLOR_DARK_RED, COLOR_YELLOW, COLOR_ORANGE, COLOR_WHITE
    PALETTE_ROW COLOR_DARK_RED, COLOR_YELLOW, COLOR_ORANGE, COLOR_WHITE
    PALETTE_ROW COLOR_DARK_RED, COLOR_YELLOW, COLOR_ORANGE, COLOR_WHITE
    PALETTE_ROW COLOR_DARK_RED, COLOR_YELLOW, COLOR_ORANGE, COLOR_WHITE

    NES_VECTORS NMI, RESET, IRQ

; Pattern table 0: a solid bar tile.
    NES_CHR_BEGIN
    .org BAR_TILE*16
    CHR_TILE1 %11111111, %11111111, %11111111, %11111111, %11111111, %11111111, %11111111, %11111111
