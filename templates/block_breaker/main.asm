; {{PROJECT_NAME}} - a rainbow block breaker for the NES ({{TARGET}}), in one
; source file. Build with: zavo6502 build
;
; Controls: the D-pad moves the paddle left and right, faster while B is
; held; A launches the ball (after three seconds it goes by itself); START
; starts a game on the title and pauses or resumes play. Left alone on the
; title for six seconds, the game plays a demo by itself (the paddle follows
; the ball); any button returns to the title.
;
; Music: the MML tunes on pulse 1, doubled an octave lower on the triangle
; (bass_update); effects on pulse 2 and noise.
;
; Rules: six rainbow rows of blocks; a block is worth 30, 20 or 10 points,
; the top rows most. Where the ball meets the paddle sets its angle: steep
; near the middle, flatter towards the ends (nineteen zones). Clear all
; blocks for the clear fanfare and the next stage, with another of the
; four layouts and a slightly faster ball. A ball that falls past the
; paddle costs one of the three balls; with none left
; comes the GAME OVER screen and its melody, and START returns to the title.
;
; How it works: everything runs once per frame from the main loop; the NMI
; does the sprite DMA and writes the queued nametable changes (removed
; blocks, the status line, the blinking PUSH START) in vblank. Whole screens
; are written with rendering off. This file holds the whole game and uses
; only the basic helpers of nes/nes.inc; the block_breaker_sdk template is
; the same game built on the SDK's game modules (nes/breaker.inc and others).

    .include "nes/nes.inc"

    NES_HEADER 2, 1, 0, NES_MIRROR_HORIZONTAL

; ---------------------------------------------------------------------------
; Constants.

DEFINE STATE_TITLE      0       ; game_state
DEFINE STATE_PLAY       1
DEFINE STATE_PAUSE      2
DEFINE STATE_MISS       3
DEFINE STATE_CLEAR      4
DEFINE STATE_OVER       5
DEFINE GAME_START_LIVES 3
DEFINE SCORE_DIGITS     6       ; decimal digits of game_score, ones first
DEFINE TITLE_BLINK_MASK $20     ; PUSH START blinks every 32 frames
DEFINE HUD_DIGIT_TILE   $30     ; "0" of the font
DEFINE HUD_ATTR         SPR_PALETTE_0

; The play field: walls at tile columns 1 and 30 and tile row 3, so the ball
; moves inside x 16..239, y 32..; six rows of fourteen blocks, each two
; tiles wide and one tile high, at tile rows 6..11 from tile column 2.
DEFINE FIELD_LEFT       16      ; first pixel right of the left wall
DEFINE FIELD_RIGHT      240     ; first pixel of the right wall
DEFINE FIELD_TOP        32      ; first pixel below the top wall
DEFINE BAT_Y            200     ; top line of the paddle
DEFINE BAT_W            32
DEFINE BAT_H            6
DEFINE BAT_SLOW         2       ; pixels per frame
DEFINE BAT_FAST         4       ; pixels per frame with B held
DEFINE BALL_W           4       ; the ball is a 4x4 square
DEFINE LOST_Y           232     ; a ball this low is lost
DEFINE GRID_COLS        14
DEFINE GRID_ROWS        6
DEFINE GRID_CELLS       84
DEFINE GRID_X           16      ; pixel column of block column 0
DEFINE GRID_Y           48      ; pixel line of block row 0 (tile row 6)
DEFINE GRID_NT          $20C2   ; nametable address of block 0
DEFINE TILE_BLOCK1      $80     ; colour-1 block: $80 left, $81 right half;
                                ; colour-2 block: $82, $83
DEFINE TILE_EMPTY       $20
DEFINE TILE_BAT         $90     ; $90 left end, $91 middle, $92 right end
DEFINE TILE_BALL        $94
DEFINE SPEED_START      72      ; ball steps per frame, in 1/32; a step is
DEFINE SPEED_STEP       8       ; about one pixel long; SPEED_STEP is added
DEFINE SPEED_MAX        152     ; at every new stage
DEFINE LAUNCH_V         180     ; ball_vx and ball_vy at launch: 45 degrees
DEFINE VQ_SIZE          96      ; bytes of the VRAM queue

; ---------------------------------------------------------------------------
; Variables. Every byte the game uses is reserved here by name; the SDK
; modules get their blocks through their *_ZP macros. The stack is page 1,
; the sprite shadow page 2 (sprite.inc).

    .segment "ZEROPAGE", origin=$0000
nmi_vars:     .res 2
    NMI_ZP nmi_vars             ; nmi_ready, nmi_count
pad_vars:     .res 3
    PAD_ZP pad_vars             ; pad1_state, pad1_prev, pad1_new
music_vars:   .res 7
    APU_MUSIC_ZP music_vars     ; the music player
