; {{PROJECT_NAME}} - an external CHR-ROM file and sprites.
;
; The whole pattern data comes from assets/chr/title_font.chr: its table 0
; holds bold title lettering for the background, its table 1 the plain font
; and sprite shapes (a face at tile $80, a ship at $82). The title is drawn
; from background tiles, the word "NES" and the two figures are sprites;
; the ship follows the D-pad. The other two files in assets/chr are an
; ASCII font and a blank bank to try with NES_CHR_FILE.

    .include "nes/nes.inc"

    NMI_ZP $00                  ; nmi_ready, nmi_count
    PAD_ZP $02                  ; pad1_state, pad1_prev, pad1_new
    TEXT_ZP $05                 ; text_ptr
ship_x = $10
ship_y = $11
face_x = $12
face_dx = $13

DEFINE FACE_TILE $80
DEFINE SHIP_TILE $82

    NES_HEADER 2, 1, 0, 0
    NES_PRG_BEGIN

RESET:
    NES_INIT
    LDA #120
    STA ship_x
    LDA #160
    STA ship_y
    LDA #40
    STA face_x
    LDA #1
    STA face_dx
    PALETTE_UPLOAD palettes
    PPU_CLEAR_NAMETABLE NAMETABLE_0, ' '
    PPU_PRINT_AT 6, 5, title
    PPU_PRINT_AT 5, 24, hint
    OAM_SET 0, 72, 'N', SPR_PALETTE_1, 108
    OAM_SET 1, 72, 'E', SPR_PALETTE_2, 124
    OAM_SET 2, 72, 'S', SPR_PALETTE_3, 140
    OAM_SET16 4, 110, FACE_TILE, SPR_PALETTE_0, 40
    OAM_SET16 8, 160, SHIP_TILE, SPR_PALETTE_1, 120
    PPU_SET_SCROLL 0, 0
    PPU_ENABLE_NMI PPUCTRL_SPR_1000     ; sprites from pattern table 1
    PPU_ENABLE_BG_SPR

main_loop:
    JSR pad_read
    PAD_HELD PAD_LEFT
    BEQ .right
    DEC ship_x
.right:
    PAD_HELD PAD_RIGHT
    BEQ .up
    INC ship_x
.up:
    PAD_HELD PAD_UP
    BEQ .down
    DEC ship_y
.down:
    PAD_HELD PAD_DOWN
    BEQ .face
    INC ship_y
.face:
    LDA face_x                  ; the face walks to and fro
    CLC
    ADC face_dx
    STA face_x
    CMP #40
    BCC .turn
    CMP #200
    BCC .place
.turn:
    LDA #0
    SEC
    SBC face_dx
    STA face_dx
.place:
    OAM_POS16 4, #110, face_x
    OAM_POS16 8, ship_y, ship_x
    NMI_WAIT_FRAME
    JMP main_loop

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
    PPU_TEXT_ROUTINES

title:  TEXT_STRING "CHR SPRITE DEMO"
hint:   TEXT_STRING "D-PAD MOVES THE SHIP"

palettes:
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_WHITE, COLOR_RED, COLOR_YELLOW
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_WHITE, COLOR_RED, COLOR_YELLOW
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_WHITE, COLOR_RED, COLOR_YELLOW
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_WHITE, COLOR_RED, COLOR_YELLOW
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_YELLOW, COLOR_BLACK, COLOR_BROWN
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_WHITE, COLOR_RED, COLOR_BLUE
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_LIME, COLOR_GREEN, COLOR_BLACK
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_PINK, COLOR_RED, COLOR_BLACK

    NES_VECTORS NMI, RESET, IRQ
    NES_CHR_FILE "assets/chr/title_font.chr"
