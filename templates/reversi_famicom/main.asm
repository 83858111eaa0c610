; {{PROJECT_NAME}} - Famicom reversi against the CPU.
;
; Title: the menu chooses who plays black and who plays white (PLAYER or
; CPU; CPU against CPU plays a game by itself) and how well the CPU plays
; (EASY or NORMAL). UP/DOWN picks a line, LEFT/RIGHT or A changes it, START
; begins. The theme (assets/mml/reversi_theme.mml) plays on pulse 1.
;
; Play: the D-pad moves the cursor, which wraps round at the edges of the
; board; A sets a disc where the move is legal (a buzz where it is not) and
; every line it closes turns over; START pauses. The panel on the right shows
; both counts, whose turn it is (the pointer) and messages. A side without a
; legal move passes by itself; when neither side can move the final board
; stays for three seconds, then the result screen shows the counts and the
; winner until START returns to the title.
;
; The board lives in RAM as 10 x 10 bytes: the 8 x 8 squares (positions 11 to
; 88) inside a ring of WALL bytes, so a walk in any of the eight directions
; stops at the wall without bounds checks. All VRAM writes during play go
; through a small buffer (vbuf) that the NMI copies in vertical blank.
;
; The example project examples_v2_1_7/reversi_famicom_demo of the installation
; is this program split into several sources; the section headers below name
; the file that holds each part there.

    .include "nes/nes.inc"

; ---------------------------------------------------------------------------
; Constants

DEFINE EMPTY 0
DEFINE BLACK 1
DEFINE WHITE 2
DEFINE WALL  3
DEFINE TURNING 3                ; square shown as a disc seen edge-on
DEFINE HINT    4                ; empty square marked as a legal move

DEFINE STATE_TITLE  0
DEFINE STATE_PLAY   1
DEFINE STATE_RESULT 2

; Phases of play.
DEFINE PHASE_TURN   0           ; look for moves, decide who acts
DEFINE PHASE_HUMAN  1           ; the player moves the cursor
DEFINE PHASE_THINK  2           ; the CPU waits a moment, then moves
DEFINE PHASE_FLIP   3           ; discs turn over on screen
DEFINE PHASE_PASS   4           ; "... PASSES" is shown
DEFINE PHASE_END    5           ; the final board stays a few seconds

DEFINE LEVEL_EASY   0
DEFINE LEVEL_NORMAL 1

DEFINE THINK_FRAMES 24          ; the CPU's pause before it moves
DEFINE TURN_FRAMES  6           ; frames each half of a disc's turn lasts
DEFINE PASS_FRAMES  90
DEFINE END_FRAMES   180
DEFINE RESULT_LOCK  60          ; START is ignored this long on the result screen
DEFINE REPEAT_DELAY 16          ; held D-pad: first repeat, then every
DEFINE REPEAT_RATE  6           ; REPEAT_RATE frames
DEFINE SQUARES_PER_FRAME 6      ; square redraws the NMI can take at once

DEFINE TILE_SQUARE  $80         ; + 4 * square state
DEFINE TILE_CURSOR  $C0
DEFINE TILE_POINTER $C1
DEFINE POINTER_SPRITE 4         ; OAM sprites 0-3 are the cursor's corners

; Panel positions (nametable 0).
DEFINE PANEL_BLACK_COUNT $2139  ; column 25, row 9
DEFINE PANEL_BLACK_WHO   $213C  ; column 28, row 9
DEFINE PANEL_WHITE_COUNT $21B9  ; column 25, row 13
DEFINE PANEL_WHITE_WHO   $21BC
DEFINE PANEL_MESSAGE_1   $2217  ; column 23, rows 16 and 17
DEFINE PANEL_MESSAGE_2   $2237
DEFINE MENU_VALUE_ROW0   $21D1  ; title menu values: column 17, rows 14/16/18
DEFINE TITLE_PUSH_START  $22CB  ; column 11, row 22
DEFINE RESULT_BLACK      $2153  ; column 19, row 10
DEFINE RESULT_WHITE      $21D3  ; column 19, row 14
DEFINE RESULT_WINNER     $226B  ; column 11, row 19
DEFINE RESULT_PUSH_START $230B  ; column 11, row 24