game_state:   .res 1            ; STATE_TITLE ... STATE_OVER
game_timer:   .res 1            ; frames in the state, up to 255
game_lives:   .res 1
game_stage:   .res 1
game_score:   .res SCORE_DIGITS ; one decimal digit per byte, ones first
title_timer:  .res 2            ; frames on the title (also times the demo
title_blink:  .res 1            ; and GAME OVER); 1 in the blink's off half
hud_src:      .res 2            ; digit sprites: where the digits are,
hud_x:        .res 1            ; where they go
hud_y:        .res 1
hud_attr:     .res 1
hud_slot:     .res 1
coll_a_x:     .res 1            ; the ball as a rectangle
coll_a_y:     .res 1
coll_a_w:     .res 1
coll_a_h:     .res 1
coll_b_x:     .res 1            ; the paddle as a rectangle
coll_b_y:     .res 1
coll_b_w:     .res 1
coll_b_h:     .res 1
paddle_x:     .res 1            ; left edge of the paddle
ball_x:       .res 1            ; top left corner of the 4x4 ball
ball_y:       .res 1
ball_dx:      .res 1            ; -1 or 1: left or right
ball_dy:      .res 1            ; -1 or 1: up or down
ball_vx:      .res 1            ; the speed across and down or up, in 1/256
ball_vy:      .res 1            ; pixel per step (the paddle sets them)
ball_fx:      .res 1            ; the fractions of a pixel moved so far
ball_fy:      .res 1
bricks_left:  .res 1            ; blocks standing
ball_held:    .res 1            ; 1: the ball rests on the paddle
ball_speed:   .res 1            ; steps per frame, in 1/32
ball_acc:     .res 1            ; the fraction of a step carried over
ball_steps:   .res 1            ; steps left in this frame
probe_x:      .res 1            ; the point probe tests
probe_y:      .res 1
hit_row:      .res 1            ; block row of the last hit
temp:         .res 1
vq_len:       .res 1            ; bytes waiting in vq_buf
pointer:      .res 2
demo_mode:    .res 1            ; 1 while the title demo plays
ppu_mask:     .res 1            ; PPUMASK as the NMI writes it
text_shown:   .res 1            ; the blinking PUSH START is on screen
bricks_seen:  .res 1            ; bricks_left when the status line was drawn
overlay_ptr:  .res 2            ; the text shown in sprites over the field
rainbow_at:   .res 1            ; first colour of the title's flowing rainbow

    .segment "RAM", origin=$0300
blocks:       .res GRID_CELLS   ; one byte per block, row by row: 0 gone
vq_buf:       .res VQ_SIZE      ; queued nametable writes: address high,
                                ; address low, count, count bytes

DEFINE DEMO_WAIT        360     ; frames on the title before the demo
DEFINE DEMO_LENGTH      1800    ; the demo returns to the title after this
DEFINE LAUNCH_DELAY     40      ; the demo player waits this long to launch
DEFINE AUTO_LAUNCH      180     ; without A the ball leaves after this
DEFINE MISS_FRAMES      90      ; pause after a lost ball
DEFINE CLEAR_FRAMES     200     ; the clear fanfare, then the next stage
DEFINE OVER_MUSIC       640     ; frames of the GAME OVER melody
DEFINE OVER_WAIT        60      ; START is taken after this on GAME OVER
DEFINE STATUS_NT        $2027   ; score digits on the status line
DEFINE STAGE_NT         $2035
DEFINE LIVES_NT         $203E
DEFINE TITLE_PUSH_NT    $224B   ; PUSH START on the title
DEFINE OVER_PUSH_NT     $230B   ; PUSH START on the GAME OVER screen
DEFINE OVERLAY_SPRITE   5       ; sprites 5..15: texts over the field
DEFINE OVERLAY_Y        135
DEFINE LAST_STAGE       99

    NES_PRG_BEGIN

; ---------------------------------------------------------------------------
; Start-up and the frame loop. The main loop runs the game once per frame and
; waits; the NMI copies the sprites, writes the queued nametable changes and
; sets scroll and PPUMASK, all in vblank.

RESET:
    NES_INIT                    ; RAM cleared (state: title), sprites hidden
    APU_INIT                    ; sound channels on and silent
    LDA #GAME_START_LIVES
    STA game_lives
    LDA #1
    STA game_stage
    PALETTE_UPLOAD palettes
    PPU_ENABLE_NMI
    JSR enter_title

main_loop:
    JSR pad_read
    LDA game_state
    CMP #STATE_PAUSE            ; the music holds while paused
    BEQ .tick
    JSR apu_music_update
    JSR bass_update             ; the tune again on the triangle, an octave down
.tick:
    LDA game_timer
    CMP #$FF
    BEQ *+(4+(game_timer>255))  ; over the INC: 2 bytes in zero page, else 3
    INC game_timer
    JSR run_state
    JSR draw_sprites
    NMI_WAIT_FRAME
    JMP main_loop

run_state:
    LDA game_state
    CMP #STATE_TITLE
    BNE .play
    JMP title_update
.play:
    CMP #STATE_PLAY
    BNE .pause
    JMP play_update
.pause:
    CMP #STATE_PAUSE
    BNE .miss
    JMP pause_update
.miss:
    CMP #STATE_MISS
    BNE .clear
    JMP miss_update
.clear:
    CMP #STATE_CLEAR
    BNE .over
    JMP clear_update
.over:
    JMP over_update

NMI:
    NMI_BEGIN
    LDA nmi_ready               ; 0: the main loop is mid-frame or loading
    BEQ .skip                   ; a screen; leave the PPU alone
    OAM_DMA $02
    JSR vq_flush
    LDA #PPUCTRL_NMI
    STA PPUCTRL
    LDA #0
    STA PPUSCROLL
    STA PPUSCROLL
    LDA ppu_mask
    STA PPUMASK
.skip:
    NMI_END

IRQ:
    RTI

; ---------------------------------------------------------------------------
; Screens. A new background is written with rendering off, right after a
; frame; the NMI turns the picture on again at the next vblank.

screen_off:
    NMI_WAIT_FRAME
    LDA #0
    STA ppu_mask
    STA PPUMASK
    STA vq_len                  ; queued changes belonged to the old screen
    OAM_HIDE_ALL
    PALETTE_UPLOAD palettes     ; the title shifts its colours
    RTS

screen_on:
    LDA #PPUMASK_BG_SPR
    STA ppu_mask
    RTS

; ---------------------------------------------------------------------------
; Title: theme music, PUSH START blinking; START plays, any other button
; restarts the wait for the demo, which starts after DEMO_WAIT frames.

enter_title:
    JSR screen_off
    PPU_SET_ADDR NAMETABLE_0
    PPU_UPLOAD_1K title_bg
    JSR screen_on
    LDA #STATE_TITLE
    STA game_state
    LDA #0
    STA game_timer
    LDA #0
    STA title_timer
    STA title_timer+1
    STA title_blink
    LDA #0
    STA demo_mode
    LDA #1
    STA text_shown
    APU_MUSIC_START breaker_theme
    RTS

