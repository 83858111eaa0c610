; ---------------------------------------------------------------------------
; Play                                                          (src/play.asm)

enter_play:
    JSR screen_off
    LDA #STATE_PLAY
    STA game_state
    OAM_HIDE_ALL
    LDA #<board_palettes
    STA text_ptr
    LDA #>board_palettes
    STA text_ptr+1
    JSR load_palettes
    LDA #<board_screen
    STA text_ptr
    LDA #>board_screen
    STA text_ptr+1
    JSR load_screen
    ; who plays which colour
    LDA #<PANEL_BLACK_WHO
    STA vaddr
    LDA #>PANEL_BLACK_WHO
    STA vaddr+1
    LDA cpu_black
    JSR who_text
    JSR print_now
    LDA #<PANEL_WHITE_WHO
    STA vaddr
    LDA #>PANEL_WHITE_WHO
    STA vaddr+1
    LDA cpu_white
    JSR who_text
    JSR print_now
    JSR new_board
    ; the four starting discs and the counts, through the buffer, now
    LDA #44
    LDY #WHITE
    JSR vbuf_square
    LDA #45
    LDY #BLACK
    JSR vbuf_square
    LDA #54
    LDY #BLACK
    JSR vbuf_square
    LDA #55
    LDY #WHITE
    JSR vbuf_square
    JSR vbuf_counts
    JSR vbuf_flush
    LDA #3
    STA cur_row
    STA cur_col
    JSR cursor_to_pos
    LDA #BLACK
    STA side
    LDA #PHASE_TURN
    STA phase
    LDA #0
    STA paused
    STA redraw_head
    STA redraw_tail
    STA hints_shown
    JMP screen_on

; text_ptr = "CPU" when A is 1, else "YOU".
who_text:
    TAY
    LDA #<text_you
    STA text_ptr
    LDA #>text_you
    STA text_ptr+1
    CPY #0
    BEQ .done
    LDA #<text_cpu
    STA text_ptr
    LDA #>text_cpu
    STA text_ptr+1
.done:
    RTS

; The starting position: walls round an empty board, two discs of each colour
; crosswise in the middle.
new_board:
    LDX #99
.fill:
    LDA #WALL
    STA board,X
    LDA #0
    STA moves,X
    DEX
    BPL .fill
    LDX #11
.square:
    TXA
    JSR is_square
    BCC .next
    LDA #EMPTY
    STA board,X
.next:
    INX
    CPX #89
    BNE .square
    LDA #WHITE
    STA board+44
    STA board+55
    LDA #BLACK
    STA board+45
    STA board+54
    LDA #2
    STA count_black
    STA count_white
    RTS

; Carry set when position A is a square of the board (not the wall).
is_square:
    TAY
    LDA square_nt_hi,Y          ; 0 only for the wall
    CMP #1
    RTS

; cur_pos from cur_row and cur_col.
cursor_to_pos:
    LDA cur_row
    ASL A
    STA cur_pos
    ASL A
    ASL A
    ADC cur_pos                 ; row * 10
    ADC cur_col
    ADC #11
    STA cur_pos
    RTS

; Counts both colours on the board.
count_discs:
    LDA #0
    STA count_black
    STA count_white
    LDX #88
.square:
    LDA board,X
    CMP #BLACK
    BNE .white
    INC count_black
.white:
    CMP #WHITE
    BNE .next
    INC count_white
.next:
    DEX
    CPX #11
    BCS .square
    RTS

; Puts both counts into the buffer.
vbuf_counts:
    LDA count_black
    JSR to_digits
    LDA #<PANEL_BLACK_COUNT
    STA vaddr
    LDA #>PANEL_BLACK_COUNT
    STA vaddr+1
    JSR vbuf_digits
    LDA count_white
    JSR to_digits
    LDA #<PANEL_WHITE_COUNT
    STA vaddr
    LDA #>PANEL_WHITE_COUNT
    STA vaddr+1
    JMP vbuf_digits

; Shows message A (MSG_...) in the panel, two lines of eight characters.
show_message:
    STA message
    ASL A
    PHA
    LDA #<message_texts
    STA vaddr
    LDA #>message_texts
    STA vaddr+1
    PLA
    PHA
    JSR text_from_table
    LDA #<PANEL_MESSAGE_1
    STA vaddr
    LDA #>PANEL_MESSAGE_1
    STA vaddr+1
    JSR vbuf_text
    LDA #<message_texts
    STA vaddr
    LDA #>message_texts
    STA vaddr+1
    PLA
    CLC
    ADC #1
    JSR text_from_table
    LDA #<PANEL_MESSAGE_2
    STA vaddr
    LDA #>PANEL_MESSAGE_2
    STA vaddr+1
    JMP vbuf_text

DEFINE MSG_YOUR_MOVE   0
DEFINE MSG_THINKING    1
DEFINE MSG_BLACK_PASS  2
DEFINE MSG_WHITE_PASS  3
DEFINE MSG_GAME_OVER   4
DEFINE MSG_PAUSE       5

