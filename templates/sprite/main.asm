; {{PROJECT_NAME}} - sprites through OAM DMA.
;
; Four 16x16 figures, each made of four 8x8 sprites, bounce around the
; screen. The main loop moves them in the OAM shadow page $0200 and the NMI
; handler copies that page to the PPU with OAM DMA once per frame.

    .include "nes/nes.inc"

    NMI_ZP $00                  ; nmi_ready, nmi_count
fig_x  = $10                    ; four bytes each, one per figure
fig_y  = $14
fig_dx = $18
fig_dy = $1C

DEFINE FIGURES   4
DEFINE FACE_TILE $10            ; tiles $10, $11, $20, $21
DEFINE MIN_X     8
DEFINE MAX_X     232
DEFINE MIN_Y     16
DEFINE MAX_Y     208

    NES_HEADER 2, 1, 0, 0
    NES_PRG_BEGIN

RESET:
    NES_INIT
    LDX #FIGURES*4-1            ; start positions and directions
.copy:
    LDA start_table,X
    STA fig_x,X
    DEX
    BPL .copy
    OAM_SET16 0, 40, FACE_TILE, SPR_PALETTE_0, 40
    OAM_SET16 4, 80, FACE_TILE, SPR_PALETTE_1, 120
    OAM_SET16 8, 140, FACE_TILE, SPR_PALETTE_2, 60
    OAM_SET16 12, 180, FACE_TILE, SPR_PALETTE_3, 180
    PALETTE_UPLOAD palettes
    PPU_SET_SCROLL 0, 0
    PPU_ENABLE_NMI
    PPU_ENABLE_BG_SPR

main_loop:
    JSR move_figures
    OAM_POS16 0, fig_y, fig_x
    OAM_POS16 4, fig_y+1, fig_x+1
    OAM_POS16 8, fig_y+2, fig_x+2
    OAM_POS16 12, fig_y+3, fig_x+3
    NMI_WAIT_FRAME
    JMP main_loop

; Moves every figure one step and turns it round at the screen edges.
move_figures:
    LDX #FIGURES-1
.figure:
    LDA fig_x,X
    CLC
    ADC fig_dx,X
    STA fig_x,X
    CMP #MIN_X
    BCC .turn_x
    CMP #MAX_X
    BCC .move_y
.turn_x:
    LDA #0
    SEC
    SBC fig_dx,X
    STA fig_dx,X
.move_y:
    LDA fig_y,X
    CLC
    ADC fig_dy,X
    STA fig_y,X
    CMP #MIN_Y
    BCC .turn_y
    CMP #MAX_Y
    BCC .next
.turn_y:
    LDA #0
    SEC
    SBC fig_dy,X
    STA fig_dy,X
.next:
    DEX
    BPL .figure
    RTS

NMI:
    NMI_BEGIN
    LDA nmi_ready               ; only a finished frame goes to the PPU
    BEQ .skip
    OAM_DMA $02
.skip:
    NMI_END

IRQ:
    RTI

start_table:
    .byte 40, 120, 60, 180      ; fig_x
    .byte 40, 80, 140, 180      ; fig_y
    .byte 1, $FF, 2, $FE        ; fig_dx
    .byte 1, 2, $FF, $FE        ; fig_dy

palettes:
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_WHITE, COLOR_GRAY, COLOR_DARK_GRAY
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_WHITE, COLOR_GRAY, COLOR_DARK_GRAY
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_WHITE, COLOR_GRAY, COLOR_DARK_GRAY
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_WHITE, COLOR_GRAY, COLOR_DARK_GRAY
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_YELLOW, COLOR_ORANGE, COLOR_BLACK
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_LIME, COLOR_GREEN, COLOR_BLACK
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_PINK, COLOR_RED, COLOR_BLACK
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_CYAN, COLOR_BLUE, COLOR_BLACK

    NES_VECTORS NMI, RESET, IRQ

; Pattern table 0: a round face as tiles $10, $11 (top) and $20, $21
; (bottom), drawn in colour 1.
    NES_CHR_BEGIN
    .org FACE_TILE*16
    CHR_TILE1 %00000111, %00011111, %00111111, %01111111, %01110011, %11110011, %11111111, %11111111
    CHR_TILE1 %11100000, %11111000, %11111100, %11111110, %11001110, %11001111, %11111111, %11111111
    .org (FACE_TILE+16)*16
    CHR_TILE1 %11111111, %11011111, %11101111, %01110000, %01111111, %00111111, %00011111, %00000111
    CHR_TILE1 %11111111, %11111011, %11110111, %00001110, %11111110, %11111100, %11111000, %11100000
