; ---------------------------------------------------------------------------
; The CPU                                                        (src/cpu.asm)
;
; The CPU's choice: best_pos among the side's moves (moves[] must hold them).
; EASY: the move that turns most. NORMAL: the square's weight (corners best,
; the squares touching a corner worst), less three points for every reply
; the move leaves the other side and 40 when a reply takes a corner. A little
; chance from the random state (0..7 for EASY, 0..3 for NORMAL) varies close
; calls; the state is seeded at START, so the same seed and input give the
; same game.

choose_move:
    LDA #0
    STA best_score
    LDA #11
    STA cand_pos
    JSR copy_moves_aside        ; the search rebuilds moves[] for the replies
.candidate:
    LDX cand_pos
    LDA candidates,X
    BEQ .next
    LDY level
    BNE .normal
    ASL A                       ; EASY: 4 per disc turned, + 0..7
    ASL A
    STA score
    JSR random
    AND #7
    CLC
    ADC score
    STA score
    JMP .compare
.normal:
    JSR try_candidate
.compare:
    LDA best_pos                ; the first legal move is taken in any case
    BEQ .take
    LDA score
    CMP best_score
    BCC .next
    BEQ .next
.take:
    LDA score
    STA best_score
    LDA cand_pos
    STA best_pos
.next:
    INC cand_pos
    LDA cand_pos
    CMP #89
    BNE .candidate
    LDA side                    ; leave moves[] as it was
    JMP find_moves

; The score of playing cand_pos (NORMAL): the board is kept, the move played,
; the other side's replies counted, the board put back.
try_candidate:
    LDX #99
.save:
    LDA board,X
    STA saved_board,X
    DEX
    BPL .save
    LDA cand_pos
    STA mv_pos
    LDA side
    STA mv_side
    JSR apply_move
    LDA side
    EOR #3
    JSR find_moves
    LDX cand_pos
    LDA square_weight,X
    STA score
    LDA move_count              ; - 3 per reply
    ASL A
    ADC move_count
    STA mv_run
    LDA score
    SEC
    SBC mv_run
    BCS .corner
    LDA #0
.corner:
    LDX opp_corner
    BEQ .chance
    SEC
    SBC #40
    BCS .chance
    LDA #0
.chance:
    STA score
    JSR random
    AND #3
    CLC
    ADC score
    STA score
    LDX #99
.put_back:
    LDA saved_board,X
    STA board,X
    DEX
    BPL .put_back
    RTS

copy_moves_aside:
    LDX #99
.copy:
    LDA moves,X
    STA candidates,X
    DEX
    BPL .copy
    LDA #0
    STA best_pos
    RTS

