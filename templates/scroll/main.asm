; {{PROJECT_NAME}} - a colourful background scrolling sideways, and a figure
; moved with the D-pad.
;
; The scene is two screens wide (assets/bg/scroll_demo.nam: 2 x 960 tiles,
; assets/bg/scroll_demo.atr: 2 x 64 attribute bytes), loaded into nametables
; $2000 and $2400; with vertical mirroring they lie side by side, so the
; horizontal scroll wraps round seamlessly. The background scrolls one pixel
; per frame; RIGHT doubles the speed and LEFT stops it; the D-pad also
; moves the figure.

    .include "nes/nes.inc"

    NMI_ZP $00                  ; nmi_ready, nmi_count
    PAD_ZP $02                  ; pad1_state, pad1_prev, pad1_new
scroll_x  = $10                 ; 0..255 within the nametable
scroll_nt = $11                 ; 0: $2000 on the left, 1: $2400
player_x  = $12
player_y  = $13

DEFINE MIN_X     8
DEFINE MAX_X     232
DEFINE MIN_Y     16
DEFINE MAX_Y     200
DEFINE FACE_TILE $80

    NES_HEADER 2, 1, 0, NES_MIRROR_VERTICAL
    NES_PRG_BEGIN

RESET:
    NES_INIT
    LDA #60
    STA player_x
    LDA #120
    STA player_y
    PALETTE_UPLOAD palettes
    PPU_SET_ADDR NAMETABLE_0
    PPU_UPLOAD_256 scene
    PPU_UPLOAD_256 scene+$100
    PPU_UPLOAD_256 scene+$200
    PPU_UPLOAD_N scene+$300, 192
    PPU_UPLOAD_N scene_attributes, 64
    PPU_SET_ADDR NAMETABLE_1
    PPU_UPLOAD_256 scene+960
    PPU_UPLOAD_256 scene+960+$100
    PPU_UPLOAD_256 scene+960+$200
    PPU_UPLOAD_N scene+960+$300, 192
    PPU_UPLOAD_N scene_attributes+64, 64
    OAM_SET16 0, 120, FACE_TILE, SPR_PALETTE_0, 60
    PPU_SET_SCROLL 0, 0
    PPU_ENABLE_NMI PPUCTRL_SPR_1000
    PPU_ENABLE_BG_SPR

main_loop:
    JSR pad_read
    PAD_HELD PAD_LEFT           ; LEFT holds the scroll still
    BNE .player
    JSR scroll_step
    PAD_HELD PAD_RIGHT          ; RIGHT adds a second step
    BEQ .player
    JSR scroll_step
.player:
    JSR move_player
    OAM_POS16 0, player_y, player_x
    NMI_WAIT_FRAME
    JMP main_loop

; One pixel to the right; past 255 the other nametable comes first.
scroll_step:
    INC scroll_x
    BNE .done
    LDA scroll_nt
    EOR #1
    STA scroll_nt
.done:
    RTS

move_player:
    PAD_HELD PAD_LEFT
    BEQ .right
    LDA player_x
    CMP #MIN_X+1
    BCC .right
    DEC player_x
.right:
    PAD_HELD PAD_RIGHT
    BEQ .up
    LDA player_x
    CMP #MAX_X
    BCS .up
    INC player_x
.up:
    PAD_HELD PAD_UP
    BEQ .down
    LDA player_y
    CMP #MIN_Y+1
    BCC .down
    DEC player_y
.down:
    PAD_HELD PAD_DOWN
    BEQ .moved
    LDA player_y
    CMP #MAX_Y
    BCS .moved
    INC player_y
.moved:
    RTS

NMI:
    NMI_BEGIN
    LDA nmi_ready
    BEQ .skip
    OAM_DMA $02
    LDA #PPUCTRL_NMI | PPUCTRL_SPR_1000
    ORA scroll_nt               ; nametable select bit 0
    STA PPUCTRL
    LDA scroll_x
    STA PPUSCROLL
    LDA #0
    STA PPUSCROLL
.skip:
    NMI_END

IRQ:
    RTI

    PAD_ROUTINES

palettes:
    PALETTE_ROW COLOR_SKY, COLOR_WHITE, COLOR_YELLOW, COLOR_BLUE           ; sky, clouds, stars, text
    PALETTE_ROW COLOR_SKY, COLOR_LIME, COLOR_GREEN, COLOR_DARK_GREEN       ; hills
    PALETTE_ROW COLOR_SKY, COLOR_ORANGE, COLOR_BROWN, COLOR_DARK_RED       ; bricks, checker
    PALETTE_ROW COLOR_SKY, COLOR_BROWN, COLOR_GREEN, COLOR_DARK_GREEN      ; grass, earth
    PALETTE_ROW COLOR_SKY, COLOR_YELLOW, COLOR_BLACK, COLOR_BROWN          ; the figure
    PALETTE_ROW COLOR_SKY, COLOR_WHITE, COLOR_RED, COLOR_BLUE
    PALETTE_ROW COLOR_SKY, COLOR_WHITE, COLOR_RED, COLOR_BLUE
    PALETTE_ROW COLOR_SKY, COLOR_WHITE, COLOR_RED, COLOR_BLUE

scene:
    .incbin "assets/bg/scroll_demo.nam"
scene_attributes:
    .incbin "assets/bg/scroll_demo.atr"

    NES_VECTORS NMI, RESET, IRQ
    NES_CHR_FILE "assets/chr/scroll_demo.chr"
