; {{PROJECT_NAME}} - reading the controller.
;
; The D-pad moves a 16x16 figure over a dotted background, two pixels per
; frame, and A and B change its colour. pad_read (pad.inc) fills pad1_state
; (buttons held) and pad1_new (buttons just pressed) once per frame.

    .include "nes/nes.inc"

    NMI_ZP $00                  ; nmi_ready, nmi_count
    PAD_ZP $02                  ; pad1_state, pad1_prev, pad1_new
player_x   = $10
player_y   = $11
player_pal = $12

DEFINE SPEED     2
DEFINE MIN_X     8
DEFINE MAX_X     232
DEFINE MIN_Y     16
DEFINE MAX_Y     208
DEFINE DOT_TILE  $01
DEFINE FACE_TILE $10

    NES_HEADER 2, 1, 0, 0
    NES_PRG_BEGIN

RESET:
    NES_INIT
    LDA #120
    STA player_x
    LDA #112
    STA player_y
    PPU_CLEAR_NAMETABLE NAMETABLE_0, DOT_TILE
    PALETTE_UPLOAD palettes
    OAM_SET16 0, 112, FACE_TILE, SPR_PALETTE_0, 120
    PPU_SET_SCROLL 0, 0
    PPU_ENABLE_NMI
    PPU_ENABLE_BG_SPR

main_loop:
    JSR pad_read
    JSR move_player
    OAM_POS16 0, player_y, player_x
    NMI_WAIT_FRAME
    JMP main_loop

; D-pad: move within the screen; A and B: next or previous sprite palette.
move_player:
    PAD_HELD PAD_LEFT
    BEQ .right
    LDA player_x
    CMP #MIN_X+SPEED
    BCC .right
    SBC #SPEED                  ; carry is set
    STA player_x
.right:
    PAD_HELD PAD_RIGHT
    BEQ .up
    LDA player_x
    CMP #MAX_X-SPEED+1
    BCS .up
    ADC #SPEED                  ; carry is clear
    STA player_x
.up:
    PAD_HELD PAD_UP
    BEQ .down
    LDA player_y
    CMP #MIN_Y+SPEED
    BCC .down
    SBC #SPEED
    STA player_y
.down:
    PAD_HELD PAD_DOWN
    BEQ .colour
    LDA player_y
    CMP #MAX_Y-SPEED+1
    BCS .colour
    ADC #SPEED
    STA player_y
.colour:
    PAD_PRESSED PAD_A
    BEQ .back
    INC player_pal
.back:
    PAD_PRESSED PAD_B
    BEQ .attributes
    DEC player_pal
.attributes:
    LDA player_pal
    AND #3
    STA OAM_SHADOW+2            ; the four sprites of the figure
    STA OAM_SHADOW+6
    STA OAM_SHADOW+10
    STA OAM_SHADOW+14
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

    PAD_ROUTINES

palettes:
    PALETTE_ROW COLOR_BLACK, COLOR_DARK_GRAY, COLOR_GRAY, COLOR_WHITE
    PALETTE_ROW COLOR_BLACK, COLOR_DARK_GRAY, COLOR_GRAY, COLOR_WHITE
    PALETTE_ROW COLOR_BLACK, COLOR_DARK_GRAY, COLOR_GRAY, COLOR_WHITE
    PALETTE_ROW COLOR_BLACK, COLOR_DARK_GRAY, COLOR_GRAY, COLOR_WHITE
    PALETTE_ROW COLOR_BLACK, COLOR_YELLOW, COLOR_ORANGE, COLOR_WHITE
    PALETTE_ROW COLOR_BLACK, COLOR_LIME, COLOR_GREEN, COLOR_WHITE
    PALETTE_ROW COLOR_BLACK, COLOR_PINK, COLOR_RED, COLOR_WHITE
    PALETTE_ROW COLOR_BLACK, COLOR_CYAN, COLOR_BLUE, COLOR_WHITE

    NES_VECTORS NMI, RESET, IRQ

; Pattern table 0: a dot for the background (tile $01) and a face for the
; figure (tiles $10, $11, $20, $21).
    NES_CHR_BEGIN
    .org DOT_TILE*16
    CHR_TILE1 %00000000, %00000000, %00000000, %00011000, %00011000, %00000000, %00000000, %00000000
    .org FACE_TILE*16
    CHR_TILE1 %00000111, %00011111, %00111111, %01111111, %01110011, %11110011, %11111111, %11111111
    CHR_TILE1 %11100000, %11111000, %11111100, %11111110, %11001110, %11001111, %11111111, %11111111
    .org (FACE_TILE+16)*16
    CHR_TILE1 %11111111, %11011111, %11101111, %01110000, %01111111, %00111111, %00011111, %00000111
    CHR_TILE1 %11111111, %11111011, %11110111, %00001110, %11111110, %11111100, %11111000, %11100000
