; reversi_famicom_demo - Famicom reversi against the CPU.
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