title_update:
    PAD_PRESSED PAD_START
    BEQ .other
    JMP start_game
.other:
    LDA pad1_new
    BEQ .tick
    LDA #0
    STA title_timer
    STA title_timer+1
    STA title_blink
.tick:
    INC16 title_timer           ; count the frame; blink every 32 frames
    LDA title_timer
    AND #TITLE_BLINK_MASK
    BEQ *+4                     ; 0 stays 0
    LDA #1
    STA title_blink
    LDA title_timer
    CMP #<(DEMO_WAIT)
    LDA title_timer+1
    SBC #>(DEMO_WAIT)
    BCC .blink
    JMP start_demo
.blink:
    LDA title_timer
    AND #7
    BNE .still
    JSR rainbow_flow
.still:
    LDX #0
    JMP blink_push_start

; Every eighth frame the six colours of the block palettes move on by one
; place, so the rainbow stripes of the title flow downwards.
rainbow_flow:
    LDA rainbow_at
    SEC
    SBC #1
    BCS .keep
    LDA #5
.keep:
    STA rainbow_at
    STA temp                    ; index into rainbow, which holds it twice
    LDY #$05                    ; colours 1 and 2 of palettes 1, 2 and 3
.palette:
    LDA #>PALETTE_RAM
    JSR vq_put
    TYA
    JSR vq_put
    LDA #2
    JSR vq_put
    LDX temp
    LDA rainbow,X
    JSR vq_put
    INC temp
    LDX temp
    LDA rainbow,X
    JSR vq_put
    INC temp
    TYA
    CLC
    ADC #4
    TAY
    CPY #$11
    BNE .palette
    RTS

rainbow:
    .byte COLOR_RED, COLOR_ORANGE, COLOR_YELLOW, COLOR_GREEN, COLOR_BLUE, COLOR_VIOLET
    .byte COLOR_RED, COLOR_ORANGE, COLOR_YELLOW, COLOR_GREEN, COLOR_BLUE, COLOR_VIOLET

; X = 0: the title's PUSH START, 2: the GAME OVER screen's. Queues the text
; or blanks when title_blink says the other than what is shown.
blink_push_start:
    LDA title_blink
    EOR #1                      ; shown in the first half of each blink
    CMP text_shown
    BEQ .same
    STA text_shown
    TXA
    TAY                         ; vq_put keeps Y, not X
    LDA push_nt,Y
    JSR vq_put
    LDA push_nt+1,Y
    JSR vq_put
    LDA #10
    JSR vq_put
    LDY #0
.char:
    LDA push_text,Y
    LDX text_shown
    BNE .put
    LDA #' '
.put:
    JSR vq_put
    INY
    CPY #10
    BNE .char
.same:
    RTS

push_nt:
    .byte >TITLE_PUSH_NT, <TITLE_PUSH_NT, >OVER_PUSH_NT, <OVER_PUSH_NT
push_text:
    .byte "PUSH START"

; ---------------------------------------------------------------------------
; A game: three balls, stage 1, score 0. The demo is the same game with the
; paddle steered by bat_follow.

start_demo:
    JSR new_game
    LDA #1
    STA demo_mode
    LDA #0                      ; times the demo
    STA title_timer
    STA title_timer+1
    STA title_blink
    RTS

start_game:
    JSR new_game
    LDA #0
    STA demo_mode
    RTS

new_game:
    LDA #0
    LDX #SCORE_DIGITS-1
    STA game_score,X
    DEX
    BPL *-(3+(game_score>255))
    LDA #GAME_START_LIVES
    STA game_lives
    LDA #1
    STA game_stage
    LDA #SPEED_START
    STA ball_speed
    JMP enter_stage

; The play field with the stage's layout (four layouts in turn), the ball on
; the paddle.
enter_stage:
    JSR screen_off
    PPU_SET_ADDR NAMETABLE_0
    PPU_UPLOAD_1K play_bg
    LDA game_stage
    SEC
    SBC #1
    AND #3
    JSR layout_load
    JSR grid_draw
    JSR status_push             ; written before the picture comes back
    JSR serve
    JSR screen_on
    LDA #STATE_PLAY
    STA game_state
    LDA #0
    STA game_timer
    APU_MUSIC_START breaker_theme
    RTS

serve:
    LDA #(FIELD_LEFT + FIELD_RIGHT - BAT_W) / 2
    STA paddle_x
    LDA #1
    STA ball_held
    JMP ball_hold

; Score, stage and balls left into the status line, through the queue.
status_push:
    LDA bricks_left
    STA bricks_seen
    LDA #>STATUS_NT
    JSR vq_put
    LDA #<STATUS_NT
    JSR vq_put
    LDA #SCORE_DIGITS
    JSR vq_put
    LDY #SCORE_DIGITS-1
.digit:
    LDA game_score,Y            ; highest digit first
    ORA #'0'
    JSR vq_put
    DEY
    BPL .digit
    LDA #>STAGE_NT
    JSR vq_put
    LDA #<STAGE_NT
    JSR vq_put
    LDA #2
    JSR vq_put
    LDA game_stage
    LDY #'0'
.tens:
    CMP #10
    BCC .ones
    SBC #10                     ; carry is set
    INY
    BNE .tens
.ones:
    PHA
    TYA
    JSR vq_put
    PLA
    ORA #'0'
    JSR vq_put
    LDA #>LIVES_NT
    JSR vq_put
    LDA #<LIVES_NT
    JSR vq_put
    LDA #1
    JSR vq_put
    LDA game_lives
    ORA #'0'
    JMP vq_put

; ---------------------------------------------------------------------------
; Play: the paddle, the ball, and the way out of the stage.