; Is the side to move played by the CPU? Z clear (BNE) when it is.
side_is_cpu:
    LDX side
    LDA cpu_black-1,X           ; BLACK is 1, WHITE 2
    RTS

play_frame:
    PAD_PRESSED PAD_START
    BEQ .run
    LDA phase                   ; the end-of-game wait cannot be paused
    CMP #PHASE_END
    BEQ .run
    LDA paused
    EOR #1
    STA paused
    BEQ .unpause
    LDA message
    PHA
    LDA #MSG_PAUSE
    JSR show_message
    PLA
    STA message
    RTS
.unpause:
    LDA message
    JSR show_message
.run:
    LDA paused
    BEQ .active
    RTS
.active:
    LDA phase
    ASL A
    TAX
    LDA phase_handlers+1,X
    PHA
    LDA phase_handlers,X
    PHA
    RTS                         ; jumps to the handler (address - 1 pushed)

phase_handlers:
    .word phase_turn-1, phase_human-1, phase_think-1
    .word phase_flip-1, phase_pass-1, phase_end-1

; Finds the side's moves and decides what happens next.
phase_turn:
    LDA side
    JSR find_moves
    LDA move_count
    BEQ .no_move
    JSR side_is_cpu
    BNE .cpu
    LDA #PHASE_HUMAN
    STA phase
    LDA #0
    STA repeat
    LDA #HINT
    JSR queue_moves
    LDA #1
    STA hints_shown
    LDA #MSG_YOUR_MOVE
    JSR show_message
    JMP draw_sprites
.cpu:
    LDA #PHASE_THINK
    STA phase
    LDA #THINK_FRAMES
    STA timer
    LDA #MSG_THINKING
    JSR show_message
    JMP draw_sprites
.no_move:
    LDA side                    ; can the other side move?
    EOR #3
    JSR find_moves
    LDA move_count
    BEQ .game_over
    LDA #PHASE_PASS
    STA phase
    LDA #PASS_FRAMES
    STA timer
    LDA side                    ; BLACK 1 -> MSG_BLACK_PASS, WHITE 2 -> MSG_WHITE_PASS
    CLC
    ADC #MSG_BLACK_PASS-1
    JSR show_message
    LDA side                    ; find_moves left the other side's list:
    JSR find_moves              ; the list belongs to the side to move
    JMP draw_sprites
.game_over:
    LDA #PHASE_END
    STA phase
    LDA #END_FRAMES
    STA timer
    LDA #MSG_GAME_OVER
    JSR show_message
    JMP draw_sprites

phase_pass:
    DEC timer
    BNE .wait
    LDA side
    EOR #3
    STA side
    LDA #PHASE_TURN
    STA phase
.wait:
    JMP draw_sprites

phase_end:
    DEC timer
    BNE .wait
    JMP enter_result
.wait:
    JMP draw_sprites

; The player: the D-pad moves the cursor (wrapping round), A plays. The
; legal moves are marked with a dot meanwhile.
phase_human:
    JSR drain_redraws
    JSR move_cursor
    PAD_PRESSED PAD_A
    BEQ .done
    LDX cur_pos
    LDA moves,X
    BNE .legal
    APU_NOISE 13, 10            ; a low buzz: not a legal move
    JMP .done
.legal:
    LDA cur_pos
    JSR play_move
.done:
    JMP draw_sprites

move_cursor:
    LDA pad1_state
    AND #PAD_UP | PAD_DOWN | PAD_LEFT | PAD_RIGHT
    BEQ .released
    LDA pad1_new
    AND #PAD_UP | PAD_DOWN | PAD_LEFT | PAD_RIGHT
    BEQ .held
    LDA #REPEAT_DELAY
    STA repeat
    LDA pad1_new
    JMP .step
.held:
    DEC repeat
    BNE .done
    LDA #REPEAT_RATE
    STA repeat
    LDA pad1_state
.step:
    PHA
    AND #PAD_UP
    BEQ .down
    DEC cur_row
.down:
    PLA
    PHA
    AND #PAD_DOWN
    BEQ .left
    INC cur_row
.left:
    PLA
    PHA
    AND #PAD_LEFT
    BEQ .right
    DEC cur_col
.right:
    PLA
    AND #PAD_RIGHT
    BEQ .wrap
    INC cur_col
.wrap:
    LDA cur_row
    AND #7
    STA cur_row
    LDA cur_col
    AND #7
    STA cur_col
    JMP cursor_to_pos
.released:
    LDA #0
    STA repeat
.done:
    RTS

; The CPU, after its pause: chooses, shows the cursor on its square, plays.
phase_think:
    DEC timer
    BNE .wait
    JSR choose_move
    LDA best_pos
    JSR pos_to_cursor
    LDA best_pos
    JSR play_move
.wait:
    JMP draw_sprites

; cur_row, cur_col and cur_pos from position A.
pos_to_cursor:
    STA cur_pos
    SEC
    SBC #11
    LDX #0
.rows:
    CMP #10
    BCC .cols
    SBC #10
    INX
    JMP .rows
