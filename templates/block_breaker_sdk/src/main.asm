; main.asm - a rainbow block breaker for the NES (NROM), built from several
; sources on the SDK modules. zavo_project.toml lists the sources: this file,
; then the three music tables that every build compiles from
; assets/mml/*.mml; README_split.txt tells how the work is divided.
; Build with: zavo6502 build
;
; Controls: the D-pad moves the paddle left and right, faster while B is
; held; A launches the ball (after three seconds it goes by itself); START
; starts a game on the title and pauses or resumes play. Left alone on the
; title for six seconds, the game plays a demo by itself (the paddle follows
; the ball); any button returns to the title.
;
; Music: the MML tunes on pulse 1, doubled an octave lower on the triangle
; (breaker_bass_update); effects on pulse 2 and noise.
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
; are written with rendering off. The play itself (paddle, ball, blocks,
; stage layouts, the VRAM queue) is nes/breaker.inc of the SDK.

    .include "nes/game.inc"     ; brings nes/nes.inc along
    .include "nes/title.inc"
    .include "nes/hud.inc"
    .include "nes/collision.inc"
    .include "nes/sfx.inc"
    .include "nes/breaker.inc"

    NES_HEADER 2, 1, 0, NES_MIRROR_HORIZONTAL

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
game_vars:    .res 4 + SCORE_DIGITS
    GAME_ZP game_vars           ; game_state, game_timer, game_lives, game_stage, game_score
title_vars:   .res 3
    TITLE_ZP title_vars         ; title_timer, title_blink
hud_vars:     .res 6
    HUD_ZP hud_vars             ; digit sprites
coll_vars:    .res 8
    COLLISION_ZP coll_vars      ; the paddle test
breaker_vars: .res 6
    BREAKER_ZP breaker_vars     ; paddle_x, ball_x, ball_y, ball_dx, ball_dy, bricks_left
    BREAKER_PLAY_RES            ; ball_held, ball_speed, ... vq_len
demo_mode:    .res 1            ; 1 while the title demo plays
ppu_mask:     .res 1            ; PPUMASK as the NMI writes it
text_shown:   .res 1            ; the blinking PUSH START is on screen
bricks_seen:  .res 1            ; bricks_left when the status line was drawn
overlay_ptr:  .res 2            ; the text shown in sprites over the field
rainbow_at:   .res 1            ; first colour of the title's flowing rainbow

    .segment "RAM", origin=$0300
    BREAKER_GRID_RES            ; blocks, vq_buf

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

; The 32 KB of program ROM in three parts, so that sources after this one
; can add data: PRG holds this file's code and data, MUSIC the tables of the
; music sources that zavo_project.toml lists after this file, VECTORS the
; three CPU vectors at $FFFA. The image holds the segments in the order they
; are first named, so they are named here, in address order, each with its
; size; the last lines of this file select MUSIC again.
    .segment "PRG", origin=$8000, size=$7000, fill=$FF
    .segment "MUSIC", origin=$F000, size=$0FFA, fill=$FF
    .segment "VECTORS", origin=$FFFA, size=6, fill=$FF
    .segment "PRG"


; ---------------------------------------------------------------------------
; Start-up and the frame loop. The main loop runs the game once per frame and
; waits; the NMI copies the sprites, writes the queued nametable changes and
; sets scroll and PPUMASK, all in vblank.

RESET:
    GAME_BOOT
    PALETTE_UPLOAD palettes
    PPU_ENABLE_NMI
    JSR enter_title

main_loop:
    JSR pad_read
    LDA game_state
    CMP #GAME_STATE_PAUSE       ; the music holds while paused
    BEQ .tick
    JSR apu_music_update
    JSR breaker_bass_update     ; the tune again on the triangle, an octave down
.tick:
    GAME_TICK
    JSR run_state
    JSR draw_sprites
    NMI_WAIT_FRAME
    JMP main_loop

run_state:
    LDA game_state
    CMP #GAME_STATE_TITLE
    BNE .play
    JMP title_update
.play:
    CMP #GAME_STATE_PLAY
    BNE .pause
    JMP play_update
.pause:
    CMP #GAME_STATE_PAUSE
    BNE .miss
    JMP pause_update
.miss:
    CMP #GAME_STATE_MISS
    BNE .clear
    JMP miss_update
.clear:
    CMP #GAME_STATE_CLEAR
    BNE .over
    JMP clear_update
.over:
    JMP over_update

NMI:
    NMI_BEGIN
    LDA nmi_ready               ; 0: the main loop is mid-frame or loading
    BEQ .skip                   ; a screen; leave the PPU alone
    OAM_DMA $02
    JSR breaker_vq_flush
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
    GAME_SET_STATE GAME_STATE_TITLE
    TITLE_RESET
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
    TITLE_RESET
.tick:
    TITLE_TICK
    TITLE_ATTRACT_AFTER DEMO_WAIT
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
    STA breaker_tmp             ; index into rainbow, which holds it twice
    LDY #$05                    ; colours 1 and 2 of palettes 1, 2 and 3
.palette:
    LDA #>PALETTE_RAM
    JSR breaker_vq_put
    TYA
    JSR breaker_vq_put
    LDA #2
    JSR breaker_vq_put
    LDX breaker_tmp
    LDA rainbow,X
    JSR breaker_vq_put
    INC breaker_tmp
    LDX breaker_tmp
    LDA rainbow,X
    JSR breaker_vq_put
    INC breaker_tmp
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
    TAY                         ; breaker_vq_put keeps Y, not X
    LDA push_nt,Y
    JSR breaker_vq_put
    LDA push_nt+1,Y
    JSR breaker_vq_put
    LDA #10
    JSR breaker_vq_put
    LDY #0
.char:
    LDA push_text,Y
    LDX text_shown
    BNE .put
    LDA #' '
.put:
    JSR breaker_vq_put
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
; paddle steered by breaker_bat_follow.

start_demo:
    JSR new_game
    LDA #1
    STA demo_mode
    TITLE_RESET                 ; times the demo
    RTS

start_game:
    JSR new_game
    LDA #0
    STA demo_mode
    RTS

new_game:
    GAME_RESET_SCORE
    LDA #GAME_START_LIVES
    STA game_lives
    LDA #1
    STA game_stage
    LDA #BREAKER_SPEED_START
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
    JSR breaker_layout_load
    JSR breaker_grid_draw
    JSR status_push             ; written before the picture comes back
    JSR serve
    JSR screen_on
    GAME_SET_STATE GAME_STATE_PLAY
    APU_MUSIC_START breaker_theme
    RTS

serve:
    LDA #(BREAKER_FIELD_LEFT + BREAKER_FIELD_RIGHT - BREAKER_BAT_W) / 2
    STA paddle_x
    LDA #1
    STA ball_held
    JMP breaker_ball_hold

; Score, stage and balls left into the status line, through the queue.
status_push:
    LDA bricks_left
    STA bricks_seen
    LDA #>STATUS_NT
    JSR breaker_vq_put
    LDA #<STATUS_NT
    JSR breaker_vq_put
    LDA #SCORE_DIGITS
    JSR breaker_vq_put
    LDY #SCORE_DIGITS-1
.digit:
    LDA game_score,Y            ; highest digit first
    ORA #'0'
    JSR breaker_vq_put
    DEY
    BPL .digit
    LDA #>STAGE_NT
    JSR breaker_vq_put
    LDA #<STAGE_NT
    JSR breaker_vq_put
    LDA #2
    JSR breaker_vq_put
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
    JSR breaker_vq_put
    PLA
    ORA #'0'
    JSR breaker_vq_put
    LDA #>LIVES_NT
    JSR breaker_vq_put
    LDA #<LIVES_NT
    JSR breaker_vq_put
    LDA #1
    JSR breaker_vq_put
    LDA game_lives
    ORA #'0'
    JMP breaker_vq_put

; ---------------------------------------------------------------------------
; Play: the paddle, the ball, and the way out of the stage.

play_update:
    LDA demo_mode
    BEQ .player
    LDA pad1_new                ; the demo: any button ends it
    BEQ .demo_time
    JMP enter_title
.demo_time:
    TITLE_TICK
    TITLE_ATTRACT_AFTER DEMO_LENGTH
    BCC .demo_bat
    JMP enter_title
.demo_bat:
    JSR breaker_bat_follow
    LDA ball_held
    BEQ .ball
    LDA game_timer
    CMP #LAUNCH_DELAY
    BCC .hold
    JSR breaker_ball_release
    JMP .ball
.player:
    PAD_PRESSED PAD_START
    BEQ .move
    GAME_SET_STATE GAME_STATE_PAUSE
    LDA #$30                    ; pulse 1 and the bass silent while paused
    STA SQ1_VOL
    JMP breaker_bass_off
.move:
    JSR breaker_bat_move
    LDA ball_held
    BEQ .ball
    PAD_PRESSED PAD_A
    BNE .release
    LDA game_timer
    CMP #AUTO_LAUNCH
    BCC .hold
.release:
    JSR breaker_ball_release
    JMP .ball
.hold:
    JMP breaker_ball_hold
.ball:
    JSR breaker_ball_update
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
    GAME_SET_STATE GAME_STATE_CLEAR
    APU_MUSIC_START clear_fanfare
    SFX_CLEAR
    JMP status_push
.lost:
    LDA demo_mode
    BEQ .miss
    JMP enter_title
.miss:
    DEC game_lives
    GAME_SET_STATE GAME_STATE_MISS
    APU_MUSIC_STOP
    SFX_MISS
    JMP status_push

pause_update:
    PAD_PRESSED PAD_START
    BEQ .still
    GAME_SET_STATE GAME_STATE_PLAY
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
    GAME_SET_STATE GAME_STATE_PLAY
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
    ADC #BREAKER_SPEED_STEP
    CMP #BREAKER_SPEED_MAX + 1
    BCC .speed
    LDA #BREAKER_SPEED_MAX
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
    GAME_SET_STATE GAME_STATE_OVER
    TITLE_RESET
    LDA #1
    STA text_shown
    APU_MUSIC_START gameover_melody
    RTS

over_update:
    TITLE_TICK
    LDA title_timer
    CMP #<OVER_MUSIC
    BNE .music_on
    LDA title_timer+1
    CMP #>OVER_MUSIC
    BNE .music_on
    APU_MUSIC_STOP              ; the melody plays once
.music_on:
    TITLE_ATTRACT_AFTER OVER_WAIT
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
    CMP #GAME_STATE_OVER
    BNE .title
    HUD_SCORE 5, 159, 152
    RTS
.title:
    CMP #GAME_STATE_TITLE
    BNE .field
    RTS
.field:
    CMP #GAME_STATE_MISS
    BEQ .paddle                 ; the lost ball is gone
    LDA ball_y
    SEC
    SBC #1                      ; sprites show one line below their Y
    STA OAM_SHADOW
    LDA #BREAKER_TILE_BALL
    STA OAM_SHADOW+1
    LDA #SPR_PALETTE_0
    STA OAM_SHADOW+2
    LDA ball_x
    STA OAM_SHADOW+3
.paddle:
    LDX #0
    LDA paddle_x
    STA breaker_tmp
.bat_part:
    LDA #BREAKER_BAT_Y - 1
    STA OAM_SHADOW+4,X
    LDA bat_tiles,X
    STA OAM_SHADOW+5,X
    LDA #SPR_PALETTE_0
    STA OAM_SHADOW+6,X
    LDA breaker_tmp
    STA OAM_SHADOW+7,X
    CLC
    ADC #8
    STA breaker_tmp
    INX
    INX
    INX
    INX
    CPX #16
    BNE .bat_part
    JMP draw_overlay

bat_tiles:                      ; one tile per sprite, four bytes apart
    .byte BREAKER_TILE_BAT, 0, 0, 0, BREAKER_TILE_BAT+1, 0, 0, 0
    .byte BREAKER_TILE_BAT+1, 0, 0, 0, BREAKER_TILE_BAT+2, 0, 0, 0

; The text for the state, if any, centred over the field in yellow.
draw_overlay:
    LDX #0                      ; text number
    LDA game_state
    CMP #GAME_STATE_PAUSE
    BEQ .show
    INX
    CMP #GAME_STATE_CLEAR
    BEQ .show
    INX
    CMP #GAME_STATE_MISS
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
    STA breaker_tmp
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
    LDA breaker_tmp
    STA OAM_SHADOW+3,X
    CLC
    ADC #8
    STA breaker_tmp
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

; The ball's sounds (breaker.inc calls them): effects on pulse 2 and noise,
; over the music on pulse 1.
breaker_on_wall:
    SFX_WALL
    RTS
breaker_on_paddle:
    SFX_PADDLE
    RTS
breaker_on_block:
    SFX_BLOCK
    RTS

; ---------------------------------------------------------------------------
; Stage layouts: six rows of fourteen blocks each, "#" a block. They come in
; turn: stage 5 has the first again, a little faster.

layouts:
    BREAKER_LAYOUT_ROW "##############"    ; 1: the full rainbow
    BREAKER_LAYOUT_ROW "##############"
    BREAKER_LAYOUT_ROW "##############"
    BREAKER_LAYOUT_ROW "##############"
    BREAKER_LAYOUT_ROW "##############"
    BREAKER_LAYOUT_ROW "##############"

    BREAKER_LAYOUT_ROW "#.#.#.#.#.#.#."    ; 2: checkerboard
    BREAKER_LAYOUT_ROW ".#.#.#.#.#.#.#"
    BREAKER_LAYOUT_ROW "#.#.#.#.#.#.#."
    BREAKER_LAYOUT_ROW ".#.#.#.#.#.#.#"
    BREAKER_LAYOUT_ROW "#.#.#.#.#.#.#."
    BREAKER_LAYOUT_ROW ".#.#.#.#.#.#.#"

    BREAKER_LAYOUT_ROW "......##......"    ; 3: pyramid
    BREAKER_LAYOUT_ROW ".....####....."
    BREAKER_LAYOUT_ROW "....######...."
    BREAKER_LAYOUT_ROW "...########..."
    BREAKER_LAYOUT_ROW "..##########.."
    BREAKER_LAYOUT_ROW ".############."

    BREAKER_LAYOUT_ROW "###..####..###"    ; 4: three towers
    BREAKER_LAYOUT_ROW "###..####..###"
    BREAKER_LAYOUT_ROW "##############"
    BREAKER_LAYOUT_ROW "..##########.."
    BREAKER_LAYOUT_ROW "###..####..###"
    BREAKER_LAYOUT_ROW "###..####..###"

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

    GAME_ROUTINES
    PAD_ROUTINES
    HUD_ROUTINES
    COLLISION_ROUTINES
    APU_MUSIC_ROUTINES
    BREAKER_PLAY_ROUTINES layouts
    BREAKER_BASS_ROUTINES

    .segment "VECTORS"
    .word NMI, RESET, IRQ

    NES_CHR_FILE "assets/chr/breaker.chr"

; The music sources follow this file in the build: their tables go to MUSIC.
    .segment "MUSIC"