play_update:
    LDA demo_mode
    BEQ .player
    LDA pad1_new                ; the demo: any button ends it
    BEQ .demo_time
    JMP enter_title
.demo_time:
    INC16 title_timer           ; count the frame; blink every 32 frames
    LDA title_timer
    AND #TITLE_BLINK_MASK
    BEQ *+4                     ; 0 stays 0
    LDA #1
    STA title_blink
    LDA title_timer
    CMP #<(DEMO_LENGTH)
    LDA title_timer+1
    SBC #>(DEMO_LENGTH)
    BCC .demo_bat
    JMP enter_title
.demo_bat:
    JSR bat_follow
    LDA ball_held
    BEQ .ball
    LDA game_timer
    CMP #LAUNCH_DELAY
    BCC .hold
    JSR ball_release
    JMP .ball
.player:
    PAD_PRESSED PAD_START
    BEQ .move
    LDA #STATE_PAUSE
    STA game_state
    LDA #0
    STA game_timer
    LDA #$30                    ; pulse 1 and the bass silent while paused
    STA SQ1_VOL
    JMP bass_off
.move:
    JSR bat_move
    LDA ball_held
    BEQ .ball
    PAD_PRESSED PAD_A
    BNE .release
    LDA game_timer
    CMP #AUTO_LAUNCH
    BCC .hold
.release:
    JSR ball_release
    JMP .ball
.hold:
    JMP ball_hold
.ball:
    JSR ball_update
    BCS .lost
    LDA bricks_left
    BEQ .cleared
    CMP bricks_seen
    BEQ .done
    JMP status_push
.done:
    RTS
.cleared:
    LDA demo_mode
    BEQ .fanfare
    JMP enter_title
.fanfare:
    LDA #STATE_CLEAR
    STA game_state
    LDA #0
    STA game_timer
    APU_MUSIC_START clear_fanfare
    LDA #$5C                    ; the clear sound: a rising tone on pulse 2
    STA SQ2_VOL
    LDA #$AA                    ; sweep on, period 2, pitch rising, shift 2
    STA SQ2_SWEEP
    LDA #<NOTE_C4
    STA SQ2_LO
    LDA #((NOTE_C4 >> 8) & $07) | $30
    STA SQ2_HI
    JMP status_push
.lost:
    LDA demo_mode
    BEQ .miss
    JMP enter_title
.miss:
    DEC game_lives
    LDA #STATE_MISS
    STA game_state
    LDA #0
    STA game_timer
    APU_MUSIC_STOP
    LDA #$9C                    ; the miss sound: a falling tone on pulse 2
    STA SQ2_VOL
    LDA #$B3                    ; sweep on, period 3, pitch falling, shift 3
    STA SQ2_SWEEP
    LDA #<NOTE_A4
    STA SQ2_LO
    LDA #((NOTE_A4 >> 8) & $07) | $30   ; length index 6: 80 half-frames
    STA SQ2_HI
    JMP status_push

pause_update:
    PAD_PRESSED PAD_START
    BEQ .still
    LDA #STATE_PLAY
    STA game_state
    LDA #0
    STA game_timer
.still:
    RTS

miss_update:
    LDA game_timer
    CMP #MISS_FRAMES
    BCC .wait
    LDA game_lives
    BNE .again
    JMP enter_gameover
.again:
    JSR serve
    LDA #STATE_PLAY
    STA game_state
    LDA #0
    STA game_timer
    APU_MUSIC_START breaker_theme
.wait:
    RTS

clear_update:
    LDA game_timer
    CMP #CLEAR_FRAMES
    BCC .wait
    LDA game_stage
    CMP #LAST_STAGE
    BCS .faster
    INC game_stage
.faster:
    LDA ball_speed
    CLC
    ADC #SPEED_STEP
    CMP #SPEED_MAX + 1
    BCC .speed
    LDA #SPEED_MAX
.speed:
    STA ball_speed
    JMP enter_stage
.wait:
    RTS

; ---------------------------------------------------------------------------
; GAME OVER: its own screen and melody, the final score in sprites; START
; returns to the title.

enter_gameover:
    JSR screen_off
    PPU_SET_ADDR NAMETABLE_0
    PPU_UPLOAD_1K gameover_bg
    JSR screen_on
    LDA #STATE_OVER
    STA game_state
    LDA #0
    STA game_timer
    LDA #0
    STA title_timer
    STA title_timer+1
    STA title_blink
    LDA #1
    STA text_shown
    APU_MUSIC_START gameover_melody
    RTS

over_update:
    INC16 title_timer           ; count the frame; blink every 32 frames
    LDA title_timer
    AND #TITLE_BLINK_MASK
    BEQ *+4                     ; 0 stays 0
    LDA #1
    STA title_blink
    LDA title_timer
    CMP #<OVER_MUSIC
    BNE .music_on
    LDA title_timer+1
    CMP #>OVER_MUSIC
    BNE .music_on
    APU_MUSIC_STOP              ; the melody plays once
.music_on:
    LDA title_timer
    CMP #<(OVER_WAIT)
    LDA title_timer+1
    SBC #>(OVER_WAIT)
    BCC .blink
    PAD_PRESSED PAD_START
    BEQ .blink
    JMP enter_title
.blink:
    LDX #2
    JMP blink_push_start

; ---------------------------------------------------------------------------
; Sprites: ball (0), paddle (1..4), the final score (5..10) or a text over
; the field (5..12; spaces take no sprite, so that no line holds more than
; eight sprites).

draw_sprites:
    OAM_HIDE_ALL
    LDA game_state
    CMP #STATE_OVER
    BNE .title
    LDA #<game_score
    STA hud_src
    LDA #>game_score
    STA hud_src+1
    LDA #152
    STA hud_x
    LDA #159
    STA hud_y
    LDA #HUD_ATTR
    STA hud_attr
    LDA #(5)*4
    STA hud_slot
    LDA #SCORE_DIGITS
    JSR hud_draw_digits
    RTS
