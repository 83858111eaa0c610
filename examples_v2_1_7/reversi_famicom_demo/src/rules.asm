; ---------------------------------------------------------------------------
; Rules                                                        (src/rules.asm)

; Flips of the move at mv_pos for mv_side: A = mv_flips = the number of
; discs it turns over (0: not a legal move). Changes nothing.
count_flips:
    LDA #0
    STA mv_flips
    LDX mv_pos
    LDA board,X
    BNE .done                   ; taken (or the wall)
    LDA mv_side
    EOR #3
    STA mv_other
    LDY #7
.direction:
    LDA #0
    STA mv_run
    LDX mv_pos
.walk:
    TXA
    CLC
    ADC directions,Y
    TAX
    LDA board,X
    CMP mv_other
    BNE .stop
    INC mv_run
    JMP .walk
.stop:
    CMP mv_side                 ; a run of the other colour closed by ours
    BNE .next
    LDA mv_flips
    CLC
    ADC mv_run
    STA mv_flips
.next:
    DEY
    BPL .direction
.done:
    LDA mv_flips
    RTS

; Plays mv_pos for mv_side on the board: sets the disc, turns every closed
; line and lists the turned discs in flip_list (flip_count of them).
apply_move:
    LDA #0
    STA flip_count
    LDA mv_side
    EOR #3
    STA mv_other
    LDX mv_pos
    LDA mv_side
    STA board,X
    LDY #7
.direction:
    STY mv_dir
    LDX mv_pos
.walk:
    TXA
    CLC
    ADC directions,Y
    TAX
    LDA board,X
    CMP mv_other
    BEQ .walk
    CMP mv_side
    BNE .next                   ; open end: nothing turns this way
.back:                          ; walk back to the new disc, turning
    TXA
    SEC
    SBC directions,Y
    TAX
    CPX mv_pos
    BEQ .next
    LDA mv_side
    STA board,X
    TXA
    LDX flip_count
    STA flip_list,X
    INC flip_count
    TAX
    JMP .back
.next:
    LDY mv_dir
    DEY
    BPL .direction
    RTS

; Fills moves[] with the flips of every square for side A and sets
; move_count to the number of legal moves; opp_corner is set when one of
; them is a corner.
find_moves:
    STA mv_side
    LDA #0
    STA move_count
    STA opp_corner
    LDA #11
    STA scan_pos
.square:
    LDA scan_pos
    STA mv_pos
    JSR count_flips
    LDX scan_pos
    STA moves,X
    CMP #0
    BEQ .next
    INC move_count
    LDA square_weight,X
    CMP #200
    BNE .next
    STA opp_corner
.next:
    INC scan_pos
    LDA scan_pos
    CMP #89
    BNE .square
    RTS

