; {{PROJECT_NAME}} - a Galaxian-style shooter for the NES ({{TARGET}}), written
; on the SDK: the same game as the galaxy_shooter template, with the game's
; parts taken from the SDK modules (src/README_split.txt tells how the
; sources are split).
;
;   D-pad left/right  move the fighter
;   A                 fire (two shots at most on screen)
;   START             start on the title, pause during play, back to the
;                     title from GAME OVER
;
; This file holds the game's flow (title, stages, clear, GAME OVER), its
; screens and palettes; the formation, the dives, the shots and hits, the
; sprites and the effects come from nes/shooter.inc, the states, timer and
; score from nes/game.inc, the blinking title text from nes/title.inc, the hit
; boxes from nes/collision.inc, the stage number on the clear screen from
; nes/hud.inc and the falling tone of a lost fighter from nes/sfx.inc.

    .include "nes/shooter.inc"      ; brings game.inc and nes.inc along
    .include "nes/hud.inc"
    .include "nes/title.inc"
    .include "nes/collision.inc"
    .include "nes/sfx.inc"

DEFINE STATE_START  6       ; after START: the start fanfare plays over the play screen
DEFINE START_FRAMES 150     ; length of the start fanfare before play
DEFINE CLEAR_FRAMES 240     ; the congratulations screen stays this long
DEFINE OVER_WAIT    120     ; GAME OVER ignores START this long
DEFINE MISS_FRAMES  100     ; the burst, then the next fighter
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
game_vars:    .res 4 + SCORE_DIGITS
    GAME_ZP game_vars       ; game_state, game_timer, game_lives, game_stage, game_score
title_vars:   .res 3
    TITLE_ZP title_vars     ; title_timer, title_blink
hud_vars:     .res 6
    HUD_ZP hud_vars
coll_vars:    .res 8
    COLLISION_ZP coll_vars
    SHOOTER_GAME_ZP         ; the fighter, shots, formation, screen variables
stage_digits: .res 2        ; game_stage in decimal, ones first
cheat_clear:  .res 1        ; tests set it through the emulator: the next
                            ; play frame destroys the whole formation. Nothing
                            ; in the program sets it.

    .segment "BSS", origin=$0300
    SHOOTER_GAME_BSS        ; enemies, bullets, the VRAM write list

; ---------------------------------------------------------------- PRG
    NES_HEADER 2, 1, NROM_MAPPER, NES_MIRROR_HORIZONTAL
    NES_PRG_BEGIN

RESET:
    GAME_BOOT               ; RAM cleared, sound on, title state
    LDA #1
    STA rng
    LDA #PPUCTRL_NMI | PPUCTRL_SPR_1000   ; rendering stays off (ppu_mask 0)
    STA PPUCTRL
    JSR enter_title

main_loop:
    JSR pad_read
    JSR shooter_music_tick
    LDA #0
    STA vram_at
    GAME_TICK               ; frames in the state, stopping at 255
    LDA game_state
    ASL A
    TAX
    LDA state_handlers,X
    STA shooter_ptr
    LDA state_handlers+1,X
    STA shooter_ptr+1
    JSR .jump
    LDX vram_at
    LDA #0
    STA vram_list,X
    NMI_WAIT_FRAME
    JMP main_loop
.jump:
    JMP (shooter_ptr)

state_handlers:
    .word title_frame, play_frame, pause_frame, miss_frame
    .word clear_frame, over_frame, start_frame

; ---------------------------------------------------------------- NMI
NMI:
    NMI_BEGIN
    SHOOTER_NMI_UPLOAD      ; sprites and vram_list in vblank, scroll, PPUMASK
    NMI_END

IRQ:
    RTI

; ---------------------------------------------------------------- title
enter_title:
    LDA #<title_screen
    STA shooter_ptr
    LDA #>title_screen
    STA shooter_ptr+1
    LDA #0
    JSR shooter_load_screen
    JSR shooter_screen_on
    GAME_SET_STATE GAME_STATE_TITLE
    TITLE_RESET
    APU_MUSIC_START galaxy_theme
    LDA #0
    STA music_once
    RTS

title_frame:
    JSR draw_title
    TITLE_TICK
    JSR list_hi_score
    LDA title_blink         ; PUSH START blinks every 32 frames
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
    GAME_SET_STATE STATE_START
    RTS