.title:
    CMP #STATE_TITLE
    BNE .field
    RTS
.field:
    CMP #STATE_MISS
    BEQ .paddle                 ; the lost ball is gone
    LDA ball_y
    SEC
    SBC #1                      ; sprites show one line below their Y
    STA OAM_SHADOW
    LDA #TILE_BALL
    STA OAM_SHADOW+1
    LDA #SPR_PALETTE_0
    STA OAM_SHADOW+2
    LDA ball_x
    STA OAM_SHADOW+3
.paddle:
    LDX #0
    LDA paddle_x
    STA temp
.bat_part:
    LDA #BAT_Y - 1
    STA OAM_SHADOW+4,X
    LDA bat_tiles,X
    STA OAM_SHADOW+5,X
    LDA #SPR_PALETTE_0
    STA OAM_SHADOW+6,X
    LDA temp
    STA OAM_SHADOW+7,X
    CLC
    ADC #8
    STA temp
    INX
    INX
    INX
    INX
    CPX #16
    BNE .bat_part
    JMP draw_overlay

bat_tiles:                      ; one tile per sprite, four bytes apart
    .byte TILE_BAT, 0, 0, 0, TILE_BAT+1, 0, 0, 0
    .byte TILE_BAT+1, 0, 0, 0, TILE_BAT+2, 0, 0, 0

; The text for the state, if any, centred over the field in yellow.
draw_overlay:
    LDX #0                      ; text number
    LDA game_state
    CMP #STATE_PAUSE
    BEQ .show
    INX
    CMP #STATE_CLEAR
    BEQ .show
    INX
    CMP #STATE_MISS
    BNE .demo
    LDA game_lives
    BNE .show
    INX                         ; no ball left
    BNE .show
.demo:
    LDX #4
    LDA demo_mode
    BEQ .none
    LDA nmi_count               ; DEMO PLAY blinks
    AND #$20
    BEQ .none
.show:
    LDA overlay_lo,X
    STA overlay_ptr
    LDA overlay_hi,X
    STA overlay_ptr+1
    LDY #0
    LDX #OVERLAY_SPRITE*4
    LDA #128 - 4*11             ; 11 characters, centred
    STA temp
.char:
    LDA #OVERLAY_Y
    STA OAM_SHADOW,X
    LDA (overlay_ptr),Y
    CMP #' '
    BNE .letter
    LDA #OAM_HIDDEN
    STA OAM_SHADOW,X
.letter:
    STA OAM_SHADOW+1,X
    LDA #SPR_PALETTE_1
    STA OAM_SHADOW+2,X
    LDA temp
    STA OAM_SHADOW+3,X
    CLC
    ADC #8
    STA temp
    INX
    INX
    INX
    INX
    INY
    CPY #11
    BNE .char
.none:
    RTS

overlay_lo:
    .byte <text_pause, <text_clear, <text_miss, <text_over, <text_demo
overlay_hi:
    .byte >text_pause, >text_clear, >text_miss, >text_over, >text_demo
text_pause: .byte "   PAUSE   "
text_clear: .byte "  CLEAR!   "
text_miss:  .byte "   MISS!   "
text_over:  .byte " GAME OVER "
text_demo:  .byte "   DEMO    "

; The ball's sounds (ball_step and probe call them): effects on pulse 2 and
; noise, over the music on pulse 1.
on_wall:
    LDA #$56                    ; 25% duty, length counter on, volume 6
    STA SQ2_VOL
    LDA #$08
    STA SQ2_SWEEP
    LDA #<NOTE_C4
    STA SQ2_LO
    LDA #((NOTE_C4 >> 8) & $07) | $38   ; length index 7: 6 half-frames
    STA SQ2_HI
    RTS
on_paddle:
    LDA #$98                    ; 50% duty, length counter on, volume 8
    STA SQ2_VOL
    LDA #$08
    STA SQ2_SWEEP
    LDA #<NOTE_C5
    STA SQ2_LO
    LDA #((NOTE_C5 >> 8) & $07) | $48   ; length index 9: 8 half-frames
    STA SQ2_HI
    RTS
on_block:
    LDA #$1C                    ; length counter on, volume 12
    STA NOISE_VOL
    LDA #$04
    STA NOISE_LO
    LDA #$58                    ; length index 11: 10 half-frames
    STA NOISE_HI
    RTS

; ---------------------------------------------------------------------------
; Stage layouts: six rows of fourteen blocks each, "#" a block. They come in
; turn: stage 5 has the first again, a little faster.

layouts:
    .byte "##############"      ; 1: the full rainbow
    .byte "##############"
    .byte "##############"
    .byte "##############"
    .byte "##############"
    .byte "##############"

    .byte "#.#.#.#.#.#.#."      ; 2: checkerboard
    .byte ".#.#.#.#.#.#.#"
    .byte "#.#.#.#.#.#.#."
    .byte ".#.#.#.#.#.#.#"
    .byte "#.#.#.#.#.#.#."
    .byte ".#.#.#.#.#.#.#"

    .byte "......##......"      ; 3: pyramid
    .byte ".....####....."
    .byte "....######...."
    .byte "...########..."
    .byte "..##########.."
    .byte ".############."

    .byte "###..####..###"      ; 4: three towers
    .byte "###..####..###"
    .byte "##############"
    .byte "..##########.."
    .byte "###..####..###"
    .byte "###..####..###"

