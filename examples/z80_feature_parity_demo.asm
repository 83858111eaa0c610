; z80_feature_parity_demo.asm - a tour of the assembler: segments and
; origins, every directive, macros with named and numbered parameters,
; local labels, conditional assembly and the expression language.
;
;     zavo6502 asm examples/z80_feature_parity_demo.asm -o tour.bin \
;         --symbols tour.sym --listing tour.lst --map tour.map --hex tour.hex

    .include "tour_defs.inc"            ; constants and SWAP_BYTES

; --- constants: =, DEFINE, EQU (tour_defs.inc) and expressions -------------
AREA      = SCREEN_W * SCREEN_H / (TILE_SIZE * TILE_SIZE)   ; 960 tiles
HEX_FORMS = $FF + 0FFh + 0xFF + %11111111 + 0b1111_1111 + 0o377 + 255
CHAR_A    = 'A'                         ; 65
SHIFTED   = 1 << 4 | 3                  ; 19
MASKED    = ($1234 & $FF00) >> 8        ; $12
NEGATIVE  = -7 // 2                     ; -4, rounded toward minus infinity
REMAINDER = -7 % 3                      ; 2, the sign of the divisor
TRUTH     = (3 > 2) and not (1 == 2)    ; 1
CHAINED   = 1 < 2 <= 2                  ; 1
DEBUG     = 0

; --- macros: named parameters (SWAP_BYTES) and numbered ones (\1, \2) -----
.macro STORE_PAIR
    LDA #\1
    STA \2
    LDA #>\1
    STA \2+1
.endm

MACRO WAIT_LOOP count                   ; a local label per expansion
    LDX #count
.spin:
    DEX
    BNE .spin
.endmacro

; --- RAM: a RAM-type segment only gives addresses ---------------------------
    .segment "ZEROPAGE", origin=$00
temp:       .res 2
pair:       .ds 2

; --- code -------------------------------------------------------------------
    .segment "CODE", origin=$C000, fill=$EA

main:
    STORE_PAIR $1234, pair              ; \1 = $1234, \2 = pair
    SWAP_BYTES temp, temp+1
    WAIT_LOOP 10
    WAIT_LOOP 20                        ; its .spin is another label
.again:
    LDA #<table                         ; low byte of an address
    LDX #>table                         ; high byte
    LDY #CHAR_A
    CMP #MASKED
    BNE .again                          ; main__again
    JMP (vector)                        ; indirect
    LDA (temp),Y                        ; indirect indexed
    LDA (temp,X)                        ; indexed indirect
    ASL A                               ; accumulator
    LDA table,X                         ; absolute indexed
    LDA temp,X                          ; zero page indexed
    LDA *+3                             ; * is this line's address
    IF DEBUG
    BRK                                 ; assembled only with DEBUG set
    ELSE
    NOP
    ENDIF
    .assert * < $C100, "main grew past $C100"
vector:
    .word main

; --- data directives --------------------------------------------------------
    .align 16                           ; pads with the segment's fill, $EA
table:
    .byte 1, 2, 3, 'Z', "str"
    .db SHIFTED, NEGATIVE, REMAINDER    ; bytes keep their low 8 bits
    .dm TRUTH, CHAINED
    .word AREA, HEX_FORMS, -1
    .dw $BEEF
    .ascii "ASCII\n"
    .text 'text'
    .res 3, $55
    .ds 2
    .incbin "tour_data.bin"             ; all ten bytes
    .incbin "tour_data.bin", 4, 2       ; two bytes from offset 4
    .org $C0F0                          ; jump ahead; the gap takes the fill
    .byte $C0

; --- iNES keywords are accepted and change nothing; every directive may also
; --- be written without its dot ----------------------------------------------
    INESPRG 2
    .ineschr 1
    .inesmap 0
    .inesmir 1

    .end
    This line is never assembled: END stops the program.