; ---------------------------------------------------------------------------
; RAM

    NMI_ZP $00                  ; nmi_ready, nmi_count
    PAD_ZP $02                  ; pad1_state, pad1_prev, pad1_new
    TEXT_ZP $05                 ; text_ptr
    APU_MUSIC_ZP $07            ; seven bytes, $07-$0D
    APU_SFX_ZP $0E              ; four bytes, $0E-$11

    NES_HEADER 2, 1, 0, NES_MIRROR_HORIZONTAL

    .segment "ZEROPAGE", origin=$12
game_state:   .res 1
phase:        .res 1
timer:        .res 1            ; frames left in the phase
blink:        .res 1            ; counts frames for blinking things
mask_shadow:  .res 1            ; PPUMASK value the NMI writes
side:         .res 1            ; BLACK or WHITE: whose turn
cpu_black:    .res 1            ; 1 when the CPU plays black
cpu_white:    .res 1
level:        .res 1            ; LEVEL_EASY or LEVEL_NORMAL
menu_line:    .res 1            ; 0..2
paused:       .res 1
cur_row:      .res 1            ; cursor 0..7
cur_col:      .res 1
cur_pos:      .res 1            ; cursor as a board position
repeat:       .res 1            ; frames until a held D-pad repeats
count_black:  .res 1
count_white:  .res 1
move_count:   .res 1            ; legal moves of the side to move
message:      .res 1            ; message shown in the panel (MSG_...)
rng:          .res 2            ; random state, never 0
; the move generator
mv_pos:       .res 1            ; square being tried
mv_side:      .res 1
mv_other:     .res 1
mv_flips:     .res 1            ; discs the move turns over
mv_run:       .res 1            ; discs in the current direction
mv_dir:       .res 1
; the CPU
best_pos:     .res 1
best_score:   .res 1
score:        .res 1
scan_pos:     .res 1            ; square find_moves is at
cand_pos:     .res 1            ; square choose_move is at
opp_corner:   .res 1            ; the reply list holds a corner
; the screen
flip_count:   .res 1            ; entries of flip_list
redraw_head:  .res 1            ; redraw queue: next entry to draw
redraw_tail:  .res 1            ; and next free entry
flip_stage:   .res 1            ; 1: discs edge-on, 2: done
hints_shown:  .res 1            ; the player's legal moves are marked
vbuf_len:     .res 1
digits:       .res 2            ; two decimal digits, tens first
vaddr:        .res 2            ; VRAM address for vbuf helpers
tmp:          .res 1

    .segment "RAM", origin=$0300   ; addresses only, never in the image
board:        .res 100          ; 10 x 10: EMPTY, BLACK, WHITE or WALL
moves:        .res 100          ; flips of each move of the side to move
saved_board:  .res 100          ; board kept while the CPU tries a move
candidates:   .res 100          ; the CPU's own moves while it tries them
flip_list:    .res 24           ; positions turned over by the last move
redraw_pos:   .res 96           ; squares waiting to be drawn ...
redraw_state: .res 96           ; ... and what they show
vbuf:         .res 128          ; [addr hi, addr lo, length, bytes...]...

; ---------------------------------------------------------------------------
; Start

    NES_PRG_BEGIN

RESET:
    NES_INIT
    APU_INIT
    LDA #$A5                    ; any non-zero seed; START mixes in the frame
    STA rng
    LDA #1
    STA rng+1
    STA cpu_white               ; the default: player black, CPU white
    LDA #LEVEL_NORMAL
    STA level
    PPU_ENABLE_NMI
    JSR enter_title

main_loop:
    JSR pad_read
    INC blink
    LDA game_state
    CMP #STATE_PLAY
    BEQ .play
    CMP #STATE_RESULT
    BEQ .on_result
    JSR title_frame
    JMP .frame
.play:
    JSR play_frame
    JMP .frame
.on_result:
    JSR result_frame
.frame:
    NMI_WAIT_FRAME
    JMP main_loop

; ---------------------------------------------------------------------------
; NMI: sprites, the VRAM buffer, scroll and mask, then sound (sound also while
; the main loop is busy, e.g. while the CPU searches).

NMI:
    NMI_BEGIN
    LDA nmi_ready
    BEQ .sound
    OAM_DMA $02
    JSR vbuf_flush
    LDA #PPUCTRL_NMI
    STA PPUCTRL
    LDA #0
    STA PPUSCROLL
    STA PPUSCROLL
    LDA mask_shadow
    STA PPUMASK