palettes:
    PALETTE_ROW COLOR_BLACK, COLOR_WHITE, COLOR_DARK_BLUE, COLOR_SKY   ; text, walls, floor
    PALETTE_ROW COLOR_BLACK, COLOR_RED, COLOR_ORANGE, COLOR_WHITE      ; block rows 1, 2
    PALETTE_ROW COLOR_BLACK, COLOR_YELLOW, COLOR_GREEN, COLOR_WHITE    ; block rows 3, 4
    PALETTE_ROW COLOR_BLACK, COLOR_BLUE, COLOR_VIOLET, COLOR_WHITE     ; block rows 5, 6
    PALETTE_ROW COLOR_BLACK, COLOR_WHITE, COLOR_RED, COLOR_GRAY        ; ball, paddle, digits
    PALETTE_ROW COLOR_BLACK, COLOR_YELLOW, COLOR_ORANGE, COLOR_WHITE   ; texts
    PALETTE_ROW COLOR_BLACK, COLOR_WHITE, COLOR_RED, COLOR_GRAY
    PALETTE_ROW COLOR_BLACK, COLOR_WHITE, COLOR_RED, COLOR_GRAY

; The three backgrounds: 960 tile bytes, then the 64 attribute bytes.
title_bg:
    .incbin "assets/bg/title.nam"
    .incbin "assets/bg/title.atr"
play_bg:
    .incbin "assets/bg/breaker.nam"
    .incbin "assets/bg/breaker.atr"
gameover_bg:
    .incbin "assets/bg/gameover.nam"
    .incbin "assets/bg/gameover.atr"

; ---------------------------------------------------------------------------
; Routines: the controller and the music player of nes/nes.inc, then the
; game's own.

    PAD_ROUTINES                ; pad_read
    APU_MUSIC_ROUTINES          ; apu_music_update

; ---------------------------------------------------------------------------
; Score, digit sprites and the rectangle test.

; Adds A (0..9) to score digit X, carrying into the higher digits.
game_score_add:
    CLC
    ADC game_score,X
    CMP #10
    BCC .store
    SBC #10                     ; carry is set
    STA game_score,X
    LDA #1
    INX
    CPX #SCORE_DIGITS
    BCC game_score_add
    RTS
.store:
    STA game_score,X
    RTS

; Draws A digits from (hud_src), highest first, as sprites from OAM offset
; hud_slot on at hud_x/hud_y.
hud_draw_digits:
    TAY
    LDX hud_slot
.next_digit:
    DEY
    LDA hud_y
    STA OAM_SHADOW,X
    LDA (hud_src),Y
    CLC
    ADC #HUD_DIGIT_TILE
    STA OAM_SHADOW+1,X
    LDA hud_attr
    STA OAM_SHADOW+2,X
    LDA hud_x
    STA OAM_SHADOW+3,X
    CLC
    ADC #8
    STA hud_x
    INX
    INX
    INX
    INX
    CPY #0
    BNE .next_digit
    STX hud_slot
    RTS

; Carry set when rectangles A and B overlap (touching edges do not).
coll_overlap:
    LDA coll_b_x
    CLC
    ADC coll_b_w
    CMP coll_a_x                ; B's right edge must lie right of A's left edge
    BEQ .apart
    BCC .apart
    LDA coll_a_x
    CLC
    ADC coll_a_w
    CMP coll_b_x                ; and A's right edge right of B's left edge
    BEQ .apart
    BCC .apart
    LDA coll_b_y
    CLC
    ADC coll_b_h
    CMP coll_a_y
    BEQ .apart
    BCC .apart
    LDA coll_a_y
    CLC
    ADC coll_a_h
    CMP coll_b_y
    BEQ .apart
    BCC .apart
    SEC
    RTS
.apart:
    CLC
    RTS

; ---------------------------------------------------------------------------
; The play: stage layouts into the grid, the grid onto the screen, the
; paddle, the ball and its bounces, blocks hit, and the nametable queue.

layout_load:
    TAX
    LDA #<layouts
    STA pointer
    LDA #>layouts
    STA pointer+1
    CPX #0
    BEQ .copy
.skip_layout:
    LDA pointer
    CLC
    ADC #GRID_CELLS
    STA pointer
    BCC .next_layout
    INC pointer+1
.next_layout:
    DEX
    BNE .skip_layout
.copy:
    LDA #0
    STA bricks_left
    LDY #0
.cell:
    LDA (pointer),Y
    LDX #0
    CMP #'#'
    BNE .store
    INX
    INC bricks_left
.store:
    TXA
    STA blocks,Y
    INY
    CPY #GRID_CELLS
    BNE .cell
    RTS

grid_draw:
    LDX #0                      ; block index
    LDY #0                      ; row
.row:
    LDA PPUSTATUS
    LDA row_nt_hi,Y
    STA PPUADDR
    LDA row_nt_lo,Y
    STA PPUADDR
    LDA #GRID_COLS
    STA temp
.block:
    LDA blocks,X
    BEQ .gap
    TYA
    AND #1                      ; odd rows take colour 2
    ASL A
    CLC
    ADC #TILE_BLOCK1
    STA PPUDATA
    CLC
    ADC #1
    STA PPUDATA
    JMP .next_block
.gap:
    LDA #TILE_EMPTY
    STA PPUDATA
    STA PPUDATA
.next_block:
    INX
    DEC temp
    BNE .block
    INY
    CPY #GRID_ROWS
    BNE .row
    RTS

bat_move:
    LDA #BAT_SLOW
    STA temp
    LDA pad1_state
    AND #PAD_B
    BEQ .left
    LDA #BAT_FAST
    STA temp
.left:
    LDA pad1_state
    AND #PAD_LEFT
    BEQ .right
    LDA paddle_x
    SEC
    SBC temp
    BCC .stop_left
    CMP #FIELD_LEFT
    BCS .store_left
.stop_left:
    LDA #FIELD_LEFT
.store_left:
    STA paddle_x
.right:
    LDA pad1_state
    AND #PAD_RIGHT
    BEQ .moved
    LDA paddle_x
    CLC
    ADC temp
    CMP #FIELD_RIGHT - BAT_W
    BCC .store_right
    LDA #FIELD_RIGHT - BAT_W
