; hello_nes.asm - "HELLO, NES!" on the screen, in one file.
;
; Builds with nothing but lib/nes_nrom.inc:
;     zavo6502 asm examples/hello_nes.asm -o hello.nes -I lib
; or with the installation's include directories:
;     zavo6502 asm examples/hello_nes.asm -o hello.nes --target nes-nrom
;
; The pattern table holds only the letters the message needs, so tile
; numbers are small indexes; `message` spells the text with them.

    .include "nes_nrom.inc"

    NROM_HEADER 0
    NROM_PRG

RESET:
    NROM_RESET
    NROM_VRAM $3F00             ; palette: dark blue backdrop, white letters
    LDX #0
.palette:
    LDA palette,X
    STA PPUDATA
    INX
    CPX #4
    BNE .palette
    NROM_VRAM $2000+12*32+10    ; row 12, column 10
    LDX #0
.letter:
    LDA message,X
    BMI .shown                  ; $FF ends the message
    STA PPUDATA
    INX
    BNE .letter
.shown:
    LDA #0
    STA PPUSCROLL
    STA PPUSCROLL
    LDA #$80                    ; NMI on
    STA PPUCTRL
    LDA #$0A                    ; background on
    STA PPUMASK
forever:
    JMP forever

NMI:
    RTI
IRQ:
    RTI

palette:
    .byte $01, $30, $10, $00
; tiles: 0 blank, 1 H, 2 E, 3 L, 4 O, 5 comma, 6 N, 7 S, 8 !
message:
    .byte 1, 2, 3, 3, 4, 5, 0, 6, 2, 7, 8, $FF

    NROM_VECTORS NMI, RESET, IRQ

    NROM_CHR
    .res 16, 0                                           ; 0: blank
    .byte $C6, $C6, $C6, $FE, $C6, $C6, $C6, $00, 0,0,0,0,0,0,0,0   ; 1: H
    .byte $FE, $C0, $C0, $FC, $C0, $C0, $FE, $00, 0,0,0,0,0,0,0,0   ; 2: E
    .byte $C0, $C0, $C0, $C0, $C0, $C0, $FE, $00, 0,0,0,0,0,0,0,0   ; 3: L
    .byte $7C, $C6, $C6, $C6, $C6, $C6, $7C, $00, 0,0,0,0,0,0,0,0   ; 4: O
    .byte $00, $00, $00, $00, $30, $30, $60, $00, 0,0,0,0,0,0,0,0   ; 5: ,
    .byte $C6, $E6, $F6, $DE, $CE, $C6, $C6, $00, 0,0,0,0,0,0,0,0   ; 6: N
    .byte $7C, $C0, $C0, $7C, $06, $06, $FC, $00, 0,0,0,0,0,0,0,0   ; 7: S
    .byte $30, $30, $30, $30, $30, $00, $30, $00, 0,0,0,0,0,0,0,0   ; 8: !
