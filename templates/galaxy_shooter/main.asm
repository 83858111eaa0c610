; {{PROJECT_NAME}} - a Galaxian-style shooter for the NES ({{TARGET}}).
;
; A formation of flagships, escorts and drones sways across a twinkling
; starfield; enemies break away, dive at the fighter in curves and drop
; bullets. Clear the formation for the next, faster stage.
;
;   D-pad left/right  move the fighter
;   A                 fire (two shots at most on screen)
;   START             start on the title, pause during play, back to the
;                     title from GAME OVER
;
; Screens come from assets/bg/*.nam/.atr, tiles from assets/chr/galaxy.chr
; (both made by the asset tools), music from assets/mml/*.mml (compiled by
; every build into the .inc files included at the end).
;
; build/ comes with a prebuilt copy of this game (the ROM with its listing,
; map and symbols) under the template's placeholder name; a build of this
; project writes its own ROM beside it.
;
; The frame: the main loop runs the game for one frame, fills the OAM shadow
; page and a small list of background writes (vram_list), then waits; the
; NMI copies both to the PPU inside vertical blank.

    .include "nes/nes.inc"

; Game states (game_state).
DEFINE ST_TITLE 0       ; title screen, waiting for START
DEFINE ST_PLAY  1
DEFINE ST_PAUSE 2
DEFINE ST_MISS  3       ; the fighter bursts
DEFINE ST_CLEAR 4       ; the congratulations screen between stages
DEFINE ST_OVER  5       ; GAME OVER screen
DEFINE ST_START 6       ; after START: the start fanfare plays over the play screen

DEFINE START_LIVES  3
DEFINE START_FRAMES 150     ; length of the start fanfare before play
DEFINE CLEAR_FRAMES 240     ; the congratulations screen stays this long
DEFINE OVER_WAIT    120     ; GAME OVER ignores START this long
DEFINE MISS_FRAMES  100     ; the burst, then the next fighter

; The fighter and its shots.
DEFINE SHIP_Y      200
DEFINE SHIP_MIN_X  8
DEFINE SHIP_MAX_X  232
DEFINE SHIP_SPEED  2
DEFINE SHOTS       2
DEFINE SHOT_SPEED  6
DEFINE SHOT_TOP    20
DEFINE OFF         $FF      ; y of a shot or bullet that is not flying

; The formation: 4 rows of 6; slot x = form_x + column*24, y = 40 + row*16.
DEFINE ENEMIES    24
DEFINE COLUMNS    6
DEFINE FORM_LEFT  40
DEFINE FORM_RIGHT 80
DEFINE FORM_TOP   40
DEFINE BULLETS    6

; en_state values.
DEFINE EN_DEAD  0
DEFINE EN_FORM  1       ; in its slot
DEFINE EN_DIVE  2       ; diving at the fighter
DEFINE EN_BACK  3       ; dropping back into its slot from the top
DEFINE EN_BURST 4       ; exploding

; Sprite tiles (pattern table 1) and attributes.
DEFINE TILE_SHIP    $00
DEFINE TILE_SHOT    $08
DEFINE TILE_BULLET  $09
DEFINE TILE_ENEMY   $10     ; + kind*2 + animation frame
DEFINE TILE_BURST   $18
DEFINE TILE_BIG     $1C
DEFINE TILE_LIFE    $85     ; background tile of a spare fighter

; Where the program writes into the screens (nametable 0 addresses).
DEFINE HUD_SCORE   $2042    ; row 2, column 2
DEFINE HUD_HI      $204D    ; row 2, column 13
DEFINE HUD_STAGE   $205C    ; row 2, column 28
DEFINE HUD_LIVES   $2382    ; row 28, column 2
DEFINE TITLE_PUSH  $230B    ; row 24, column 11
DEFINE OVER_SCORE  $2252    ; row 18, column 18
DEFINE OVER_HI     $2292    ; row 20, column 18
DEFINE OVER_PUSH   $230B    ; row 24, column 11
DEFINE CLEAR_DIGITS_X 200   ; the next stage's number on the clear screen,
DEFINE CLEAR_DIGITS_Y 159   ; in sprites (row 20, column 25)
DEFINE STAR_COLOURS $3F0D   ; background palette 3, entries 1..3

; ---------------------------------------------------------------- RAM
    .segment "ZEROPAGE", origin=$0000
nmi_vars:     .res 2
    NMI_ZP nmi_vars
pad_vars:     .res 3
    PAD_ZP pad_vars
music_vars:   .res 7
    APU_MUSIC_ZP music_vars
game_state:   .res 1
game_timer:   .res 1        ; frames in the state (stops at 255)
game_lives:   .res 1        ; fighters left, the one playing included
game_stage:   .res 1        ; 1, 2, ...
game_score:   .res 6        ; decimal digits, ones first
hi_score:     .res 6        ; the same, kept until power-off
stage_digits: .res 2        ; game_stage in decimal, ones first
temp:         .res 4
ptr:          .res 2
rng:          .res 1        ; random bytes (never 0)
ppu_mask:     .res 1        ; PPUMASK for the NMI to write
title_timer:  .res 2        ; frames on the title or GAME OVER screen
music_once:   .res 1        ; 1: the tune stops at its end instead of looping
ship_x:       .res 1
shot_x:       .res SHOTS
shot_y:       .res SHOTS
form_x:       .res 1        ; left column's x
form_dir:     .res 1        ; 0 right, 1 left
anim:         .res 1        ; enemy animation frame 0/1
dive_timer:   .res 1        ; frames until the next enemy may break away
divers:       .res 1        ; enemies diving or flying back
level:        .res 1        ; difficulty 0..7 from the stage
enemy_first:  .res 1        ; enemy drawn first this frame (sprite cycling)
oam_at:       .res 1        ; next free OAM byte
vram_at:      .res 1        ; end of vram_list
cheat_clear:  .res 1        ; tests set it through the emulator: the next
                            ; play frame destroys the whole formation. Nothing
                            ; in the program sets it.

    .segment "BSS", origin=$0300
en_state:  .res ENEMIES
en_x:      .res ENEMIES
en_y:      .res ENEMIES
en_xf:     .res ENEMIES     ; fractions of x and y (1/256 pixel)
en_yf:     .res ENEMIES
en_vx:     .res ENEMIES     ; speeds in 1/16 pixel per frame, signed
en_vy:     .res ENEMIES
en_t:      .res ENEMIES     ; frames since the dive or the burst began
bul_x:     .res BULLETS
bul_y:     .res BULLETS
bul_dx:    .res BULLETS     ; -1, 0, 1: sideways drift every other frame
vram_list: .res 64          ; runs of [address high, low, count, bytes...], 0 ends

; ---------------------------------------------------------------- PRG
    NES_HEADER 2, 1, NROM_MAPPER, NES_MIRROR_HORIZONTAL
    NES_PRG_BEGIN

RESET:
    NES_INIT
    APU_INIT
    LDA #START_LIVES
    STA game_lives
    LDA #1
    STA game_stage
    STA rng
    LDA #PPUCTRL_NMI | PPUCTRL_SPR_1000   ; rendering stays off (ppu_mask 0)
    STA PPUCTRL
    JSR enter_title

main_loop:
    JSR pad_read
    JSR music_tick
    LDA #0
    STA vram_at
    LDA game_timer          ; frames in the state, stopping at 255
    CMP #$FF
    BEQ .timed
    INC game_timer
.timed:
    LDA game_state
    ASL A
    TAX
    LDA state_handlers,X
    STA ptr
    LDA state_handlers+1,X
    STA ptr+1
    JSR .jump
    LDX vram_at
    LDA #0
    STA vram_list,X
    NMI_WAIT_FRAME
    JMP main_loop
.jump:
    JMP (ptr)

state_handlers:
    .word title_frame, play_frame, pause_frame, miss_frame
    .word clear_frame, over_frame, start_frame

; ---------------------------------------------------------------- NMI
NMI:
    NMI_BEGIN
    LDA nmi_ready
    BEQ .no_upload          ; the main loop is mid-frame: leave the PPU alone
    OAM_DMA $02
    LDX #0
.run:
    LDA vram_list,X         ; address high; 0 ends the list
    BEQ .uploaded
    STA PPUADDR
    LDA vram_list+1,X
    STA PPUADDR
    LDY vram_list+2,X
    INX
    INX
    INX
.byte_loop:
    LDA vram_list,X
    STA PPUDATA
    INX
    DEY
    BNE .byte_loop
    JMP .run
.uploaded:
    STA vram_list           ; A = 0: uploaded once only
.no_upload:
    LDA #0
    STA PPUSCROLL
    STA PPUSCROLL
    LDA #PPUCTRL_NMI | PPUCTRL_SPR_1000
    STA PPUCTRL
    LDA ppu_mask
    STA PPUMASK
    NMI_END

IRQ:
    RTI

; ---------------------------------------------------------------- screens
; load_screen: ptr = 1 KB of tiles and attributes, A = palette set (0 title,
; 1 play, 2 congratulations, 3 game over). Turns rendering off for the
; upload and hides every sprite; screen_on shows it again.
load_screen:
    PHA
    LDA #0
    STA ppu_mask
    STA vram_list
    NMI_WAIT_FRAME          ; the NMI has written PPUMASK 0: rendering is off
    LDA #0
    STA PPUCTRL             ; no NMI while the PPU is fed by the main loop
    OAM_HIDE_ALL
    PLA
    ASL A
    ASL A
    ASL A
    ASL A
    ASL A                   ; 32 bytes per palette set
    TAX
    LDA PPUSTATUS
    LDA #>PALETTE_RAM
    STA PPUADDR
    LDA #<PALETTE_RAM
    STA PPUADDR
    LDY #32
.palette:
    LDA palettes,X
    STA PPUDATA
    INX
    DEY
    BNE .palette
    LDA #>NAMETABLE_0
    STA PPUADDR
    LDA #<NAMETABLE_0
    STA PPUADDR
    LDX #4
    LDY #0
.tiles:
    LDA (ptr),Y
    STA PPUDATA
    INY
    BNE .tiles
    INC ptr+1
    DEX
    BNE .tiles
    RTS

; PPUADDR = A (high), X (low) while rendering is off.
ppu_at:
    BIT PPUSTATUS
    STA PPUADDR
    STX PPUADDR
    RTS

; Writes Y digits from the digit bytes at (ptr), highest first, to PPUDATA.
ppu_digits:
    DEY
    LDA (ptr),Y
    ORA #'0'
    STA PPUDATA
    CPY #0
    BNE ppu_digits
    RTS

screen_on:
    LDA #PPUMASK_BG_SPR
    STA ppu_mask
    BIT PPUSTATUS           ; no NMI for a vblank that is half over
    LDA #PPUCTRL_NMI | PPUCTRL_SPR_1000
    STA PPUCTRL
    RTS

; ---------------------------------------------------------------- title
enter_title:
    LDA #<title_screen
    STA ptr
    LDA #>title_screen
    STA ptr+1
    LDA #0
    JSR load_screen
    JSR screen_on
    LDA #ST_TITLE
    JSR set_state
    JSR title_reset
    APU_MUSIC_START galaxy_theme
    LDA #0
    STA music_once
    RTS

title_frame:
    JSR draw_title
    JSR title_tick
    JSR list_hi_score
    LDA title_timer
    AND #$20                ; PUSH START blinks every 32 frames
    JSR list_push_start
    LDA pad1_new
    AND #PAD_START
    BEQ .wait
    LDA nmi_count           ; the moment of START seeds the random bytes
    ORA #1
    STA rng
    JSR new_game            ; the play screen at once: START is seen to work
    APU_MUSIC_START start_fanfare
    LDA #1
    STA music_once
    LDA #ST_START
    JMP set_state
.wait:
    RTS

; The formation waits on the play screen, READY blinking, while the start
; fanfare plays; then the game begins.
start_frame:
    JSR play_hud
    JSR draw_play
    LDA game_timer
    AND #$08
    BNE .blink
    JSR draw_ready
.blink:
    LDA game_timer
    CMP #START_FRAMES
    BCC .wait
    JMP begin_play
.wait:
    RTS

; The score table's three enemies, flapping beside their names.
draw_title:
    LDA #0
    STA oam_at
    LDA title_timer         ; wings change every 16 frames
    LSR A
    LSR A
    LSR A
    LSR A
    AND #1
    STA temp+3
    LDX #2
.kind:
    TXA
    ASL A
    ORA temp+3
    ADC #TILE_ENEMY
    STA temp
    TXA
    CLC
    ADC #SPR_PALETTE_1
    STA temp+1
    LDA #40
    STA temp+2
    LDA title_rows,X
    JSR put_sprite
    DEX
    BPL .kind
    RTS

title_rows:                 ; y of the flagship, escort and drone lines
    .byte 135, 151, 167

; A = 0: PUSH START at TITLE_PUSH (the same place on the GAME OVER
; screen), else blanks.
list_push_start:
    STA temp+1
    LDA #>TITLE_PUSH
    LDY #<TITLE_PUSH
    LDX #10
    JSR list_run
    LDY #0
.char:
    LDA temp+1
    BEQ .shown
    LDA #' '
    BNE .put
.shown:
    LDA push_start_text,Y
.put:
    STA vram_list,X
    INX
    INY
    CPY #10
    BNE .char
    STX vram_at
    RTS

push_start_text:
    .byte "PUSH START"

title_reset:
    LDA #0
    STA title_timer
    STA title_timer+1
    RTS

title_tick:
    INC title_timer
    BNE .counted
    INC title_timer+1
.counted:
    RTS

; Opens a run in vram_list: address A (high), Y (low), X bytes to follow.
; Returns X = where the bytes go; the caller stores vram_at after them.
list_run:
    STX temp
    LDX vram_at
    STA vram_list,X
    TYA
    STA vram_list+1,X
    LDA temp
    STA vram_list+2,X
    INX
    INX
    INX
    RTS

; Adds Y digits from (ptr), highest first, at address A (high), X (low).
list_digits:
    STY temp+1
    PHA
    TXA
    TAY
    PLA
    LDX temp+1
    JSR list_run
    LDY temp+1
.digit:
    DEY
    LDA (ptr),Y
    ORA #'0'
    STA vram_list,X
    INX
    CPY #0
    BNE .digit
    STX vram_at
    RTS

list_hi_score:
    LDA #<hi_score
    STA ptr
    LDA #>hi_score
    STA ptr+1
    LDY #6
    LDA #>HUD_HI
    LDX #<HUD_HI
    JMP list_digits

; ---------------------------------------------------------------- game flow
set_state:
    STA game_state
    LDA #0
    STA game_timer
    RTS

new_game:
    LDX #5
    LDA #0
.clear:
    STA game_score,X
    DEX
    BPL .clear
    STA stage_digits+1
    LDA #1
    STA game_stage
    STA stage_digits
    LDA #START_LIVES
    STA game_lives
    ; fall through

; Shows the play screen and sets up the formation of game_stage.
start_stage:
    LDA #<galaxy_screen
    STA ptr
    LDA #>galaxy_screen
    STA ptr+1
    LDA #1
    JSR load_screen
    JSR screen_on
    JSR formation_setup
    LDA #0
    STA cheat_clear
    RTS

; The stage's tune, and play.
begin_play:
    APU_MUSIC_START galaxy_theme
    LDA #0
    STA music_once
    LDA #ST_PLAY
    JMP set_state

; The formation of game_stage in its slots, its difficulty level, a new
; fighter.
formation_setup:
    LDA game_stage
    SEC
    SBC #1
    CMP #7
    BCC .level
    LDA #7
.level:
    STA level
    LDX #ENEMIES-1
.enemy:
    LDA formation_start,X
    STA en_state,X
    JSR slot_position
    DEX
    BPL .enemy
    LDA #FORM_LEFT
    STA form_x
    LDA #0
    STA form_dir
    STA divers
    LDA #120                ; a moment before the first dive
    STA dive_timer
    JMP new_fighter

; The fighter in the middle, no shots, no bullets.
new_fighter:
    LDA #(SHIP_MIN_X + SHIP_MAX_X) / 2
    STA ship_x
    LDA #OFF
    LDX #SHOTS-1
.shot:
    STA shot_y,X
    DEX
    BPL .shot
    LDX #BULLETS-1
.bullet:
    STA bul_y,X
    DEX
    BPL .bullet
    RTS

; en_x, en_y of enemy X = its slot in the formation. Keeps X; uses A.
slot_position:
    LDA slot_dx,X
    CLC
    ADC form_x
    STA en_x,X
    LDA slot_y,X
    STA en_y,X
    LDA #0
    STA en_xf,X
    STA en_yf,X
    RTS

; ---------------------------------------------------------------- play
play_frame:
    LDA pad1_new
    AND #PAD_START
    BEQ .playing
    APU_MUSIC_STOP
    LDA #ST_PAUSE
    JMP set_state
.playing:
    JSR ship_move
    JSR ship_fire
    JSR world_step
    JSR shots_hit
    JSR fighter_hit
    BCC .alive
    JSR sfx_miss
    LDA #ST_MISS
    JSR set_state
.alive:
    LDA cheat_clear
    BEQ .no_cheat
    JSR destroy_all
    LDA #0
    STA cheat_clear
.no_cheat:
    JSR play_hud
    JSR draw_play
    JSR formation_left
    BNE .more
    APU_MUSIC_STOP
    JMP enter_clear
.more:
    RTS

; The moving parts that go on whether the fighter lives or not.
world_step:
    JSR shots_move
    JSR formation_sway
    JSR dive_break_away
    JSR enemies_move
    JMP bullets_move

pause_frame:
    JSR play_hud
    JSR draw_play
    JSR draw_pause
    LDA pad1_new
    AND #PAD_START
    BEQ .paused
    APU_MUSIC_START galaxy_theme
    LDA #ST_PLAY
    JMP set_state
.paused:
    RTS

miss_frame:
    JSR world_step
    JSR shots_hit
    JSR play_hud
    JSR draw_play
    LDA game_timer
    CMP #MISS_FRAMES
    BCC .bursting
    DEC game_lives
    BNE .next_fighter
    JMP enter_over
.next_fighter:
    JSR new_fighter
    LDA #ST_PLAY
    JMP set_state
.bursting:
    RTS

; Z set when no enemy is left (bursts finished too).
formation_left:
    LDX #ENEMIES-1
.enemy:
    LDA en_state,X
    BNE .found
    DEX
    BPL .enemy
    LDA #0
.found:
    RTS

; Every enemy still flying bursts at once (no score): the test switch.
destroy_all:
    LDX #ENEMIES-1
.enemy:
    LDA en_state,X
    BEQ .next
    CMP #EN_BURST
    BEQ .next
    JSR burst_enemy
.next:
    DEX
    BPL .enemy
    RTS

; ---------------------------------------------------------------- the fighter
ship_move:
    LDA pad1_state
    AND #PAD_LEFT
    BEQ .right
    LDA ship_x
    CMP #SHIP_MIN_X + SHIP_SPEED
    BCC .right
    SBC #SHIP_SPEED
    STA ship_x
.right:
    LDA pad1_state
    AND #PAD_RIGHT
    BEQ .done
    LDA ship_x
    CMP #SHIP_MAX_X - SHIP_SPEED + 1
    BCS .done
    ADC #SHIP_SPEED
    STA ship_x
.done:
    RTS

; A newly pressed: a shot leaves the fighter's nose if a slot is free.
ship_fire:
    LDA pad1_new
    AND #PAD_A
    BEQ .done
    LDX #SHOTS-1
.slot:
    LDA shot_y,X
    CMP #OFF
    BEQ .fire
    DEX
    BPL .slot
.done:
    RTS
.fire:
    LDA #SHIP_Y - 6
    STA shot_y,X
    LDA ship_x
    CLC
    ADC #4
    STA shot_x,X
    JMP sfx_shot

shots_move:
    LDX #SHOTS-1
.shot:
    LDA shot_y,X
    CMP #OFF
    BEQ .next
    SEC
    SBC #SHOT_SPEED
    CMP #SHOT_TOP
    BCS .keep
    LDA #OFF
.keep:
    STA shot_y,X
.next:
    DEX
    BPL .shot
    RTS

; ---------------------------------------------------------------- formation
formation_sway:
    LDA nmi_count           ; one pixel every other frame
    AND #1
    BNE .anim
    LDA form_dir
    BNE .left
    INC form_x
    LDA form_x
    CMP #FORM_RIGHT
    BCC .anim
    INC form_dir
    BNE .anim
.left:
    DEC form_x
    LDA form_x
    CMP #FORM_LEFT+1
    BCS .anim
    DEC form_dir
.anim:
    LDA nmi_count           ; wings flap every 16 frames
    LSR A
    LSR A
    LSR A
    LSR A
    AND #1
    STA anim
    RTS

; Every few frames (fewer on later stages) one enemy of the formation breaks
; away, unless enough are diving already.
dive_break_away:
    LDA dive_timer
    BEQ .due
    DEC dive_timer
    RTS
.due:
    LDX level
    LDA dive_gap,X
    STA dive_timer
    LDA divers
    CMP max_divers,X
    BCS .none
    JSR random
    AND #31
    CMP #ENEMIES
    BCC .pick
    SBC #ENEMIES
.pick:
    TAX
    LDY #ENEMIES
.look:
    LDA en_state,X
    CMP #EN_FORM
    BEQ start_dive
    INX
    CPX #ENEMIES
    BCC .wrap
    LDX #0
.wrap:
    DEY
    BNE .look
.none:
    RTS

; Enemy X leaves the formation: up first, turning outwards, then down.
start_dive:
    LDA #EN_DIVE
    STA en_state,X
    INC divers
    LDA #0
    STA en_t,X
    LDA #$EC                ; -20: rising
    STA en_vy,X
    LDA en_x,X
    CMP #128
    LDA #12                 ; right half: out to the right
    BCS .out
    LDA #$F4                ; left half: out to the left
.out:
    STA en_vx,X
    JMP sfx_dive

enemies_move:
    LDX #ENEMIES-1
.enemy:
    LDA en_state,X
    CMP #EN_FORM
    BNE .dive
    JSR slot_position
    JMP .next
.dive:
    CMP #EN_DIVE
    BNE .back
    JSR dive_step
    JMP .next
.back:
    CMP #EN_BACK
    BNE .burst
    JSR back_step
    JMP .next
.burst:
    CMP #EN_BURST
    BNE .next
    INC en_t,X
    LDA en_t,X
    CMP #24
    BCC .next
    LDA #EN_DEAD
    STA en_state,X
.next:
    DEX
    BPL .enemy
    RTS

; One frame of a dive: gravity pulls, the enemy steers at the fighter, fires
; at set moments, and leaves at the bottom to come back from the top.
dive_step:
    LDA en_t,X
    CMP #$FF
    BEQ .aged
    INC en_t,X
.aged:
    LDY level
    LDA en_vy,X             ; fall faster up to this stage's limit
    BMI .faster
    CMP dive_speed,Y
    BCS .steer
.faster:
    INC en_vy,X
.steer:
    LDA en_t,X
    CMP #16
    BCC .move
    AND #1
    BNE .move
    LDA ship_x
    CLC
    ADC #4
    CMP en_x,X
    BCC .turn_left
    LDA en_vx,X             ; steer right up to the limit
    BMI .inc
    CMP steer_limit,Y
    BCS .move
.inc:
    INC en_vx,X
    JMP .move
.turn_left:
    LDA en_vx,X
    BPL .dec
    EOR #$FF
    CLC
    ADC #1
    CMP steer_limit,Y
    BCS .move
.dec:
    DEC en_vx,X
.move:
    JSR move_enemy
    LDA en_t,X              ; fire at set moments of the dive
    LDY level
.shot_time:
    CMP fire_times,Y
    BEQ .fire
    CMP fire_times+8,Y
    BEQ .fire
    CMP fire_times+16,Y
    BEQ .fire
    CMP fire_times+24,Y
    BNE .gone
.fire:
    LDA en_y,X
    CMP #160
    BCS .gone
    JSR enemy_fire
.gone:
    LDA en_vy,X
    BMI .stay
    LDA en_y,X
    CMP #232
    BCC .stay
    LDA #EN_BACK
    STA en_state,X
    LDA #8
    STA en_y,X
.stay:
    RTS

; Flying back: straight down from the top into the slot.
back_step:
    LDA slot_dx,X
    CLC
    ADC form_x
    STA en_x,X
    INC en_y,X
    LDA en_y,X
    CMP slot_y,X
    BCC .flying
    LDA #EN_FORM
    STA en_state,X
    DEC divers
.flying:
    RTS

; en_x/en_y += en_vx/en_vy (1/16 pixel units), x kept on the screen.
move_enemy:
    LDA en_vx,X
    JSR speed_high
    STA temp
    LDA en_vx,X
    ASL A
    ASL A
    ASL A
    ASL A
    CLC
    ADC en_xf,X
    STA en_xf,X
    LDA en_x,X
    STA temp+1
    ADC temp
    STA en_x,X
    LDA en_vx,X
    BMI .going_left
    LDA en_x,X
    CMP temp+1
    BCC .right_edge         ; wrapped past 255
    CMP #248
    BCC .vertical
.right_edge:
    LDA #248
    BNE .stop
.going_left:
    LDA en_x,X
    CMP temp+1
    BCC .vertical
    BEQ .vertical
    LDA #0                  ; wrapped past 0
.stop:
    STA en_x,X
    LDA #0
    STA en_vx,X
.vertical:
    LDA en_vy,X
    JSR speed_high
    STA temp
    LDA en_vy,X
    ASL A
    ASL A
    ASL A
    ASL A
    CLC
    ADC en_yf,X
    STA en_yf,X
    LDA en_y,X
    ADC temp
    STA en_y,X
    RTS

; A = A / 16 with the sign kept (the whole pixels of a speed).
speed_high:
    CMP #$80
    ROR A
    CMP #$80
    ROR A
    CMP #$80
    ROR A
    CMP #$80
    ROR A
    RTS

burst_enemy:
    LDA en_state,X
    CMP #EN_DIVE
    BCC .counted
    DEC divers              ; diving or flying back
.counted:
    LDA #EN_BURST
    STA en_state,X
    LDA #0
    STA en_t,X
    RTS

; ---------------------------------------------------------------- bullets
; Enemy X drops a bullet, drifting towards the fighter.
enemy_fire:
    LDY #BULLETS-1
.slot:
    LDA bul_y,Y
    CMP #OFF
    BEQ .free
    DEY
    BPL .slot
    RTS
.free:
    LDA en_y,X
    CLC
    ADC #6
    STA bul_y,Y
    LDA en_x,X
    STA bul_x,Y
    LDA ship_x
    CLC
    ADC #4
    SEC
    SBC en_x,X
    BCC .left
    CMP #16
    LDA #0
    BCC .aim
    LDA #1
    BNE .aim
.left:
    CMP #$F0
    LDA #0
    BCS .aim
    LDA #$FF
.aim:
    STA bul_dx,Y
    RTS

bullets_move:
    LDX #BULLETS-1
.bullet:
    LDA bul_y,X
    CMP #OFF
    BEQ .next
    LDY level
    CLC
    ADC bullet_speed,Y
    CMP #232
    BCC .keep
    LDA #OFF
.keep:
    STA bul_y,X
    LDA nmi_count
    AND #1
    BEQ .next
    LDA bul_x,X
    CLC
    ADC bul_dx,X
    STA bul_x,X
.next:
    DEX
    BPL .bullet
    RTS

; ---------------------------------------------------------------- hits
; Shots against enemies: a hit enemy bursts and scores by kind, double
; while diving.
shots_hit:
    LDY #SHOTS-1
.shot:
    LDA shot_y,Y
    CMP #OFF
    BEQ .next_shot
    LDX #ENEMIES-1
.enemy:
    LDA en_state,X
    BEQ .next_enemy
    CMP #EN_BURST
    BEQ .next_enemy
    LDA shot_x,Y            ; shot's middle within the enemy's 8 pixels (+1)
    CLC
    ADC #4
    SEC
    SBC en_x,X
    CMP #10
    BCS .next_enemy
    LDA shot_y,Y
    CLC
    ADC #6
    SEC
    SBC en_y,X
    CMP #14
    BCS .next_enemy
    LDA #OFF
    STA shot_y,Y
    STY temp+3
    JSR score_enemy
    JSR burst_enemy
    JSR sfx_burst
    LDY temp+3
    JMP .next_shot
.next_enemy:
    DEX
    BPL .enemy
.next_shot:
    DEY
    BPL .shot
    RTS

; Adds enemy X's points: kind from its row, doubled while diving. Keeps X.
score_enemy:
    LDA enemy_kind,X
    ASL A
    STA temp+2
    LDA en_state,X
    CMP #EN_DIVE
    BCC .in_line
    INC temp+2
.in_line:
    STX temp+1
    LDY temp+2
    LDA points_tens,Y
    LDX #1
    JSR score_add
    LDY temp+2
    LDA points_hundreds,Y
    LDX #2
    JSR score_add
    LDX temp+1
    JMP hi_score_update

; Adds A (0..9) to score digit X with carries into the higher digits.
score_add:
    CLC
    ADC game_score,X
    CMP #10
    BCC .store
    SBC #10
    STA game_score,X
    LDA #1
    INX
    CPX #6
    BCC score_add
    RTS
.store:
    STA game_score,X
    RTS

; The high score follows the score once it is passed.
hi_score_update:
    LDY #5
.digit:
    LDA game_score,Y
    CMP hi_score,Y
    BCC .done
    BNE .copy
    DEY
    BPL .digit
.done:
    RTS
.copy:
    LDY #5
.copy_digit:
    LDA game_score,Y
    STA hi_score,Y
    DEY
    BPL .copy_digit
    RTS

; Carry set when a bullet or a diving enemy meets the fighter.
fighter_hit:
    LDX #BULLETS-1
.bullet:
    LDA bul_y,X
    CMP #OFF
    BEQ .next_bullet
    LDA bul_x,X             ; the bullet's pixels over the fighter's body
    CLC
    ADC #2
    SEC
    SBC ship_x
    CMP #13
    BCS .next_bullet
    LDA bul_y,X
    SEC
    SBC #SHIP_Y - 9
    CMP #14
    BCS .next_bullet
    LDA #OFF
    STA bul_y,X
    SEC
    RTS
.next_bullet:
    DEX
    BPL .bullet
    LDX #ENEMIES-1
.enemy:
    LDA en_state,X
    CMP #EN_DIVE
    BNE .next_enemy
    LDA en_x,X
    CLC
    ADC #5
    SEC
    SBC ship_x
    CMP #17
    BCS .next_enemy
    LDA en_y,X
    SEC
    SBC #SHIP_Y - 13
    CMP #19
    BCS .next_enemy
    JSR burst_enemy
    SEC
    RTS
.next_enemy:
    DEX
    BPL .enemy
    CLC
    RTS

; ---------------------------------------------------------------- random
random:
    LDA rng
    ASL A
    BCC .no_feedback
    EOR #$1D
.no_feedback:
    STA rng
    RTS

; ---------------------------------------------------------------- drawing
; The play screen's numbers: score, high score, stage and spare fighters.
play_hud:
    LDA #<game_score
    STA ptr
    LDA #>game_score
    STA ptr+1
    LDY #6
    LDA #>HUD_SCORE
    LDX #<HUD_SCORE
    JSR list_digits
    JSR list_hi_score
    LDA #<stage_digits
    STA ptr
    LDA #>stage_digits
    STA ptr+1
    LDY #2
    LDA #>HUD_STAGE
    LDX #<HUD_STAGE
    JSR list_digits
    LDA #>HUD_LIVES
    LDY #<HUD_LIVES
    LDX #5
    JSR list_run
    LDY #1                  ; spares: lives - 1 icons
.life:
    LDA #TILE_LIFE
    CPY game_lives
    BCC .icon
    LDA #' '
.icon:
    STA vram_list,X
    INX
    INY
    CPY #6
    BNE .life
    STX vram_at
    LDA nmi_count           ; the stars twinkle: palette 3 turns every 8 frames
    AND #$07
    BNE .done
    LDA nmi_count
    LSR A
    LSR A
    LSR A
    AND #3
    STA temp+3
    ASL A
    ADC temp+3              ; * 3
    STA temp+3
    LDA #>STAR_COLOURS
    LDY #<STAR_COLOURS
    LDX #3
    JSR list_run
    LDY temp+3
    LDA star_colours,Y
    STA vram_list,X
    LDA star_colours+1,Y
    STA vram_list+1,X
    LDA star_colours+2,Y
    STA vram_list+2,X
    INX
    INX
    INX
    STX vram_at
.done:
    RTS

; Puts one sprite: A = y, temp = tile, temp+1 = attributes, temp+2 = x.
put_sprite:
    LDY oam_at
    STA OAM_SHADOW,Y
    LDA temp
    STA OAM_SHADOW+1,Y
    LDA temp+1
    STA OAM_SHADOW+2,Y
    LDA temp+2
    STA OAM_SHADOW+3,Y
    INY
    INY
    INY
    INY
    STY oam_at
    RTS

; All sprites of the play screen. The fighter, its shots and the bullets come
; first (they always win a crowded line); the enemies follow from a different
; one each frame, so when more than eight share a line each one flickers
; instead of one vanishing for good.
draw_play:
    OAM_HIDE_ALL
    LDA #0
    STA oam_at
    JSR draw_fighter
    LDX #SHOTS-1
.shot:
    LDA shot_x,X
    STA temp+2
    LDA #TILE_SHOT
    STA temp
    LDA #SPR_PALETTE_0
    STA temp+1
    LDA shot_y,X
    JSR put_sprite
    DEX
    BPL .shot
    LDX #BULLETS-1
.bullet:
    LDA bul_x,X
    STA temp+2
    LDA #TILE_BULLET
    STA temp
    LDA #SPR_PALETTE_1
    STA temp+1
    LDA bul_y,X
    JSR put_sprite
    DEX
    BPL .bullet
    LDA enemy_first
    CLC
    ADC #7
    CMP #ENEMIES
    BCC .first
    SBC #ENEMIES
.first:
    STA enemy_first
    TAX
    LDA #ENEMIES
    STA temp+3
.enemy:
    LDA en_state,X
    BEQ .next
    LDA en_x,X
    STA temp+2
    LDA en_state,X
    CMP #EN_BURST
    BNE .alien
    LDA en_t,X
    LSR A
    LSR A
    LSR A
    CLC
    ADC #TILE_BURST
    STA temp
    LDA #SPR_PALETTE_1
    BNE .attr
.alien:
    LDA enemy_kind,X
    ASL A
    ORA anim
    ADC #TILE_ENEMY
    STA temp
    LDA enemy_kind,X
    CLC
    ADC #SPR_PALETTE_1
.attr:
    STA temp+1
    LDA en_y,X
    JSR put_sprite
.next:
    INX
    CPX #ENEMIES
    BCC .more
    LDX #0
.more:
    DEC temp+3
    BNE .enemy
    RTS

; The fighter, or its burst while a life is lost.
draw_fighter:
    LDA game_state
    CMP #ST_MISS
    BNE .ship
    LDA game_timer
    CMP #48
    BCS .gone
    AND #4                  ; the burst flickers
    BNE .gone
    LDA #TILE_BIG
    LDX #SPR_PALETTE_1
    BNE .four
.ship:
    LDA #TILE_SHIP
    LDX #SPR_PALETTE_0
.four:
    STA temp
    STX temp+1
    LDA ship_x
    STA temp+2
    LDA #SHIP_Y - 8
    JSR put_sprite
    INC temp
    LDA temp+2
    CLC
    ADC #8
    STA temp+2
    LDA #SHIP_Y - 8
    JSR put_sprite
    INC temp
    LDA ship_x
    STA temp+2
    LDA #SHIP_Y
    JSR put_sprite
    INC temp
    LDA temp+2
    CLC
    ADC #8
    STA temp+2
    LDA #SHIP_Y
    JMP put_sprite
.gone:
    RTS

; "PAUSE" or "READY" in sprites across the middle of the screen.
draw_pause:
    LDX #0
    BEQ draw_word
draw_ready:
    LDX #5
draw_word:
    TXA
    CLC
    ADC #5
    STA temp+3              ; where the word ends
    LDA #108
    STA temp+2
    LDA #SPR_PALETTE_0
    STA temp+1
.letter:
    LDA banner_text,X
    STA temp
    LDA #116
    JSR put_sprite
    LDA temp+2
    CLC
    ADC #8
    STA temp+2
    INX
    CPX temp+3
    BNE .letter
    RTS

banner_text:
    .byte "PAUSE", "READY"

; ---------------------------------------------------------------- clear
enter_clear:
    LDA #<congrats_screen
    STA ptr
    LDA #>congrats_screen
    STA ptr+1
    LDA #2
    JSR load_screen
    INC game_stage          ; the next stage, in binary and in digits
    INC stage_digits
    LDA stage_digits
    CMP #10
    BCC .digits
    LDA #0
    STA stage_digits
    INC stage_digits+1
    LDA stage_digits+1
    CMP #10
    BCC .digits
    LDA #0
    STA stage_digits+1
.digits:
    JSR screen_on
    APU_MUSIC_START clear_fanfare
    LDA #1
    STA music_once
    LDA #ST_CLEAR
    JMP set_state

clear_frame:
    OAM_HIDE_ALL            ; the next stage's number, highest digit first
    LDA #0
    STA oam_at
    LDA #SPR_PALETTE_0
    STA temp+1
    LDA #CLEAR_DIGITS_X
    STA temp+2
    LDX #1
.digit:
    LDA stage_digits,X
    CLC
    ADC #'0'
    STA temp
    LDA #CLEAR_DIGITS_Y
    JSR put_sprite
    LDA temp+2
    CLC
    ADC #8
    STA temp+2
    DEX
    BPL .digit
    LDA game_timer
    CMP #CLEAR_FRAMES
    BCC .wait
    JSR start_stage
    JMP begin_play
.wait:
    RTS

; ---------------------------------------------------------------- game over
enter_over:
    LDA #<gameover_screen
    STA ptr
    LDA #>gameover_screen
    STA ptr+1
    LDA #3
    JSR load_screen
    LDA #<game_score
    STA ptr
    LDA #>game_score
    STA ptr+1
    LDA #>OVER_SCORE
    LDX #<OVER_SCORE
    JSR ppu_at
    LDY #6
    JSR ppu_digits
    LDA #<hi_score
    STA ptr
    LDA #>hi_score
    STA ptr+1
    LDA #>OVER_HI
    LDX #<OVER_HI
    JSR ppu_at
    LDY #6
    JSR ppu_digits
    LDA #>OVER_PUSH         ; PUSH START appears once START counts
    LDX #<OVER_PUSH
    JSR ppu_at
    LDA #' '
    LDY #10
.blank:
    STA PPUDATA
    DEY
    BNE .blank
    JSR screen_on
    JSR title_reset
    APU_MUSIC_START gameover_jingle
    LDA #1
    STA music_once
    LDA #ST_OVER
    JMP set_state

over_frame:
    JSR title_tick
    LDA game_timer
    CMP #OVER_WAIT
    BCC .wait
    LDA title_timer
    AND #$20
    JSR list_push_start
    LDA pad1_new
    AND #PAD_START
    BEQ .wait
    JMP enter_title
.wait:
    RTS

; ---------------------------------------------------------------- sound
; The tune of the moment; a tune marked music_once ends instead of looping.
music_tick:
    LDA music_once
    BEQ .play
    LDA apu_music_on
    BEQ .play
    LDA apu_music_timer
    CMP #1
    BNE .play
    LDY #0
    LDA (apu_music_ptr),Y
    BNE .play
    APU_MUSIC_STOP
    RTS
.play:
    JMP apu_music_update

; Effects on pulse 2 and noise; the music keeps pulse 1.
sfx_shot:                   ; a quick falling zap
    LDA #$9A
    STA SQ2_VOL
    LDA #$9A                ; sweep down fast
    STA SQ2_SWEEP
    LDA #$60
    STA SQ2_LO
    LDA #$18
    STA SQ2_HI
    RTS

sfx_burst:                  ; an enemy bursts
    LDA #$1D
    STA NOISE_VOL
    LDA #$06
    STA NOISE_LO
    LDA #$58
    STA NOISE_HI
    RTS

sfx_dive:                   ; a falling whistle as an enemy breaks away
    LDA #$54
    STA SQ2_VOL
    LDA #$B3
    STA SQ2_SWEEP
    LDA #$90
    STA SQ2_LO
    LDA #$30
    STA SQ2_HI
    RTS

sfx_miss:                   ; the fighter bursts: long noise and a falling tone
    LDA #$1F
    STA NOISE_VOL
    LDA #$0C
    STA NOISE_LO
    LDA #$08
    STA NOISE_HI
    LDA #$9C
    STA SQ2_VOL
    LDA #$B3
    STA SQ2_SWEEP
    LDA #<NOTE_A4
    STA SQ2_LO
    LDA #((NOTE_A4 >> 8) & $07) | $30
    STA SQ2_HI
    RTS

    PAD_ROUTINES
    APU_MUSIC_ROUTINES

; ---------------------------------------------------------------- tables
; Per enemy (index = row*6 + column): the slot and the kind
; (0 flagship, 1 escort, 2 drone).
slot_dx:
    .byte 0, 24, 48, 72, 96, 120
    .byte 0, 24, 48, 72, 96, 120
    .byte 0, 24, 48, 72, 96, 120
    .byte 0, 24, 48, 72, 96, 120
slot_y:
    .byte FORM_TOP, FORM_TOP, FORM_TOP, FORM_TOP, FORM_TOP, FORM_TOP
    .byte FORM_TOP+16, FORM_TOP+16, FORM_TOP+16, FORM_TOP+16, FORM_TOP+16, FORM_TOP+16
    .byte FORM_TOP+32, FORM_TOP+32, FORM_TOP+32, FORM_TOP+32, FORM_TOP+32, FORM_TOP+32
    .byte FORM_TOP+48, FORM_TOP+48, FORM_TOP+48, FORM_TOP+48, FORM_TOP+48, FORM_TOP+48
enemy_kind:
    .byte 0, 0, 0, 0, 0, 0
    .byte 1, 1, 1, 1, 1, 1
    .byte 2, 2, 2, 2, 2, 2
    .byte 2, 2, 2, 2, 2, 2
formation_start:            ; four flagships, then full rows
    .byte 0, 1, 1, 1, 1, 0
    .byte 1, 1, 1, 1, 1, 1
    .byte 1, 1, 1, 1, 1, 1
    .byte 1, 1, 1, 1, 1, 1

; Points as tens and hundreds, per kind: in line, diving.
points_tens:
    .byte 5, 0,  5, 0,  3, 6
points_hundreds:
    .byte 1, 3,  0, 1,  0, 0

; Difficulty by level (stage 1 = level 0, stage 8 and later = level 7).
dive_gap:     .byte 90, 80, 70, 62, 54, 46, 40, 34   ; frames between dives
max_divers:   .byte 2, 2, 3, 3, 4, 4, 5, 5
dive_speed:   .byte 20, 23, 26, 29, 32, 35, 38, 41  ; 1/16 pixel per frame
steer_limit:  .byte 16, 18, 20, 22, 24, 26, 28, 30
bullet_speed: .byte 2, 2, 3, 3, 3, 4, 4, 4
; Moments of a dive (frames) at which the enemy fires: four rows of eight
; levels; 0 never comes.
fire_times:
    .byte 28, 28, 24, 24, 22, 20, 20, 18
    .byte 48, 44, 40, 38, 36, 34, 32, 30
    .byte 0,  0,  58, 54, 50, 48, 44, 42
    .byte 0,  0,  0,  0,  66, 62, 58, 54

star_colours:               ; palette 3 entries 1..3, four steps
    .byte $30, $11, $27
    .byte $11, $27, $30
    .byte $27, $30, $11
    .byte $00, $27, $30

; Palette sets: background 0..3, then sprites 0..3.
palettes:
    ; title
    .byte $0F, $30, $10, $21,  $0F, $28, $16, $30,  $0F, $27, $06, $38,  $0F, $30, $12, $2A
    .byte $0F, $30, $16, $21,  $0F, $30, $28, $16,  $0F, $30, $16, $28,  $0F, $30, $12, $2A
    ; play
    .byte $0F, $30, $10, $21,  $0F, $16, $06, $26,  $0F, $30, $16, $21,  $0F, $30, $11, $27
    .byte $0F, $30, $16, $21,  $0F, $30, $28, $16,  $0F, $30, $16, $28,  $0F, $30, $12, $2A
    ; congratulations
    .byte $0F, $30, $00, $21,  $0F, $28, $16, $30,  $0F, $27, $06, $38,  $0F, $2C, $1C, $3C
    .byte $0F, $30, $16, $21,  $0F, $30, $28, $16,  $0F, $30, $16, $28,  $0F, $30, $12, $2A
    ; game over
    .byte $0F, $30, $00, $21,  $0F, $16, $06, $26,  $0F, $27, $17, $37,  $0F, $28, $18, $38
    .byte $0F, $30, $16, $21,  $0F, $30, $28, $16,  $0F, $30, $16, $28,  $0F, $30, $12, $2A

; The screens: 960 tile bytes, then 64 attribute bytes.
title_screen:
    .incbin "assets/bg/title.nam"
    .incbin "assets/bg/title.atr"
galaxy_screen:
    .incbin "assets/bg/galaxy.nam"
    .incbin "assets/bg/galaxy.atr"
congrats_screen:
    .incbin "assets/bg/congrats.nam"
    .incbin "assets/bg/congrats.atr"
gameover_screen:
    .incbin "assets/bg/gameover.nam"
    .incbin "assets/bg/gameover.atr"

; The tunes, compiled from assets/mml/*.mml by every build.
    .include "assets/mml/galaxy_theme.inc"
    .include "assets/mml/start_fanfare.inc"
    .include "assets/mml/clear_fanfare.inc"
    .include "assets/mml/gameover_jingle.inc"

    NES_VECTORS NMI, RESET, IRQ
    NES_CHR_FILE "assets/chr/galaxy.chr"