.store_right:
    STA paddle_x
.moved:
    RTS

bat_follow:
    LDA bricks_left             ; aim off-centre, changing with every
    AND #3                      ; block, so the ball takes varied angles
    TAX
    LDA ball_x
    SEC
    SBC aim,X
    BCS .clamp
    LDA #0
.clamp:
    CMP #FIELD_LEFT
    BCS .not_left
    LDA #FIELD_LEFT
.not_left:
    CMP #FIELD_RIGHT - BAT_W + 1
    BCC .not_right
    LDA #FIELD_RIGHT - BAT_W
.not_right:
    STA temp                    ; where the paddle wants to be
    SEC
    SBC paddle_x
    BEQ .done
    BCC .go_left
    CMP #BAT_FAST
    BCC .arrive
    LDA paddle_x
    ADC #BAT_FAST-1             ; carry is set
    STA paddle_x
    RTS
.go_left:
    CMP #256-BAT_FAST
    BCS .arrive
    LDA paddle_x
    SBC #BAT_FAST-1             ; carry is clear
    STA paddle_x
    RTS
.arrive:
    LDA temp
    STA paddle_x
.done:
    RTS

ball_hold:
    LDA paddle_x
    CLC
    ADC #(BAT_W - BALL_W) / 2
    STA ball_x
    LDA #BAT_Y - BALL_W
    STA ball_y
    RTS

ball_release:
    LDA #0
    STA ball_held
    STA ball_acc
    STA ball_fx
    STA ball_fy
    LDA #LAUNCH_V               ; 45 degrees up
    STA ball_vx
    STA ball_vy
    LDA #$FF
    STA ball_dy
    LDA pad1_state
    AND #PAD_LEFT
    BEQ .to_right
    LDA #$FF
    STA ball_dx
    RTS
.to_right:
    LDA #1
    STA ball_dx
    RTS

ball_update:
    LDA ball_acc
    CLC
    ADC ball_speed
    TAX
    AND #31
    STA ball_acc
    TXA
    LSR A
    LSR A
    LSR A
    LSR A
    LSR A
    STA ball_steps
    BEQ .in_play
.step:
    JSR ball_step
    BCS .lost
    LDA bricks_left
    BEQ .in_play
    DEC ball_steps
    BNE .step
.in_play:
    CLC
.lost:
    RTS

ball_step:
    LDA ball_fx                 ; across: the fraction grows by ball_vx;
    CLC                         ; a carry moves the ball one pixel
    ADC ball_vx
    STA ball_fx
    BCC .move_y
    LDA ball_x
    CLC
    ADC ball_dx
    STA ball_x
    CMP #FIELD_LEFT
    BCC .wall_x
    CMP #FIELD_RIGHT - BALL_W + 1
    BCC .blocks_x
.wall_x:
    JSR undo_x
    JSR on_wall
    JMP .move_y
.blocks_x:
    LDA ball_dx                 ; probe the two corners on the leading side
    BMI .probe_left
    LDA ball_x
    CLC
    ADC #BALL_W - 1
    BNE .probe_x                ; (never 0)
.probe_left:
    LDA ball_x
.probe_x:
    STA probe_x
    LDA ball_y
    STA probe_y
    JSR probe
    BCS .hit_x
    LDA ball_y
    CLC
    ADC #BALL_W - 1
    STA probe_y
    JSR probe
    BCC .move_y
.hit_x:
    JSR undo_x
.move_y:
    LDA ball_fy                 ; and down or up, the same way
    CLC
    ADC ball_vy
    STA ball_fy
    BCC .paddle
    LDA ball_y
    CLC
    ADC ball_dy
    STA ball_y
    CMP #FIELD_TOP
    BCS .blocks_y
    JSR undo_y
    JSR on_wall
    CLC
    RTS
.blocks_y:
    LDA ball_dy
    BMI .probe_top
    LDA ball_y
    CLC
    ADC #BALL_W - 1
    BNE .probe_y                ; (never 0)
.probe_top:
    LDA ball_y
.probe_y:
    STA probe_y
    LDA ball_x
    STA probe_x
    JSR probe
    BCS .hit_y
    LDA ball_x
    CLC
    ADC #BALL_W - 1
    STA probe_x
    JSR probe
    BCC .paddle
.hit_y:
    JSR undo_y
    CLC
    RTS
.paddle:
    LDA ball_dy                 ; only a falling ball meets the paddle
    BMI .flying
    LDA ball_x                  ; ball and paddle as rectangles A and B
    STA coll_a_x
    LDA ball_y
    STA coll_a_y
    LDA #BALL_W
    STA coll_a_w
    STA coll_a_h
    LDA paddle_x
    STA coll_b_x
    LDA #BAT_Y
    STA coll_b_y
    LDA #BAT_W
    STA coll_b_w
    LDA #BAT_H
    STA coll_b_h
    JSR coll_overlap
    BCC .low
    LDA ball_y                  ; only from above: a ball that slipped
    CMP #BAT_Y - BALL_W + 2     ; past the top edge falls on
    BCS .low
    LDA #$FF
    STA ball_dy
    LDA #BAT_Y - BALL_W
    STA ball_y
    LDA ball_x                  ; the angle: where the ball met the paddle
    CLC
    ADC #BALL_W / 2 + 3
    SEC
    SBC paddle_x
    BCS .zone
    LDA #0
.zone:
    CMP #38
    BCC .in_zone
    LDA #37
.in_zone:
    LSR A                       ; 0..18 from left to right, 9 the middle
    TAX
    LDA bat_vx,X
    STA ball_vx
    LDA bat_vy,X
    STA ball_vy
    LDA bat_side,X         ; the middle keeps the side
    BEQ .angle
    STA ball_dx