.sound:
    JSR apu_music_update
    JSR apu_sfx_update
    NMI_END

IRQ:
    RTI

; Copies the VRAM buffer to the PPU and empties it.
vbuf_flush:
    LDX #0
.entry:
    CPX vbuf_len
    BCS .done
    LDA PPUSTATUS
    LDA vbuf,X
    STA PPUADDR
    LDA vbuf+1,X
    STA PPUADDR
    LDY vbuf+2,X
    INX
    INX
    INX
.put:
    LDA vbuf,X
    STA PPUDATA
    INX
    DEY
    BNE .put
    JMP .entry
.done:
    LDA #0
    STA vbuf_len
    RTS

; Adds the 0-terminated text at (text_ptr) for VRAM address vaddr.
vbuf_text:
    LDX vbuf_len
    LDA vaddr+1
    STA vbuf,X
    LDA vaddr
    STA vbuf+1,X
    INX
    INX
    INX
    LDY #0
.copy:
    LDA (text_ptr),Y
    BEQ .finish
    STA vbuf,X
    INX
    INY
    BNE .copy
.finish:
    TYA
    LDY vbuf_len
    STA vbuf+2,Y
    STX vbuf_len
    RTS

; Adds the two characters of digits for VRAM address vaddr.
vbuf_digits:
    LDX vbuf_len
    LDA vaddr+1
    STA vbuf,X
    LDA vaddr
    STA vbuf+1,X
    LDA #2
    STA vbuf+2,X
    LDA digits
    STA vbuf+3,X
    LDA digits+1
    STA vbuf+4,X
    TXA
    CLC
    ADC #5
    STA vbuf_len
    RTS

; Adds the four tiles of square A (a position) showing state Y.
vbuf_square:
    STY tmp
    TAY
    LDX vbuf_len
    LDA square_nt_hi,Y
    STA vbuf,X
    STA vbuf+5,X
    LDA square_nt_lo,Y
    STA vbuf+1,X
    CLC
    ADC #32                     ; the row below; never crosses a page
    STA vbuf+6,X
    LDA #2
    STA vbuf+2,X
    STA vbuf+7,X
    LDA tmp
    ASL A
    ASL A
    ADC #TILE_SQUARE
    STA vbuf+3,X
    ADC #1
    STA vbuf+4,X
    ADC #1
    STA vbuf+8,X
    ADC #1
    STA vbuf+9,X
    TXA
    CLC
    ADC #10
    STA vbuf_len
    RTS

; A (0..99) as two decimal characters in digits.
to_digits:
    LDX #'0'
.tens:
    CMP #10
    BCC .ones
    SBC #10
    INX
    JMP .tens
.ones:
    ORA #'0'
    STA digits+1
    STX digits
    RTS

; Turns the picture off at the next vertical blank; the caller then writes
; VRAM directly (the NMI leaves the PPU alone while nmi_ready is 0).
screen_off:
    LDA #0
    STA mask_shadow
    STA vbuf_len
    NMI_WAIT_FRAME
    RTS

; Shows the picture again from the next frame.
screen_on:
    LDA #PPUMASK_BG_SPR
    STA mask_shadow
    NMI_WAIT_FRAME
    RTS

; Copies 1024 bytes (a screen: 960 tiles, then 64 attributes) from
; (text_ptr) to nametable 0.
load_screen:
    PPU_SET_ADDR NAMETABLE_0
    LDX #4
    LDY #0
.copy:
    LDA (text_ptr),Y
    STA PPUDATA
    INY
    BNE .copy
    INC text_ptr+1
    DEX
    BNE .copy
    RTS

; Loads the palette table at (text_ptr) (32 bytes).
load_palettes:
    PPU_SET_ADDR PALETTE_RAM
    LDY #0
.copy:
    LDA (text_ptr),Y
    STA PPUDATA
    INY
    CPY #32
    BNE .copy
    RTS

; Writes the 0-terminated text at (text_ptr) at VRAM address vaddr now
; (picture off).
print_now:
    LDA PPUSTATUS
    LDA vaddr+1
    STA PPUADDR
    LDA vaddr
    STA PPUADDR
    JMP ppu_text_print

