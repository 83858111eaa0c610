; png_tiles - a screen drawn with tiles from a PNG image.
;
; assets/chr/background.png is a 128x128 indexed image: one pattern table of
; 256 tiles in reading order, pixel values by palette order. Tile 1 is a
; brick, 2 a heart, 3 a gem, and 4, 5, 20, 21 a face of 2x2 tiles.

    .include "nes/nes.inc"

TILE_BLANK = 0
TILE_BRICK = 1

    NES_HEADER 2, 1, 0, 0
    NES_PRG_BEGIN

RESET:
    NES_INIT
    PALETTE_UPLOAD_BG palette

    ; Nametable 0: two rows of bricks at the top and the bottom, blank
    ; between, then an attribute table of palette 0.
    PPU_SET_ADDR NAMETABLE_0
    LDA #TILE_BRICK
    LDX #64
    JSR put_tiles
    LDA #TILE_BLANK
    LDX #0                      ; 256
    JSR put_tiles
    JSR put_tiles
    JSR put_tiles
    LDX #64                     ; rows 2-27: 832 = 3 * 256 + 64
    JSR put_tiles
    LDA #TILE_BRICK
    LDX #64
    JSR put_tiles
    LDA #0
    LDX #64
    JSR put_tiles

    PPU_SET_ADDR NAMETABLE_0 + 10*32 + 8
    PPU_UPLOAD_N jewel_row, 16
    PPU_SET_ADDR NAMETABLE_0 + 14*32 + 15
    PPU_UPLOAD_N face_top, 2
    PPU_SET_ADDR NAMETABLE_0 + 15*32 + 15
    PPU_UPLOAD_N face_bottom, 2
    PPU_SET_ADDR NAMETABLE_0 + 19*32 + 8
    PPU_UPLOAD_N jewel_row + 1, 16

    PPU_SET_SCROLL 0, 0
    PPU_ENABLE_BG
forever:
    JMP forever

; Writes A to PPUDATA X times (X = 0: 256 times).
put_tiles:
    STA PPUDATA
    DEX
    BNE put_tiles
    RTS

NMI:
IRQ:
    RTI

palette:
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_GRAY, COLOR_RED, COLOR_WHITE
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_GRAY, COLOR_RED, COLOR_WHITE
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_GRAY, COLOR_RED, COLOR_WHITE
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_GRAY, COLOR_RED, COLOR_WHITE

jewel_row:
    .byte 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2
face_top:
    .byte 4, 5
face_bottom:
    .byte 20, 21

    NES_VECTORS NMI, RESET, IRQ

    NES_CHR_BEGIN
    .incbin "assets/chr/background.chr"    ; pattern table 0, from the PNG