.cols:
    STA cur_col
    STX cur_row
    RTS

; Plays the move at position A for side: discs set and turned, the redraws
; queued (the new disc at once, the turned ones edge-on first), the sound.
play_move:
    STA mv_pos
    LDA side
    STA mv_side
    LDA hints_shown             ; the player's dots go first
    BEQ .apply
    LDA #0
    STA hints_shown
    LDA #EMPTY
    JSR queue_moves
.apply:
    JSR apply_move
    APU_SFX_START place_sfx
    LDX redraw_tail
    LDA mv_pos
    STA redraw_pos,X
    LDA side
    STA redraw_state,X
    INX
    LDY #0
.turning:
    LDA flip_list,Y
    STA redraw_pos,X
    LDA #TURNING
    STA redraw_state,X
    INX
    INY
    CPY flip_count
    BNE .turning
    STX redraw_tail
    LDA #1
    STA flip_stage
    LDA #TURN_FRAMES
    STA timer
    LDA #PHASE_FLIP
    STA phase
    RTS

; Draws queued squares (a few per frame); then, once the discs have stood
; edge-on for TURN_FRAMES, shows them in the new colour; then the next turn.
phase_flip:
    JSR drain_redraws
    LDA redraw_head
    CMP redraw_tail
    BNE .wait
    DEC timer
    BNE .wait
    LDA flip_stage
    CMP #2
    BEQ .next_turn
    INC flip_stage
    LDA #TURN_FRAMES
    STA timer
    LDX #0                      ; the queue is empty: start it again
    STX redraw_head
    LDY #0
.colour:
    LDA flip_list,Y
    STA redraw_pos,X
    LDA side
    STA redraw_state,X
    INX
    INY
    CPY flip_count
    BNE .colour
    STX redraw_tail
    JMP draw_sprites
.next_turn:
    LDA #0
    STA redraw_head
    STA redraw_tail
    JSR count_discs
    JSR vbuf_counts
    LDA side
    EOR #3
    STA side
    LDA #PHASE_TURN
    STA phase
.wait:
    JMP draw_sprites

; Queues every square of moves[] (the legal moves) to be drawn as state A.
queue_moves:
    STA tmp
    LDX redraw_tail
    LDY #11
.square:
    LDA moves,Y
    BEQ .next
    TYA
    STA redraw_pos,X
    LDA tmp
    STA redraw_state,X
    INX
.next:
    INY
    CPY #89
    BNE .square
    STX redraw_tail
    RTS

drain_redraws:
    LDA #SQUARES_PER_FRAME
    STA mv_run
.next:
    LDX redraw_head
    CPX redraw_tail
    BEQ .done
    LDY redraw_state,X
    LDA redraw_pos,X
    JSR vbuf_square
    INC redraw_head
    DEC mv_run
    BNE .next
.done:
    RTS

; Cursor (four corners round the square, blinking between two palettes) and
; the turn pointer beside the side to move.
draw_sprites:
    LDA phase
    CMP #PHASE_END
    BEQ .no_cursor
    CMP #PHASE_PASS
    BEQ .no_cursor
    LDA cur_row
    ASL A
    ASL A
    ASL A
    ASL A
    ADC #8*8-1
    STA OAM_SHADOW+0
    STA OAM_SHADOW+4
    ADC #8
    STA OAM_SHADOW+8
    STA OAM_SHADOW+12
    LDA cur_col
    ASL A
    ASL A
    ASL A
    ASL A
    ADC #4*8
    STA OAM_SHADOW+3
    STA OAM_SHADOW+11
    ADC #8
    STA OAM_SHADOW+7
    STA OAM_SHADOW+15
    LDA #TILE_CURSOR
    STA OAM_SHADOW+1
    STA OAM_SHADOW+5
    STA OAM_SHADOW+9
    STA OAM_SHADOW+13
    LDA blink
    LSR A
    LSR A
    LSR A
    AND #1                      ; palette 0 or 1, eight frames each
    STA OAM_SHADOW+2
    ORA #SPR_FLIP_H
    STA OAM_SHADOW+6
    EOR #SPR_FLIP_H | SPR_FLIP_V
    STA OAM_SHADOW+10
    ORA #SPR_FLIP_H
    STA OAM_SHADOW+14
    JMP .pointer
.no_cursor:
    LDA #OAM_HIDDEN
    STA OAM_SHADOW+0
    STA OAM_SHADOW+4
    STA OAM_SHADOW+8
    STA OAM_SHADOW+12
.pointer:
    LDA #8*8+3                  ; beside black's disc, or 32 lines lower
    LDX side
    CPX #WHITE
    BNE .y
    LDA #12*8+3
.y:
    STA OAM_SHADOW+POINTER_SPRITE*4
    LDA #TILE_POINTER
    STA OAM_SHADOW+POINTER_SPRITE*4+1
    LDA #SPR_PALETTE_2
    STA OAM_SHADOW+POINTER_SPRITE*4+2
    LDA #21*8
    STA OAM_SHADOW+POINTER_SPRITE*4+3
    RTS