; Sets text_ptr from a table of text addresses: A is the index.
text_from_table:
    ASL A
    TAY
    LDA (vaddr),Y               ; vaddr is borrowed as the table pointer
    STA text_ptr
    INY
    LDA (vaddr),Y
    STA text_ptr+1
    RTS

; A 16-bit shift-register step; A = the new low byte.
random:
    LDA rng
    ASL A
    ROL rng+1
    BCC .keep
    EOR #$2D
.keep:
    STA rng
    RTS

; ---------------------------------------------------------------------------
; Title                                                        (src/title.asm)

enter_title:
    JSR screen_off
    LDA #STATE_TITLE
    STA game_state
    LDA #0
    STA menu_line
    STA paused
    OAM_HIDE_ALL
    LDA #<title_palettes
    STA text_ptr
    LDA #>title_palettes
    STA text_ptr+1
    JSR load_palettes
    LDA #<title_screen
    STA text_ptr
    LDA #>title_screen
    STA text_ptr+1
    JSR load_screen
    LDA #<MENU_VALUE_ROW0
    STA vaddr
    LDA #>MENU_VALUE_ROW0
    STA vaddr+1
    LDA #<menu_labels
    STA text_ptr
    LDA #>menu_labels
    STA text_ptr+1
    LDX #0
.label:                         ; the three labels, ten columns left of the values
    TXA
    PHA
    LDA PPUSTATUS
    LDA vaddr+1
    STA PPUADDR
    LDA vaddr
    SEC
    SBC #10
    STA PPUADDR
    LDY #0
.char:
    LDA (text_ptr),Y
    STA PPUDATA
    INY
    CPY #6
    BNE .char
    LDA text_ptr
    CLC
    ADC #6
    STA text_ptr
    BCC .next_line
    INC text_ptr+1
.next_line:
    LDA vaddr
    CLC
    ADC #64
    STA vaddr
    BCC .same_page
    INC vaddr+1
.same_page:
    PLA
    TAX
    INX
    CPX #3
    BNE .label
    LDX #0
.value:
    TXA
    PHA
    JSR menu_value_text
    JSR print_now
    PLA
    TAX
    INX
    CPX #3
    BNE .value
    LDA #0
    STA apu_music_on
    APU_MUSIC_START reversi_theme
    JMP screen_on

; For menu line X: vaddr = where its value stands, text_ptr = the value.
menu_value_text:
    TXA
    ASL A
    ASL A
    ASL A
    ASL A
    ASL A
    ASL A                       ; 64 bytes: two rows per line
    CLC
    ADC #<MENU_VALUE_ROW0
    STA vaddr
    LDA #>MENU_VALUE_ROW0
    ADC #0
    STA vaddr+1
    LDA cpu_black,X             ; cpu_black, cpu_white, level stand in a row
    ASL A
    TAY
    CPX #2
    BNE .who
    INY                         ; level texts follow the player/CPU texts
    INY
    INY
    INY
.who:
    LDA menu_texts,Y
    STA text_ptr
    LDA menu_texts+1,Y
    STA text_ptr+1
    RTS

title_frame:
    PAD_PRESSED PAD_START
    BEQ .menu
    LDA rng                     ; the moment of START seeds the CPU's choices
    EOR nmi_count
    ORA #1
    STA rng
    JMP enter_play
.menu:
    PAD_PRESSED PAD_UP
    BEQ .down
    DEC menu_line
    BPL .down
    LDA #2
    STA menu_line
.down:
    PAD_PRESSED PAD_DOWN
    BEQ .change
    INC menu_line
    LDA menu_line
    CMP #3
    BCC .change
    LDA #0
    STA menu_line
.change:
    PAD_PRESSED PAD_LEFT | PAD_RIGHT | PAD_A
    BEQ .show
    LDX menu_line
    LDA cpu_black,X
    EOR #1
    STA cpu_black,X
    JSR menu_value_text
    JSR vbuf_text
    APU_SFX_START place_sfx
