; pseudo_demo.asm - every pseudo-instruction, each followed in the listing
; by the instructions it stands for.
;
;     zavo6502 asm examples/pseudo_demo.asm -o pseudo_demo.bin --listing pseudo_demo.lst
;
; A plain 6502 image: one segment at $8000, no NES header.

counter = $10                   ; a 16-bit counter in the zero page
pointer = $12                   ; a 16-bit pointer in the zero page
buffer  = $0300                 ; 32 bytes of RAM
copy    = $0320                 ; and 32 more

    .segment "CODE", origin=$8000

start:
    PUSH A                      ; PHA
    PUSH X                      ; TXA, PHA
    PUSH Y                      ; TYA, PHA
    POP Y                       ; PLA, TAY
    POP X                       ; PLA, TAX
    POP A                       ; PLA

    MOV16 pointer, message_addr ; copies a word: LDA src / STA dst, then src+1 to dst+1
    MOV16 counter, pointer
    MOV16 pointer, #message     ; an immediate word: LDA #<(value) / STA dst,
                                ; then LDA #>(value) / STA dst+1
    INC16 counter               ; zero page: INC, BNE *+4, INC
    INC16 $0400                 ; absolute: INC, BNE *+5, INC
    DEC16 counter               ; LDA, BNE, DEC high, DEC low

    CLEAR buffer, 32            ; LDA #0 / LDX #0 / CLEAR_LOOP: STA buffer,X ...
    MEMCPY copy, buffer, 32     ; LDX #0 / MEMCPY_LOOP: LDA buffer,X / STA copy,X ...
    RTS

message_addr:
    .word message
message:
    .byte "pseudo", 0