.wait:
    RTS

; The formation waits on the play screen, READY blinking, while the start
; fanfare plays; then the game begins.
start_frame:
    JSR play_hud
    JSR shooter_draw_play
    LDA game_timer
    AND #$08
    BNE .blink
    JSR shooter_draw_ready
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
    STA shooter_tmp+3
    LDX #2
.kind:
    TXA
    ASL A
    ORA shooter_tmp+3
    ADC #SHOOTER_TILE_ENEMY
    STA shooter_tmp
    TXA
    CLC
    ADC #SPR_PALETTE_1
    STA shooter_tmp+1
    LDA #40
    STA shooter_tmp+2
    LDA title_rows,X
    JSR shooter_put_sprite
    DEX
    BPL .kind
    RTS

title_rows:                 ; y of the flagship, escort and drone lines
    .byte 135, 151, 167

; A = 0: PUSH START at TITLE_PUSH (the same place on the GAME OVER
; screen), else blanks.
list_push_start:
    STA shooter_tmp+1
    LDA #>TITLE_PUSH
    LDY #<TITLE_PUSH
    LDX #10
    JSR shooter_list_run
    LDY #0
.char:
    LDA shooter_tmp+1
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



list_hi_score:
    LDA #<hi_score
    STA shooter_ptr
    LDA #>hi_score
    STA shooter_ptr+1
    LDY #6
    LDA #>HUD_HI
    LDX #<HUD_HI
    JMP shooter_list_digits

; ---------------------------------------------------------------- game flow

new_game:
    GAME_RESET_SCORE        ; leaves A = 0
    STA stage_digits+1
    LDA #1
    STA game_stage
    STA stage_digits
    LDA #GAME_START_LIVES
    STA game_lives
    ; fall through

; Shows the play screen and sets up the formation of game_stage.
start_stage:
    LDA #<galaxy_screen
    STA shooter_ptr
    LDA #>galaxy_screen
    STA shooter_ptr+1
    LDA #1
    JSR shooter_load_screen
    JSR shooter_screen_on
    JSR shooter_formation_setup
    LDA #0
    STA cheat_clear
    RTS

; The stage's tune, and play.
begin_play:
    APU_MUSIC_START galaxy_theme
    LDA #0
    STA music_once
    GAME_SET_STATE GAME_STATE_PLAY
    RTS

; ---------------------------------------------------------------- play
play_frame:
    LDA pad1_new
    AND #PAD_START
    BEQ .playing
    APU_MUSIC_STOP
    GAME_SET_STATE GAME_STATE_PAUSE
    RTS
.playing:
    JSR shooter_fighter_move
    JSR shooter_fire_pair
    JSR shooter_world_step
    JSR shooter_shots_hit
    JSR shooter_fighter_hit
    BCC .alive
    JSR shooter_sfx_miss    ; noise, and the falling tone:
    SFX_MISS
    GAME_SET_STATE GAME_STATE_MISS
.alive:
    LDA cheat_clear
    BEQ .no_cheat
    JSR shooter_destroy_all
    LDA #0
    STA cheat_clear
.no_cheat:
    JSR play_hud
    JSR shooter_draw_play
    JSR shooter_formation_left
    BNE .more
    APU_MUSIC_STOP
    JMP enter_clear
.more:
    RTS

pause_frame:
    JSR play_hud
    JSR shooter_draw_play
    JSR shooter_draw_pause
    LDA pad1_new
    AND #PAD_START
    BEQ .paused
    APU_MUSIC_START galaxy_theme
    GAME_SET_STATE GAME_STATE_PLAY
    RTS
.paused:
    RTS

miss_frame:
    JSR shooter_world_step
    JSR shooter_shots_hit
    JSR play_hud
    JSR shooter_draw_play
    LDA game_timer
    CMP #MISS_FRAMES
    BCC .bursting
    DEC game_lives
    BNE .next_fighter
    JMP enter_over
.next_fighter:
    JSR shooter_new_fighter
    GAME_SET_STATE GAME_STATE_PLAY
    RTS
.bursting:
    RTS