.show:
    ; pointer at the chosen line
    LDA menu_line
    ASL A
    ASL A
    ASL A
    ASL A                       ; 16 pixels per line
    CLC
    ADC #14*8-1
    STA OAM_SHADOW+POINTER_SPRITE*4
    LDA #TILE_POINTER
    STA OAM_SHADOW+POINTER_SPRITE*4+1
    LDA #SPR_PALETTE_1
    STA OAM_SHADOW+POINTER_SPRITE*4+2
    LDA #6*8
    STA OAM_SHADOW+POINTER_SPRITE*4+3
    ; PUSH START blinks
    LDA blink
    AND #31
    BNE .done
    LDA #<TITLE_PUSH_START
    STA vaddr
    LDA #>TITLE_PUSH_START
    STA vaddr+1
    LDA #<text_push_start
    STA text_ptr
    LDA #>text_push_start
    STA text_ptr+1
    LDA blink
    AND #32
    BEQ .show_text
    LDA #<text_blank10
    STA text_ptr
    LDA #>text_blank10
    STA text_ptr+1
.show_text:
    JSR vbuf_text
.done:
    RTS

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

; ---------------------------------------------------------------------------
; Result                                                      (src/result.asm)

enter_result:
    JSR screen_off
    LDA #STATE_RESULT
    STA game_state
    LDA #RESULT_LOCK
    STA timer
    OAM_HIDE_ALL
    LDA #<result_palettes
    STA text_ptr
    LDA #>result_palettes
    STA text_ptr+1
    JSR load_palettes
    LDA #<result_screen
    STA text_ptr
    LDA #>result_screen
    STA text_ptr+1
    JSR load_screen
    JSR count_discs
    LDA count_black
    JSR to_digits
    LDA #<RESULT_BLACK
    STA vaddr
    LDA #>RESULT_BLACK
    STA vaddr+1
    JSR vbuf_digits
    LDA count_white
    JSR to_digits
    LDA #<RESULT_WHITE
    STA vaddr
    LDA #>RESULT_WHITE
    STA vaddr+1
    JSR vbuf_digits
    JSR vbuf_flush
    LDA #<RESULT_WINNER
    STA vaddr
    LDA #>RESULT_WINNER
    STA vaddr+1
    LDA #<text_draw
    STA text_ptr
    LDA #>text_draw
    STA text_ptr+1
    LDA count_black
    CMP count_white
    BEQ .print
    LDA #<text_black_wins
    STA text_ptr
    LDA #>text_black_wins
    STA text_ptr+1
    BCS .print
    LDA #<text_white_wins
    STA text_ptr
    LDA #>text_white_wins
    STA text_ptr+1
.print:
    JSR print_now
    LDA #0
    STA apu_music_on
    APU_MUSIC_START result_tune
    JMP screen_on

result_frame:
    LDA timer
    BEQ .ready
    DEC timer
    RTS
.ready:
    PAD_PRESSED PAD_START
    BEQ .blink
    JMP enter_title
.blink:
    LDA blink
    AND #31
    BNE .done
    LDA #<RESULT_PUSH_START
    STA vaddr
    LDA #>RESULT_PUSH_START
    STA vaddr+1
    LDA #<text_push_start
    STA text_ptr
    LDA #>text_push_start
    STA text_ptr+1
    LDA blink
    AND #32
    BEQ .show_text
    LDA #<text_blank10
    STA text_ptr
    LDA #>text_blank10
    STA text_ptr+1
.show_text:
    JSR vbuf_text
.done:
    RTS

; ---------------------------------------------------------------------------
; Routines of the SDK                                           (src/data.asm)

    PAD_ROUTINES
    PPU_TEXT_ROUTINES
    APU_MUSIC_ROUTINES
    APU_SFX_ROUTINES

; ---------------------------------------------------------------------------
; Data

; The eight directions on the 10-wide board.
directions:
    .byte -11, -10, -9, -1, 1, 9, 10, 11

; Nametable address of each square's top-left tile, by position.
square_nt_lo:
    .byte $00, $00, $00, $00, $00, $00, $00, $00, $00, $00
    .byte $00, $04, $06, $08, $0A, $0C, $0E, $10, $12, $00
    .byte $00, $44, $46, $48, $4A, $4C, $4E, $50, $52, $00
    .byte $00, $84, $86, $88, $8A, $8C, $8E, $90, $92, $00
    .byte $00, $C4, $C6, $C8, $CA, $CC, $CE, $D0, $D2, $00
    .byte $00, $04, $06, $08, $0A, $0C, $0E, $10, $12, $00
    .byte $00, $44, $46, $48, $4A, $4C, $4E, $50, $52, $00
    .byte $00, $84, $86, $88, $8A, $8C, $8E, $90, $92, $00
    .byte $00, $C4, $C6, $C8, $CA, $CC, $CE, $D0, $D2, $00
    .byte $00, $00, $00, $00, $00, $00, $00, $00, $00, $00
