; An NROM program written by hand: header, 32 KB PRG with vectors, CHR from
; a binary file. It paints a blue backdrop and a row of four tiles.
    .include "defs.inc"

    .segment "HEADER", origin=0, size=16, fill=0
    .byte "NES", $1A, 2, 1, 0, 0
    .res 8, 0

    .segment "PRG", origin=$8000, size=$8000, fill=$FF
reset:
    SEI
    CLD
    LDX #$FF
    TXS
    INX
    STX PPUCTRL
    STX PPUMASK
    WAIT_VBL
    WAIT_VBL
    SET_VRAM $3F00
    LDA #BACKDROP
    STA PPUDATA
    LDA #TILE_COLOURS
    STA PPUDATA
    STA PPUDATA
    STA PPUDATA
    SET_VRAM $2000 + 10*32 + 12
    LDX #0
.next:
    LDA row,X
    BEQ .shown
    STA PPUDATA
    INX
    BNE .next
.shown:
    LDA #0
    STA PPUSCROLL
    STA PPUSCROLL
    STA PPUCTRL
    LDA #%00001010              ; background on
    STA PPUMASK
.forever:
    JMP .forever

nmi:
irq:
    RTI

row:
    .byte 1, 2, 1, 2, 0

    .org $FFFA
    .word nmi, reset, irq

    .segment "CHR", origin=0, size=$2000
    .incbin "tiles.chr"