; ---------------------------------------------------------------- drawing
; The play screen's numbers: score, high score, stage and spare fighters.
play_hud:
    LDA #<game_score
    STA shooter_ptr
    LDA #>game_score
    STA shooter_ptr+1
    LDY #6
    LDA #>HUD_SCORE
    LDX #<HUD_SCORE
    JSR shooter_list_digits
    JSR list_hi_score
    LDA #<stage_digits
    STA shooter_ptr
    LDA #>stage_digits
    STA shooter_ptr+1
    LDY #2
    LDA #>HUD_STAGE
    LDX #<HUD_STAGE
    JSR shooter_list_digits
    LDA #>HUD_LIVES
    LDY #<HUD_LIVES
    LDX #5
    JSR shooter_list_run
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
    STA shooter_tmp+3
    ASL A
    ADC shooter_tmp+3              ; * 3
    STA shooter_tmp+3
    LDA #>STAR_COLOURS
    LDY #<STAR_COLOURS
    LDX #3
    JSR shooter_list_run
    LDY shooter_tmp+3
    LDA shooter_star_colours,Y
    STA vram_list,X
    LDA shooter_star_colours+1,Y
    STA vram_list+1,X
    LDA shooter_star_colours+2,Y
    STA vram_list+2,X
    INX
    INX
    INX
    STX vram_at
.done:
    RTS

; ---------------------------------------------------------------- clear
enter_clear:
    LDA #<congrats_screen
    STA shooter_ptr
    LDA #>congrats_screen
    STA shooter_ptr+1
    LDA #2
    JSR shooter_load_screen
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
    JSR shooter_screen_on
    APU_MUSIC_START clear_fanfare
    LDA #1
    STA music_once
    GAME_SET_STATE GAME_STATE_CLEAR
    RTS

clear_frame:
    OAM_HIDE_ALL            ; the next stage's number, highest digit first
    HUD_DIGITS 0, CLEAR_DIGITS_Y, CLEAR_DIGITS_X, stage_digits, 2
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
    STA shooter_ptr
    LDA #>gameover_screen
    STA shooter_ptr+1
    LDA #3
    JSR shooter_load_screen
    LDA #<game_score
    STA shooter_ptr
    LDA #>game_score
    STA shooter_ptr+1
    LDA #>OVER_SCORE
    LDX #<OVER_SCORE
    JSR shooter_ppu_at
    LDY #6
    JSR shooter_ppu_digits
    LDA #<hi_score
    STA shooter_ptr
    LDA #>hi_score
    STA shooter_ptr+1
    LDA #>OVER_HI
    LDX #<OVER_HI
    JSR shooter_ppu_at
    LDY #6
    JSR shooter_ppu_digits
    LDA #>OVER_PUSH         ; PUSH START appears once START counts
    LDX #<OVER_PUSH
    JSR shooter_ppu_at
    LDA #' '
    LDY #10
.blank:
    STA PPUDATA
    DEY
    BNE .blank
    JSR shooter_screen_on
    TITLE_RESET
    APU_MUSIC_START gameover_jingle
    LDA #1
    STA music_once
    GAME_SET_STATE GAME_STATE_OVER
    RTS

over_frame:
    TITLE_TICK
    LDA game_timer
    CMP #OVER_WAIT
    BCC .wait
    LDA title_blink
    JSR list_push_start
    LDA pad1_new
    AND #PAD_START
    BEQ .wait
    JMP enter_title
.wait:
    RTS

; ---------------------------------------------------------------- SDK parts
    PAD_ROUTINES
    APU_MUSIC_ROUTINES
    GAME_ROUTINES
    COLLISION_ROUTINES
    HUD_ROUTINES
    SHOOTER_SCREEN_ROUTINES palettes
    SHOOTER_FIGHTER_ROUTINES
    SHOOTER_FORMATION_ROUTINES
    SHOOTER_DRAW_ROUTINES
    SHOOTER_SOUND_ROUTINES
    SHOOTER_TABLES

; ---------------------------------------------------------------- data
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

music_tables:               ; the tunes' place (see the end of this file)

    NES_VECTORS NMI, RESET, IRQ
    NES_CHR_FILE "assets/chr/galaxy.chr"

; The tunes follow this file: zavo_project.toml lists assets/mml/*.inc, which
; every build compiles from the .mml files, as further sources. They go on in
; PRG where the program above ends.
    NES_PRG_BEGIN
    .org music_tables