; 
square_nt_hi:
    .byte $00, $00, $00, $00, $00, $00, $00, $00, $00, $00
    .byte $00, $21, $21, $21, $21, $21, $21, $21, $21, $00
    .byte $00, $21, $21, $21, $21, $21, $21, $21, $21, $00
    .byte $00, $21, $21, $21, $21, $21, $21, $21, $21, $00
    .byte $00, $21, $21, $21, $21, $21, $21, $21, $21, $00
    .byte $00, $22, $22, $22, $22, $22, $22, $22, $22, $00
    .byte $00, $22, $22, $22, $22, $22, $22, $22, $22, $00
    .byte $00, $22, $22, $22, $22, $22, $22, $22, $22, $00
    .byte $00, $22, $22, $22, $22, $22, $22, $22, $22, $00
    .byte $00, $00, $00, $00, $00, $00, $00, $00, $00, $00
; What a square is worth to the CPU: corners most, the squares that hand a
; corner to the other side least (100 is neutral).
square_weight:
    .byte $00, $00, $00, $00, $00, $00, $00, $00, $00, $00
    .byte $00, $C8, $28, $78, $69, $69, $78, $28, $C8, $00
    .byte $00, $28, $0A, $5F, $5F, $5F, $5F, $0A, $28, $00
    .byte $00, $78, $5F, $6E, $66, $66, $6E, $5F, $78, $00
    .byte $00, $69, $5F, $66, $64, $64, $66, $5F, $69, $00
    .byte $00, $69, $5F, $66, $64, $64, $66, $5F, $69, $00
    .byte $00, $78, $5F, $6E, $66, $66, $6E, $5F, $78, $00
    .byte $00, $28, $0A, $5F, $5F, $5F, $5F, $0A, $28, $00
    .byte $00, $C8, $28, $78, $69, $69, $78, $28, $C8, $00
    .byte $00, $00, $00, $00, $00, $00, $00, $00, $00, $00

menu_labels:
    .ascii "BLACK "
    .ascii "WHITE "
    .ascii "LEVEL "
menu_texts:
    .word text_player, text_cpu_long, text_easy, text_normal
text_player:     TEXT_STRING "PLAYER"
text_cpu_long:   TEXT_STRING "CPU   "
text_easy:       TEXT_STRING "EASY  "
text_normal:     TEXT_STRING "NORMAL"
text_push_start: TEXT_STRING "PUSH START"
text_blank10:    TEXT_STRING "          "
text_you:        TEXT_STRING "YOU"
text_cpu:        TEXT_STRING "CPU"
text_black_wins: TEXT_STRING "BLACK WINS!"
text_white_wins: TEXT_STRING "WHITE WINS!"
text_draw:       TEXT_STRING " DRAW GAME "

message_texts:
    .word msg_your, msg_move, msg_cpu, msg_thinking
    .word msg_black, msg_passes, msg_white, msg_passes
    .word msg_game, msg_over, msg_paused, msg_blank
msg_your:     TEXT_STRING "YOUR    "
msg_move:     TEXT_STRING "MOVE    "
msg_cpu:      TEXT_STRING "CPU     "
msg_thinking: TEXT_STRING "THINKING"
msg_black:    TEXT_STRING "BLACK   "
msg_white:    TEXT_STRING "WHITE   "
msg_passes:   TEXT_STRING "PASSES  "
msg_game:     TEXT_STRING "GAME    "
msg_over:     TEXT_STRING "OVER    "
msg_paused:   TEXT_STRING "PAUSE   "
msg_blank:    TEXT_STRING "        "