.angle:
    JSR on_paddle
.flying:
    CLC
    RTS
.low:
    LDA ball_y
    CMP #LOST_Y
    RTS                         ; carry set: lost

undo_x:                         ; step back across and turn round
    LDA ball_x
    SEC
    SBC ball_dx
    STA ball_x
    LDA #0
    SEC
    SBC ball_dx
    STA ball_dx
    RTS

undo_y:
    LDA ball_y
    SEC
    SBC ball_dy
    STA ball_y
    LDA #0
    SEC
    SBC ball_dy
    STA ball_dy
    RTS

probe:
    LDA probe_y
    SEC
    SBC #GRID_Y
    BCC .miss
    CMP #GRID_ROWS * 8
    BCS .miss
    LSR A
    LSR A
    LSR A
    STA hit_row
    LDA probe_x
    SEC
    SBC #GRID_X
    BCC .miss
    CMP #GRID_COLS * 16
    BCS .miss
    LSR A
    LSR A
    LSR A
    LSR A
    STA temp                    ; column
    LDY hit_row
    CLC
    ADC row_start,Y
    TAY                         ; block index
    LDA blocks,Y
    BEQ .miss
    LDA #0
    STA blocks,Y
    DEC bricks_left
    LDA vq_len                  ; room for one more entry? (always, as
    CMP #VQ_SIZE - 5            ; long as a frame flushes the queue)
    BCS .scored
    LDY hit_row
    LDA temp
    ASL A
    CLC
    ADC row_nt_lo,Y
    PHA
    LDA row_nt_hi,Y
    ADC #0
    JSR vq_put
    PLA
    JSR vq_put
    LDA #2
    JSR vq_put
    LDA #TILE_EMPTY
    JSR vq_put
    JSR vq_put
.scored:
    LDA hit_row                 ; 30, 20 or 10 points, top rows first
    LSR A
    TAX
    LDA row_points,X
    LDX #1
    JSR game_score_add
    JSR on_block
    SEC
    RTS
.miss:
    CLC
    RTS

vq_put:
    LDX vq_len
    STA vq_buf,X
    INC vq_len
    RTS

vq_flush:
    LDX #0
.entry:
    CPX vq_len
    BCS .done
    LDA PPUSTATUS
    LDA vq_buf,X
    STA PPUADDR
    LDA vq_buf+1,X
    STA PPUADDR
    LDY vq_buf+2,X
    INX
    INX
    INX
.data:
    LDA vq_buf,X
    STA PPUDATA
    INX
    DEY
    BNE .data
    BEQ .entry
.done:
    LDA #0
    STA vq_len
    RTS

row_start:
    .byte 0, 14, 28, 42, 56, 70
row_nt_lo:
    .byte <(GRID_NT), <(GRID_NT+32), <(GRID_NT+64)
    .byte <(GRID_NT+96), <(GRID_NT+128), <(GRID_NT+160)
row_nt_hi:
    .byte >(GRID_NT), >(GRID_NT+32), >(GRID_NT+64)
    .byte >(GRID_NT+96), >(GRID_NT+128), >(GRID_NT+160)
row_points:
    .byte 3, 2, 1
; The bounce off the paddle by where the ball meets it, in two-pixel zones
; from the left end: the angle from the vertical runs from 66.5 degrees
; to the left, in steps of 6.5, to 8 degrees in the middle and on to 66.5 to
; the right. ball_vx and ball_vy are the sine and cosine in 1/256 pixel
; per step (so every step is close to one pixel long); never 0, so the ball
; is never purely vertical or horizontal.
bat_vx:
    .byte 234, 221, 205, 186, 166, 143, 118, 91, 64
    .byte 35
    .byte 64, 91, 118, 143, 166, 186, 205, 221, 234
bat_vy:
    .byte 102, 128, 152, 174, 194, 211, 226, 238, 247
    .byte 253
    .byte 247, 238, 226, 211, 194, 174, 152, 128, 102
bat_side:                       ; ball_dx: 0 keeps the side it had
    .byte $FF, $FF, $FF, $FF, $FF, $FF, $FF, $FF, $FF
    .byte 0
    .byte 1, 1, 1, 1, 1, 1, 1, 1, 1
aim:                            ; demo: paddle_x = ball_x - aim
    .byte 28, 12, 6, 20
; ---------------------------------------------------------------------------
; The bass: on the first frame of every row of the tune on pulse 1 the same
; timer goes to the triangle, which sounds an octave lower; a rest, or the
; music stopped, silences it.

bass_update:
    LDA apu_music_on
    BEQ bass_off
    LDA apu_music_ptr           ; the row just played is the one before
    SEC                         ; the pointer
    SBC #4
    STA pointer
    LDA apu_music_ptr+1
    SBC #0
    STA pointer+1
    LDY #0
    LDA (pointer),Y             ; its duration: the row has just begun while
    CMP apu_music_timer         ; the player's count still equals it
    BNE .held
    LDY #2
    LDA (pointer),Y             ; timer high bits; 0 is a rest
    BEQ bass_off
    PHA
    LDA #$0F                    ; triangle on again
    STA APU_STATUS
    LDA #$FF                    ; linear counter held: the note sounds on
    STA TRI_LINEAR
    DEY
    LDA (pointer),Y
    STA TRI_LO
    PLA
    STA TRI_HI
.held:
    RTS
bass_off:
    LDA #$0B                    ; pulse 1, pulse 2 and noise stay on
    STA APU_STATUS
    RTS

; The music, compiled by every build from assets/mml/*.mml.
    .include "assets/mml/breaker_theme.inc"
    .include "assets/mml/clear_fanfare.inc"
    .include "assets/mml/gameover_melody.inc"

    NES_VECTORS NMI, RESET, IRQ
    NES_CHR_FILE "assets/chr/breaker.chr"