; Palettes. Title: 0 menu text, 1-3 the letters (red, yellow, green) and the
; discs. Board: 0 the board (felt, white, grey; the black is the backdrop),
; 1 the frame, 2 white text, 3 yellow text; sprites 0 and 1 the cursor's two
; blink colours (yellow, white), 2 the pointer. Result: 0 white text, 1 the
; frame, 2 yellow, 3 the discs.
title_palettes:
    PALETTE_ROW COLOR_BLACK, COLOR_WHITE, $3C, $21
    PALETTE_ROW COLOR_BLACK, COLOR_RED, $36, COLOR_DARK_RED
    PALETTE_ROW COLOR_BLACK, COLOR_YELLOW, $38, $18
    PALETTE_ROW COLOR_BLACK, COLOR_GREEN, COLOR_WHITE, COLOR_GRAY
    PALETTE_ROW COLOR_BLACK, COLOR_YELLOW, COLOR_ORANGE, COLOR_BLACK
    PALETTE_ROW COLOR_BLACK, COLOR_RED, COLOR_ORANGE, COLOR_BLACK
    PALETTE_ROW COLOR_BLACK, COLOR_YELLOW, COLOR_ORANGE, COLOR_BLACK
    PALETTE_ROW COLOR_BLACK, COLOR_YELLOW, COLOR_ORANGE, COLOR_BLACK
board_palettes:
    PALETTE_ROW COLOR_BLACK, COLOR_GREEN, COLOR_WHITE, COLOR_GRAY
    PALETTE_ROW COLOR_BLACK, COLOR_BROWN, COLOR_ORANGE, $07
    PALETTE_ROW COLOR_BLACK, COLOR_WHITE, COLOR_GRAY, COLOR_DARK_GRAY
    PALETTE_ROW COLOR_BLACK, COLOR_YELLOW, COLOR_ORANGE, COLOR_RED
    PALETTE_ROW COLOR_BLACK, COLOR_YELLOW, COLOR_ORANGE, COLOR_BLACK
    PALETTE_ROW COLOR_BLACK, COLOR_WHITE, COLOR_ORANGE, COLOR_BLACK
    PALETTE_ROW COLOR_BLACK, COLOR_YELLOW, COLOR_ORANGE, COLOR_BLACK
    PALETTE_ROW COLOR_BLACK, COLOR_YELLOW, COLOR_ORANGE, COLOR_BLACK
result_palettes:
    PALETTE_ROW COLOR_BLACK, COLOR_WHITE, COLOR_GRAY, COLOR_DARK_GRAY
    PALETTE_ROW COLOR_BLACK, COLOR_BROWN, COLOR_ORANGE, $07
    PALETTE_ROW COLOR_BLACK, COLOR_YELLOW, $38, $18
    PALETTE_ROW COLOR_BLACK, COLOR_GREEN, COLOR_WHITE, COLOR_GRAY
    PALETTE_ROW COLOR_BLACK, COLOR_YELLOW, COLOR_ORANGE, COLOR_BLACK
    PALETTE_ROW COLOR_BLACK, COLOR_RED, COLOR_ORANGE, COLOR_BLACK
    PALETTE_ROW COLOR_BLACK, COLOR_YELLOW, COLOR_ORANGE, COLOR_BLACK
    PALETTE_ROW COLOR_BLACK, COLOR_YELLOW, COLOR_ORANGE, COLOR_BLACK

; Screens: 960 tile bytes, then the 64 attribute bytes.
title_screen:
    .incbin "assets/bg/title.nam"
    .incbin "assets/bg/title.atr"
board_screen:
    .incbin "assets/bg/board.nam"
    .incbin "assets/bg/board.atr"
result_screen:
    .incbin "assets/bg/gameover.nam"
    .incbin "assets/bg/gameover.atr"

; Music and effect, made by the build from assets/mml/*.mml.
    .include "assets/mml/reversi_theme.inc"
    .include "assets/mml/place_sfx.inc"

; The result screen's fanfare, in the player's row format (frames, timer
; low, timer high, volume); a long rest before it plays again.
result_tune:
    .byte $0C, $AB, $09, $0B    ; C4
    .byte $0C, $52, $09, $0B    ; E4
    .byte $0C, $1C, $09, $0B    ; G4
    .byte $18, $D5, $08, $0C    ; C5
    .byte $0C, $1C, $09, $0A    ; G4
    .byte $30, $D5, $08, $0C    ; C5
    .byte $F0, $00, $00, $00    ; rest
    .byte 0

    NES_VECTORS NMI, RESET, IRQ
    NES_CHR_FILE "assets/chr/reversi.chr"
