; {{PROJECT_NAME}} - SKY HOPPER, a side-scrolling action game.
;
; The hero runs across a level two screens wide, jumps over a pipe, two holes
; and three blobs, collects coins and reaches the goal flag.
;
;   D-pad left/right  run (the picture scrolls with the hero)
;   A                 jump; hold it longer to jump higher
;   B                 a horn sound effect
;   START             title: start; playing: restart the music;
;                     GAME OVER: back to the title
;
; How it is built:
; - The level is the two nametables side by side (vertical mirroring):
;   assets/bg/game0.nam and .atr in $2000, game1 in $2400. Blocks are 16x16
;   pixels (2x2 tiles), like metatiles, each with its own palette.
; - Collision comes from the same bytes the picture is made of: the
;   nametables are also included in PRG ROM, and every background tile
;   numbered SOLID_FIRST ($C0) or above is solid (ground, bricks, stone,
;   the pipe). solid_at answers "is the pixel x, y of the level solid?".
; - From those tiles a ground table is built at start-up: for each 16-pixel
;   column, the top of the ground that rises from the bottom of the level
;   ($FF where the column is a hole). The blobs walk on it and turn round
;   where it changes (a wall, a step or a hole).
; - The status bar (score, stage, lives) is background at the top of nametable
;   $2000 and does not scroll: a sprite-0 split. Sprite 0 sits behind the
;   border under the status bar; when the PPU draws its opaque pixel over the
;   border it sets the sprite-0 hit flag, and the main loop, which waits for
;   that flag, then sets the horizontal scroll for the rest of the picture.
; - All VRAM writes happen in the NMI (status digits, short messages) or
;   with rendering switched off (whole screens), so no row is ever torn.
; - Sound: assets/mml/hero_theme.mml plays on pulse 1 through the SDK's
;   music player; the effects use pulse 2 and noise, so they never cut the
;   tune. The stage-clear fanfare and the GAME OVER melody are small tables
;   in the same row format, at the end of this file.

    .include "nes/nes.inc"
    .include "nes/game.inc"
    .include "nes/sfx.inc"

; ---------------------------------------------------------------------------
; Constants

DEFINE PPU_CTRL        PPUCTRL_NMI | PPUCTRL_SPR_1000   ; BG tiles $0000, sprites $1000
DEFINE SOLID_FIRST     $C0      ; background tiles from here on are solid
DEFINE LEVEL_TOP       32       ; rows above (the status bar) act as a ceiling
DEFINE NO_GROUND       $FF      ; ground table entry of a hole

DEFINE START_X         24       ; where the hero starts, world pixels
DEFINE GROUND_Y        192      ; hero's top when standing on the ground
DEFINE CAMERA_LEAD     112      ; the camera keeps the hero this far from its left
DEFINE CAMERA_MAX      256      ; the level is 512 pixels: one screen of scrolling
DEFINE GOAL_X          452      ; reaching this x touches the goal pole
DEFINE FALL_LIMIT      224      ; a hero this low has fallen into a hole
DEFINE HIDE_LIMIT      232      ; a hero this low is out of sight

DEFINE WALK_SPEED      $0180    ; 1.5 pixels per frame, 8.8 fixed point
DEFINE JUMP_SPEED      $03C0    ; upwards, 8.8
DEFINE GRAVITY_HELD    $20      ; while rising with A held: a high jump
DEFINE GRAVITY_RISE    $60      ; while rising with A released: a short hop
DEFINE GRAVITY_FALL    $40
DEFINE FALL_MAX        $04      ; pixels per frame
DEFINE STOMP_BOUNCE    $0300

DEFINE ENEMY_COUNT     3
DEFINE COIN_COUNT      10
DEFINE ENEMY_WALKING   1
DEFINE ENEMY_SQUASHED  2

DEFINE MISS_FRAMES     100      ; from losing a life to the restart
DEFINE CLEAR_FRAMES    200      ; the stage clear message stays this long
DEFINE OVER_WAIT       60       ; GAME OVER ignores START this long

; Pattern table 1 (sprites)
DEFINE HERO_TILES      $00      ; four frames of four tiles: stand, walk, walk, jump
DEFINE HERO_JUMP_FRAME 3
DEFINE BLOB_TILES      $10      ; two walking frames and a squashed one
DEFINE BLOB_SQUASHED   $18
DEFINE COIN_TILES      $20      ; face ($20/$21) and edge ($22/$23), 8x16
DEFINE SPLIT_TILE      $30
; Pattern table 0 (background)
DEFINE BIG_S $A0
DEFINE BIG_K $A4
DEFINE BIG_Y $A8
DEFINE BIG_H $AC
DEFINE BIG_O $B0
DEFINE BIG_P $B4
DEFINE BIG_E $B8
DEFINE BIG_R $BC
DEFINE BIG_G $60                ; in place of the lower-case letters
DEFINE BIG_A $64
DEFINE BIG_M $68
DEFINE BIG_V $6C
DEFINE STAR_BIG        $98
DEFINE STAR_SMALL      $99
DEFINE MOON_TILES      $9A      ; top left, top right, bottom left, bottom right
DEFINE GRASS_TILE      $C0      ; and $C1
DEFINE EARTH_TILE      $C2      ; and $C3

; Sprite 0 (the split) and the other sprites' places in the OAM shadow.
DEFINE SPLIT_Y         23       ; its opaque line lands on line 29, in the border
DEFINE SPLIT_X         16
DEFINE OAM_HERO        4
DEFINE OAM_ENEMIES     20
DEFINE OAM_COINS       68

; Status bar places in nametable $2000.
DEFINE SCORE_ADDR      NAMETABLE_0 + 1*32 + 8
DEFINE STAGE_ADDR      NAMETABLE_0 + 1*32 + 22
DEFINE LIVES_ADDR      NAMETABLE_0 + 1*32 + 27

; ---------------------------------------------------------------------------
; RAM. The zero page holds the SDK modules' variables and the hero; page 3
; the blobs, the coins and the ground table. Page 2 is the OAM shadow.

    .segment "ZEROPAGE", origin=$00
nmi_vars:     .res 2
pad_vars:     .res 3
music_vars:   .res 7
game_vars:    .res 4 + SCORE_DIGITS
text_vars:    .res 2
ptr:          .res 2            ; level row being read by solid_at
msg_src:      .res 2            ; message for the NMI: text,
msg_addr:     .res 2            ; VRAM address
msg_len:      .res 1            ; and length (0: none)
status_dirty: .res 1            ; 1: the NMI rewrites score, stage and lives
ppu_mask:     .res 1            ; PPUMASK the NMI writes every frame
split_on:     .res 1            ; 1: status bar above, scrolled level below
cam_x:        .res 2            ; camera: world x of the screen's left edge
probe_x:      .res 2            ; a world point for solid_at
probe_y:      .res 1
tmp:          .res 2
hero_xs:      .res 1            ; hero x: fraction,
hero_x:       .res 2            ; pixel (16 bits)
hero_ys:      .res 1            ; hero y: fraction,
hero_y:       .res 1            ; pixel (top of the 16x16 figure)
hero_vys:     .res 1            ; vertical speed, 8.8, signed (down is +)
hero_vy:      .res 1
hero_ground:  .res 1            ; 1: standing on something solid
hero_moving:  .res 1
hero_face:    .res 1            ; 0 right, SPR_FLIP_H left
hero_anim:    .res 1
hero_frame:   .res 1
fig_y:        .res 1            ; arguments of draw_figure
fig_x:        .res 1
fig_tile:     .res 1
fig_attr:     .res 1
fig_show:     .res 1            ; bit 0: left column shown, bit 1: right column
oam_at:       .res 1            ; next OAM offset for the coins

    NMI_ZP nmi_vars
    PAD_ZP pad_vars
    APU_MUSIC_ZP music_vars
    GAME_ZP game_vars
    TEXT_ZP text_vars

    .segment "RAM", origin=$0300
enemy_x:      .res ENEMY_COUNT
enemy_xh:     .res ENEMY_COUNT
enemy_y:      .res ENEMY_COUNT
enemy_dir:    .res ENEMY_COUNT  ; 0 right, 1 left
enemy_state:  .res ENEMY_COUNT  ; 0 gone, ENEMY_WALKING, ENEMY_SQUASHED
enemy_timer:  .res ENEMY_COUNT
coins_taken:  .res 2            ; one bit per coin
ground_table: .res 32           ; per 16-pixel column: ground top, or NO_GROUND

; ---------------------------------------------------------------------------
; Sound effects of this game (pulse 2 and noise; the music has pulse 1).

; SFX_JUMP: a short rising tone.
MACRO SFX_JUMP
    LDA #$96            ; 50% duty, length counter on, volume 6
    STA SQ2_VOL
    LDA #$9B            ; sweep on, period 1, pitch rising, shift 3
    STA SQ2_SWEEP
    LDA #<NOTE_C4
    STA SQ2_LO
    LDA #((NOTE_C4 >> 8) & $07) | $10   ; length index 2: 20 half-frames
    STA SQ2_HI
ENDM

; SFX_COIN: a bright ping.
MACRO SFX_COIN
    LDA #$5A            ; 25% duty, length counter on, volume 10
    STA SQ2_VOL
    LDA #$08
    STA SQ2_SWEEP
    LDA #<NOTE_E5
    STA SQ2_LO
    LDA #((NOTE_E5 >> 8) & $07) | $58   ; length index 11: 10 half-frames
    STA SQ2_HI
ENDM

; SFX_HORN: the B button's toot.
MACRO SFX_HORN
    LDA #$1C            ; 12.5% duty, length counter on, volume 12
    STA SQ2_VOL
    LDA #$08
    STA SQ2_SWEEP
    LDA #<NOTE_G3
    STA SQ2_LO
    LDA #((NOTE_G3 >> 8) & $07) | $20   ; length index 4: 40 half-frames
    STA SQ2_HI
ENDM

; Pulse timers beyond the SDK's octave 4, for the effects and the tunes.
DEFINE NOTE_G3 $23A
DEFINE NOTE_B3 $1C4
DEFINE NOTE_D5 $0BD
DEFINE NOTE_E5 $0A9
DEFINE NOTE_G5 $08E
DEFINE NOTE_C6 $06A

; TUNE_NOTE frames, timer, volume / TUNE_REST frames: rows of the music
; player's table format (as the MML compiler writes them).
MACRO TUNE_NOTE frames, timer, volume
    .byte frames, <(timer), ((timer) >> 8) | $08, volume
ENDM
MACRO TUNE_REST frames
    .byte frames, 0, 0, 0
ENDM

; MSG_SHOW addr, label, length: asks the NMI to copy length bytes of text at
; label to VRAM address addr.
MACRO MSG_SHOW addr, label, length
    LDA #<label
    STA msg_src
    LDA #>label
    STA msg_src+1
    LDA #<(addr)
    STA msg_addr
    LDA #>(addr)
    STA msg_addr+1
    LDA #length
    STA msg_len
ENDM

; ---------------------------------------------------------------------------

    NES_HEADER 2, 1, 0, NES_MIRROR_VERTICAL
    NES_PRG_BEGIN

RESET:
    GAME_BOOT                   ; RAM cleared, sound on, title state
    JSR build_ground_table
    LDA #SPLIT_Y                ; sprite 0 never moves
    STA OAM_SHADOW
    LDA #SPLIT_TILE
    STA OAM_SHADOW+1
    LDA #SPR_BEHIND_BG
    STA OAM_SHADOW+2
    LDA #SPLIT_X
    STA OAM_SHADOW+3
    LDA #PPU_CTRL
    STA PPUCTRL
    JSR enter_title

main_loop:
    NMI_WAIT_FRAME
    JSR status_split
    JSR pad_read
    JSR apu_music_update
    GAME_TICK
    JSR run_state
    JSR draw_sprites
    JMP main_loop

; Runs the handler of game_state (each ends with RTS).
run_state:
    LDA game_state
    CMP #GAME_STATE_PLAY
    BNE .miss
    JMP play_frame
.miss:
    CMP #GAME_STATE_MISS
    BNE .clear
    JMP miss_frame
.clear:
    CMP #GAME_STATE_CLEAR
    BNE .over
    JMP clear_frame
.over:
    CMP #GAME_STATE_OVER
    BNE .title
    JMP over_frame
.title:
    JMP title_frame

; ---------------------------------------------------------------------------
; NMI: sprites, the queued VRAM writes, then PPUMASK and the scroll for the
; top of the picture (the status bar when the split is on).

NMI:
    NMI_BEGIN
    LDA nmi_ready
    BNE .frame
    JMP .skip                   ; the main loop is busy, or uploading
.frame:
    OAM_DMA $02
    LDA status_dirty
    BEQ .message
    LDA PPUSTATUS
    LDA #>SCORE_ADDR
    STA PPUADDR
    LDA #<SCORE_ADDR
    STA PPUADDR
    JSR write_score_digits
    LDA #>STAGE_ADDR
    STA PPUADDR
    LDA #<STAGE_ADDR
    STA PPUADDR
    LDA game_stage
    CMP #10
    BCC .stage
    LDA #9                      ; one digit: 9 stands for 9 and beyond
.stage:
    CLC
    ADC #'0'
    STA PPUDATA
    LDA #>LIVES_ADDR
    STA PPUADDR
    LDA #<LIVES_ADDR
    STA PPUADDR
    LDA game_lives
    CLC
    ADC #'0'
    STA PPUDATA
    LDA #0
    STA status_dirty
.message:
    LDA msg_len
    BEQ .scroll
    LDA PPUSTATUS
    LDA msg_addr+1
    STA PPUADDR
    LDA msg_addr
    STA PPUADDR
    LDY #0
.message_byte:
    LDA (msg_src),Y
    STA PPUDATA
    INY
    CPY msg_len
    BNE .message_byte
    LDA #0
    STA msg_len
.scroll:
    LDA ppu_mask
    STA PPUMASK
    LDA PPUSTATUS
    LDA split_on
    BEQ .camera
    LDA #PPU_CTRL               ; status bar: nametable $2000, no scroll
    STA PPUCTRL
    LDA #0
    STA PPUSCROLL
    STA PPUSCROLL
    JMP .skip
.camera:
    JSR set_camera_scroll
.skip:
    NMI_END

IRQ:
    RTI

; Writes the six score digits, highest first, to PPUDATA. Uses A and X.
write_score_digits:
    LDX #SCORE_DIGITS-1
.digit:
    LDA game_score,X
    CLC
    ADC #'0'
    STA PPUDATA
    DEX
    BPL .digit
    RTS

; PPUCTRL and PPUSCROLL for the camera. Uses A.
set_camera_scroll:
    LDA cam_x+1
    AND #1                      ; nametable $2400 when past the first screen
    ORA #PPU_CTRL
    STA PPUCTRL
    LDA cam_x
    STA PPUSCROLL
    LDA #0
    STA PPUSCROLL
    RTS

; The sprite-0 split: waits until the PPU has drawn the status bar (the hit
; flag of the last frame clears at the end of vblank, then sets again when
; sprite 0 meets the border) and sets the level's scroll for the lines
; below. Both waits give up after a while, so a frame without a hit cannot
; hang the game. Uses A, X and Y.
status_split:
    LDA split_on
    BEQ .done
    LDA ppu_mask
    BEQ .done
    LDX #0
.wait_clear:
    BIT PPUSTATUS
    BVC .cleared
    DEX
    BNE .wait_clear
    RTS
.cleared:
    LDY #8
.wait_hit:
    BIT PPUSTATUS
    BVS .hit
    DEX
    BNE .wait_hit
    DEY
    BNE .wait_hit
    RTS
.hit:
    JSR set_camera_scroll
.done:
    RTS

; ---------------------------------------------------------------------------
; Screens. Each is drawn with rendering off; the NMI switches rendering back
; on (ppu_mask) at the start of the next frame.

; Waits for a frame in which the NMI turns rendering off. Afterwards the NMI
; leaves the PPU alone until the next NMI_WAIT_FRAME. Uses A.
rendering_off:
    LDA #0
    STA ppu_mask
    STA msg_len
    NMI_WAIT_FRAME
    RTS

; Both level screens and the palettes. The caller switches rendering back
; on (screen_on) when its screen is complete.
load_level:
    JSR rendering_off
    PPU_SET_ADDR NAMETABLE_0
    PPU_UPLOAD_1K level0        ; 960 tiles, then the 64 attribute bytes
    PPU_SET_ADDR NAMETABLE_1
    PPU_UPLOAD_1K level1
    PALETTE_UPLOAD palettes
    LDA #1
    STA status_dirty
    STA split_on
    RTS

; Rendering on from the next frame: the screen is ready. Uses A.
screen_on:
    LDA #PPUMASK_BG_SPR
    STA ppu_mask
    RTS

enter_title:
    JSR load_level
    PPU_PRINT NAMETABLE_0 + 7*32 + 6, title_top
    PPU_PRINT NAMETABLE_0 + 8*32 + 6, title_bottom
    PPU_PRINT NAMETABLE_0 + 13*32 + 11, push_start
    PPU_PRINT NAMETABLE_0 + 16*32 + 3, title_help
    PPU_PRINT NAMETABLE_0 + 18*32 + 2, title_help2
    JSR reset_actors
    JSR reset_enemies
    LDA #0
    STA coins_taken
    STA coins_taken+1
    APU_MUSIC_START hero_theme
    GAME_SET_STATE GAME_STATE_TITLE
    JMP screen_on

start_game:
    GAME_RESET_SCORE
    LDA #GAME_START_LIVES
    STA game_lives
    LDA #1
    STA game_stage
    JSR restart_level
    RTS

; The level from its start: picture, hero, blobs and coins; music from the
; top. Score and lives stay.
restart_level:
    JSR load_level
    LDA #0
    STA coins_taken
    STA coins_taken+1
    JSR reset_actors
    JSR reset_enemies
    APU_MUSIC_START hero_theme
    GAME_SET_STATE GAME_STATE_PLAY
    JMP screen_on

enter_game_over:
    JSR rendering_off
    LDA #0
    STA split_on
    STA cam_x
    STA cam_x+1
    PPU_CLEAR_NAMETABLE NAMETABLE_0, ' '
    PPU_SET_ADDR NAMETABLE_0 + 26*32      ; a strip of ground at the bottom
    LDX #16
.grass:
    LDA #GRASS_TILE
    STA PPUDATA
    LDA #GRASS_TILE+1
    STA PPUDATA
    DEX
    BNE .grass
    LDX #48
.earth:
    LDA #EARTH_TILE
    STA PPUDATA
    LDA #EARTH_TILE+1
    STA PPUDATA
    DEX
    BNE .earth
    PPU_SET_ADDR ATTRIBUTES_0 + 6*8       ; palette 1 for the ground blocks
    LDA #$50
    LDX #8
.attr_half:
    STA PPUDATA
    DEX
    BNE .attr_half
    LDA #$55
    LDX #8
.attr_full:
    STA PPUDATA
    DEX
    BNE .attr_full
    LDX #0                      ; stars and the moon
.sky:
    LDA PPUSTATUS
    LDA night_sky,X
    STA PPUADDR
    LDA night_sky+1,X
    STA PPUADDR
    LDA night_sky+2,X
    STA PPUDATA
    INX
    INX
    INX
    CPX #night_sky_end-night_sky
    BNE .sky
    PPU_PRINT NAMETABLE_0 + 9*32 + 7, game_over_top
    PPU_PRINT NAMETABLE_0 + 10*32 + 7, game_over_bottom
    PPU_PRINT NAMETABLE_0 + 14*32 + 11, score_text
    JSR write_score_digits
    PALETTE_UPLOAD night_palettes
    APU_MUSIC_START game_over_tune
    GAME_SET_STATE GAME_STATE_OVER
    JMP screen_on

; ---------------------------------------------------------------------------
; States

title_frame:
    LDA nmi_count               ; PUSH START blinks every 32 frames
    AND #$1F
    BNE .start
    LDA nmi_count
    AND #$20
    BEQ .show
    MSG_SHOW NAMETABLE_0 + 13*32 + 11, blank_text, 10
    JMP .start
.show:
    MSG_SHOW NAMETABLE_0 + 13*32 + 11, push_start, 10
.start:
    PAD_PRESSED PAD_START
    BEQ .done
    JSR start_game
.done:
    RTS

play_frame:
    PAD_PRESSED PAD_START       ; START: the music from the top
    BEQ .b_button
    APU_MUSIC_START hero_theme
.b_button:
    PAD_PRESSED PAD_B
    BEQ .move
    SFX_HORN
.move:
    JSR move_hero_x
    JSR move_hero_y
    JSR update_camera
    JSR animate_hero
    JSR move_enemies
    JSR collect_coins
    JSR touch_enemies
    LDA game_state
    CMP #GAME_STATE_PLAY
    BNE .done                   ; a blob got the hero
    LDA hero_y
    CMP #FALL_LIMIT
    BCC .goal
    JMP start_miss              ; fell into a hole
.goal:
    LDA hero_x+1
    CMP #>GOAL_X
    BCC .done
    LDA hero_x
    CMP #<GOAL_X
    BCC .done
    JMP start_clear
.done:
    RTS

start_miss:
    APU_MUSIC_STOP
    SFX_MISS
    LDA #0
    STA hero_ground
    LDA hero_y
    CMP #FALL_LIMIT
    BCS .state                  ; already falling out of sight
    LDA #<(-JUMP_SPEED)         ; a last hop, then off the screen
    STA hero_vys
    LDA #>(-JUMP_SPEED)
    STA hero_vy
.state:
    LDA #HERO_JUMP_FRAME
    STA hero_frame
    GAME_SET_STATE GAME_STATE_MISS
    RTS

; The hero drops through everything; then a life is gone.
miss_frame:
    LDA hero_y
    CMP #HIDE_LIMIT
    BCS .wait
    JSR apply_gravity_fall
    LDA hero_ys
    CLC
    ADC hero_vys
    STA hero_ys
    LDA hero_y
    ADC hero_vy
    CMP #HIDE_LIMIT             ; below the picture: stays there
    BCC .store
    LDA #HIDE_LIMIT
.store:
    STA hero_y
.wait:
    LDA game_timer
    CMP #MISS_FRAMES
    BCC .done
    DEC game_lives
    LDA #1
    STA status_dirty
    LDA game_lives
    BNE .again
    JMP enter_game_over
.again:
    JSR reset_actors
    JSR reset_enemies
    APU_MUSIC_START hero_theme
    GAME_SET_STATE GAME_STATE_PLAY
.done:
    RTS

start_clear:
    APU_MUSIC_START clear_fanfare
    SFX_CLEAR
    GAME_ADD_SCORE 1, 3         ; +1000
    LDA #1
    STA status_dirty
    LDA #0
    STA hero_moving
    STA hero_frame
    ; the camera is at its end, so the screen shows nametable $2400
    MSG_SHOW NAMETABLE_1 + 9*32 + 10, clear_text, 12
    GAME_SET_STATE GAME_STATE_CLEAR
    RTS

clear_frame:
    JSR move_enemies
    LDA game_timer
    CMP #CLEAR_FRAMES
    BCC .done
    INC game_stage
    JMP restart_level
.done:
    RTS

over_frame:
    LDA game_timer
    CMP #OVER_WAIT
    BCC .done
    LDA nmi_count               ; then PUSH START blinks, as on the title
    AND #$1F
    BNE .start
    LDA nmi_count
    AND #$20
    BEQ .show
    MSG_SHOW NAMETABLE_0 + 18*32 + 11, blank_text, 10
    JMP .start
.show:
    MSG_SHOW NAMETABLE_0 + 18*32 + 11, push_start, 10
.start:
    PAD_PRESSED PAD_START
    BEQ .done
    JMP enter_title
.done:
    RTS

; ---------------------------------------------------------------------------
; The hero

reset_actors:
    LDA #START_X
    STA hero_x
    LDA #GROUND_Y
    STA hero_y
    LDA #0
    STA hero_x+1
    STA hero_xs
    STA hero_ys
    STA hero_vys
    STA hero_vy
    STA hero_face
    STA hero_anim
    STA hero_frame
    STA hero_moving
    STA cam_x
    STA cam_x+1
    LDA #1
    STA hero_ground
    RTS

; Runs left or right, stopped by solid tiles and the ends of the level.
move_hero_x:
    LDA #0
    STA hero_moving
    PAD_HELD PAD_RIGHT
    BEQ .left
    LDA #0
    STA hero_face
    INC hero_moving
    LDA hero_xs
    CLC
    ADC #<WALK_SPEED
    STA hero_xs
    LDA hero_x
    ADC #>WALK_SPEED
    STA hero_x
    LDA hero_x+1
    ADC #0
    STA hero_x+1
    LDA #13                     ; the right edge of the hero
    JSR hero_side_solid
    BCC .left
    LDA probe_x                 ; against the tile at probe_x: back to its left
    AND #$F8
    SEC
    SBC #14
    STA hero_x
    LDA probe_x+1
    SBC #0
    STA hero_x+1
    LDA #0
    STA hero_xs
.left:
    PAD_HELD PAD_LEFT
    BEQ .done
    LDA #SPR_FLIP_H
    STA hero_face
    INC hero_moving
    LDA hero_xs
    SEC
    SBC #<WALK_SPEED
    STA hero_xs
    LDA hero_x
    SBC #>WALK_SPEED
    STA hero_x
    LDA hero_x+1
    SBC #0
    STA hero_x+1
    BPL .inside
    LDA #0                      ; the level's left end
    STA hero_x
    STA hero_x+1
    STA hero_xs
.inside:
    LDA #2                      ; the left edge of the hero
    JSR hero_side_solid
    BCC .done
    LDA probe_x                 ; against the tile at probe_x: to its right
    ORA #7
    SEC
    SBC #1
    STA hero_x
    LDA probe_x+1
    SBC #0
    STA hero_x+1
    LDA #0
    STA hero_xs
.done:
    RTS

; Carry set when the column hero_x + A is solid at the hero's head or feet.
hero_side_solid:
    CLC
    ADC hero_x
    STA probe_x
    LDA hero_x+1
    ADC #0
    STA probe_x+1
    LDA hero_y
    CLC
    ADC #1
    STA probe_y
    JSR solid_at
    BCS .done
    LDA hero_y
    CLC
    ADC #14
    STA probe_y
    JSR solid_at
.done:
    RTS

; Carry set when the row hero_y + A is solid under the hero's left or right
; foot (x + 3 and x + 12).
hero_row_solid:
    CLC
    ADC hero_y
    STA probe_y
    LDA hero_x
    CLC
    ADC #3
    STA probe_x
    LDA hero_x+1
    ADC #0
    STA probe_x+1
    JSR solid_at
    BCS .done
    LDA hero_x
    CLC
    ADC #12
    STA probe_x
    LDA hero_x+1
    ADC #0
    STA probe_x+1
    JSR solid_at
.done:
    RTS

; A jumps from the ground; gravity pulls, less while A is held on the way
; up; the feet land on solid tiles and the head stops under them.
move_hero_y:
    LDA hero_ground
    BEQ .gravity
    PAD_PRESSED PAD_A
    BEQ .gravity
    LDA #<(-JUMP_SPEED)
    STA hero_vys
    LDA #>(-JUMP_SPEED)
    STA hero_vy
    LDA #0
    STA hero_ground
    SFX_JUMP
    JMP .move
.gravity:
    LDA hero_vy
    BPL .falling
    LDX #GRAVITY_RISE
    PAD_HELD PAD_A
    BEQ .rising
    LDX #GRAVITY_HELD
.rising:
    TXA
    CLC
    ADC hero_vys
    STA hero_vys
    LDA hero_vy
    ADC #0
    STA hero_vy
    JMP .move
.falling:
    JSR apply_gravity_fall
.move:
    LDA hero_ys
    CLC
    ADC hero_vys
    STA hero_ys
    LDA hero_y
    ADC hero_vy
    STA hero_y
    LDA hero_vy
    BMI .head
    LDA #16                     ; just under the feet
    JSR hero_row_solid
    BCS .land
    LDA #0
    STA hero_ground
    RTS
.land:
    LDA probe_y                 ; stand on top of that tile
    AND #$F8
    SEC
    SBC #16
    STA hero_y
    LDA #1
    STA hero_ground
    BNE .stop
.head:
    LDA #0
    JSR hero_row_solid
    BCC .done
    LDA probe_y                 ; bumped: just under that tile
    ORA #7
    CLC
    ADC #1
    STA hero_y
.stop:
    LDA #0
    STA hero_ys
    STA hero_vys
    STA hero_vy
.done:
    RTS

; Falling speed grows up to FALL_MAX pixels per frame. Uses A.
apply_gravity_fall:
    LDA hero_vys
    CLC
    ADC #GRAVITY_FALL
    STA hero_vys
    LDA hero_vy
    ADC #0
    CMP #FALL_MAX
    BCC .store
    LDA #0
    STA hero_vys
    LDA #FALL_MAX
.store:
    STA hero_vy
    RTS

; Keeps the hero CAMERA_LEAD pixels from the screen's left edge, within the
; level.
update_camera:
    LDA hero_x
    SEC
    SBC #CAMERA_LEAD
    STA cam_x
    LDA hero_x+1
    SBC #0
    STA cam_x+1
    BPL .right_end
    LDA #0
    STA cam_x
    STA cam_x+1
    RTS
.right_end:
    LDA cam_x+1
    CMP #>CAMERA_MAX
    BCC .done
    LDA #<CAMERA_MAX
    STA cam_x
    LDA #>CAMERA_MAX
    STA cam_x+1
.done:
    RTS

; Frame 0 standing, 1 and 2 alternately while running, 3 in the air.
animate_hero:
    LDA hero_ground
    BNE .on_ground
    LDA #HERO_JUMP_FRAME
    STA hero_frame
    RTS
.on_ground:
    LDA hero_moving
    BNE .running
    STA hero_anim
    STA hero_frame
    RTS
.running:
    INC hero_anim
    LDA hero_anim
    LSR A
    LSR A
    LSR A
    AND #1
    CLC
    ADC #1
    STA hero_frame
    RTS

; ---------------------------------------------------------------------------
; The level's collision

; Carry set when the world pixel probe_x (16 bits), probe_y lies in a solid
; tile. Rows above LEVEL_TOP and the columns past the level's right end are
; solid; rows below the picture are not (holes are open at the bottom).
; Uses A, Y and ptr.
solid_at:
    LDA probe_y
    CMP #240
    BCS .open
    CMP #LEVEL_TOP
    BCC .solid
    LDA probe_x+1
    CMP #2
    BCS .solid                  ; past the right end (or left of 0)
    LSR A                       ; the screen -> carry
    LDA #<level0
    LDY #>level0
    BCC .screen
    LDA #<level1
    LDY #>level1
.screen:
    STA ptr
    STY ptr+1
    LDA probe_y                 ; + row * 32 = (y AND $F8) * 4
    AND #$F8
    LDY #0
    STY tmp
    ASL A
    ROL tmp
    ASL A
    ROL tmp
    CLC
    ADC ptr
    STA ptr
    LDA ptr+1
    ADC tmp
    STA ptr+1
    LDA probe_x                 ; column within the screen
    LSR A
    LSR A
    LSR A
    TAY
    LDA (ptr),Y
    CMP #SOLID_FIRST            ; carry set: solid
    RTS
.solid:
    SEC
    RTS
.open:
    CLC
    RTS

; For each 16-pixel column: the top of the solid run that rises from the
; level's bottom row, or NO_GROUND when the bottom row is open (a hole).
build_ground_table:
    LDX #0
.column:
    TXA                         ; probe_x = column * 16 + 8
    ASL A
    ASL A
    ASL A
    ASL A
    ORA #8
    STA probe_x
    TXA
    LSR A
    LSR A
    LSR A
    LSR A
    STA probe_x+1
    LDA #232                    ; the bottom tile row
    STA probe_y
    JSR solid_at
    BCS .climb
    LDA #NO_GROUND
    BNE .store
.climb:
    LDA probe_y
    SEC
    SBC #8
    STA probe_y
    CMP #LEVEL_TOP
    BCC .top
    JSR solid_at
    BCS .climb
.top:
    LDA probe_y
    CLC
    ADC #8
.store:
    STA ground_table,X
    INX
    CPX #32
    BNE .column
    RTS

; ---------------------------------------------------------------------------
; Blobs

reset_enemies:
    LDX #ENEMY_COUNT-1
.enemy:
    LDA enemy_start_x,X
    STA enemy_x,X
    LDA enemy_start_xh,X
    STA enemy_xh,X
    LDA enemy_start_dir,X
    STA enemy_dir,X
    LDA #ENEMY_WALKING
    STA enemy_state,X
    JSR enemy_column
    TAY
    LDA ground_table,Y
    SEC
    SBC #16
    STA enemy_y,X
    DEX
    BPL .enemy
    RTS

; A = the 16-pixel column under the middle of blob X. Uses A and tmp.
enemy_column:
    LDA enemy_x,X
    CLC
    ADC #8
    STA tmp
    LDA enemy_xh,X
    ADC #0
    STA tmp+1
    LDA tmp
    LSR tmp+1
    ROR A
    LSR A
    LSR A
    LSR A
    RTS

; Each walking blob steps one pixel every other frame and turns round where
; the ground under its leading edge is not at its own height (a wall, a step,
; a hole, the level's end). Squashed blobs vanish after a while.
move_enemies:
    LDX #ENEMY_COUNT-1
.enemy:
    LDA enemy_state,X
    CMP #ENEMY_SQUASHED
    BNE .walking
    DEC enemy_timer,X
    BNE .next
    LDA #0
    STA enemy_state,X
    BEQ .next
.walking:
    CMP #ENEMY_WALKING
    BNE .next
    LDA nmi_count
    AND #1
    BNE .next
    LDA enemy_dir,X
    BNE .to_left
    LDA enemy_x,X               ; leading edge: x + 16
    CLC
    ADC #16
    STA tmp
    LDA enemy_xh,X
    ADC #0
    JMP .ahead
.to_left:
    LDA enemy_x,X               ; leading edge: x - 1
    SEC
    SBC #1
    STA tmp
    LDA enemy_xh,X
    SBC #0
.ahead:
    CMP #2
    BCS .turn                   ; off either end of the level
    LSR A
    LDA tmp
    ROR A
    LSR A
    LSR A
    LSR A
    TAY
    LDA enemy_y,X
    CLC
    ADC #16
    CMP ground_table,Y
    BNE .turn
    LDA enemy_dir,X
    BNE .step_left
    INC enemy_x,X
    BNE .next
    INC enemy_xh,X
    JMP .next
.step_left:
    LDA enemy_x,X
    BNE .low
    DEC enemy_xh,X
.low:
    DEC enemy_x,X
    JMP .next
.turn:
    LDA enemy_dir,X
    EOR #1
    STA enemy_dir,X
.next:
    DEX
    BPL .enemy
    RTS

; A blob landed on from above is squashed (+100 and a bounce); any other
; touch costs the hero a life.
touch_enemies:
    LDX #ENEMY_COUNT-1
.enemy:
    LDA enemy_state,X
    CMP #ENEMY_WALKING
    BNE .next
    LDA hero_x                  ; dx = hero - blob, within -11..11
    SEC
    SBC enemy_x,X
    STA tmp
    LDA hero_x+1
    SBC enemy_xh,X
    BEQ .right_of
    CMP #$FF
    BNE .next
    LDA tmp
    CMP #256-11
    BCC .next
    BCS .near
.right_of:
    LDA tmp
    CMP #12
    BCS .next
.near:
    LDA hero_y                  ; dy = hero - blob, within -14..12
    SEC
    SBC enemy_y,X
    CLC
    ADC #14
    CMP #14+13
    BCS .next
    CMP #14-6                   ; dy below -6: the feet are on its head
    BCS .hurt
    LDA hero_vy
    BMI .hurt                   ; moving up into it
    LDA #ENEMY_SQUASHED
    STA enemy_state,X
    LDA #30
    STA enemy_timer,X
    LDA #<(-STOMP_BOUNCE)
    STA hero_vys
    LDA #>(-STOMP_BOUNCE)
    STA hero_vy
    TXA
    PHA
    GAME_ADD_SCORE 1, 2         ; +100
    PLA
    TAX
    LDA #1
    STA status_dirty
    SFX_BLOCK
.next:
    DEX
    BPL .enemy
    RTS
.hurt:
    JMP start_miss

; ---------------------------------------------------------------------------
; Coins

; A coin overlapped by the hero is taken: +10 and a ping.
collect_coins:
    LDX #COIN_COUNT-1
.coin:
    JSR coin_taken
    BNE .next
    LDA hero_x                  ; dx = hero - coin, within -13..5
    SEC
    SBC coin_x,X
    STA tmp
    LDA hero_x+1
    SBC coin_xh,X
    BEQ .right_of
    CMP #$FF
    BNE .next
    LDA tmp
    CMP #256-13
    BCC .next
    BCS .near
.right_of:
    LDA tmp
    CMP #6
    BCS .next
.near:
    LDA hero_y                  ; dy = hero - coin, within -14..14
    SEC
    SBC coin_y,X
    CLC
    ADC #14
    CMP #29
    BCS .next
    TXA
    LSR A
    LSR A
    LSR A
    TAY
    TXA
    AND #7
    STX tmp
    TAX
    LDA bit_mask,X
    ORA coins_taken,Y
    STA coins_taken,Y
    GAME_ADD_SCORE 1, 1         ; +10
    LDX tmp
    LDA #1
    STA status_dirty
    SFX_COIN
.next:
    DEX
    BPL .coin
    RTS

; Z clear (BNE) when coin X has been taken. Uses A and Y.
coin_taken:
    TXA
    LSR A
    LSR A
    LSR A
    TAY
    LDA coins_taken,Y
    STA tmp+1
    TXA
    AND #7
    TAY
    LDA bit_mask,Y
    AND tmp+1
    RTS

bit_mask:
    .byte $01, $02, $04, $08, $10, $20, $40, $80

; ---------------------------------------------------------------------------
; Sprites

; Fills the OAM shadow: sprite 0 for the split, the hero, the blobs and the
; coins; everything else hidden.
draw_sprites:
    LDA #OAM_HIDDEN
    LDX #4
.hide:
    STA OAM_SHADOW,X
    INX
    INX
    INX
    INX
    BNE .hide
    LDA split_on
    BEQ .no_split
    LDA #SPLIT_Y
    BNE .split
.no_split:
    LDA #OAM_HIDDEN
.split:
    STA OAM_SHADOW
    LDA game_state
    CMP #GAME_STATE_OVER
    BNE .hero
    RTS                         ; GAME OVER: no sprites
.hero:
    LDA hero_y
    CMP #HIDE_LIMIT
    BCS .enemies
    SEC
    SBC #1                      ; OAM Y is one line above the sprite's top
    STA fig_y
    LDA hero_x
    SEC
    SBC cam_x
    STA fig_x
    LDA hero_frame
    ASL A
    ASL A
    STA fig_tile
    LDA hero_face
    STA fig_attr
    LDA #3
    STA fig_show
    LDX #OAM_HERO
    JSR draw_figure
.enemies:
    LDA game_state
    CMP #GAME_STATE_TITLE
    BNE .enemies_shown
    RTS                         ; the title shows the hero only
.enemies_shown:
    LDY #ENEMY_COUNT-1
.enemy:
    TYA                         ; OAM offset: OAM_ENEMIES + 16 * index
    ASL A
    ASL A
    ASL A
    ASL A
    CLC
    ADC #OAM_ENEMIES
    TAX
    LDA enemy_state,Y
    BEQ .next_enemy
    LDA enemy_x,Y
    SEC
    SBC cam_x
    STA fig_x
    LDA enemy_xh,Y
    SBC cam_x+1
    BEQ .on_screen
    CMP #$FF
    BNE .next_enemy
    LDA fig_x                   ; left of the screen: the right column may show
    CMP #256-16
    BCC .next_enemy
    LDA #2
    BNE .show
.on_screen:
    LDA fig_x
    CMP #256-8
    LDA #3
    BCC .show
    LDA #1                      ; the right column is past the screen's edge
.show:
    STA fig_show
    LDA enemy_y,Y
    SEC
    SBC #1
    STA fig_y
    LDA #BLOB_SQUASHED
    STA fig_tile
    LDA enemy_state,Y
    CMP #ENEMY_SQUASHED
    BEQ .frame
    LDA nmi_count               ; two frames, eight frames each
    AND #8
    LSR A
    CLC
    ADC #BLOB_TILES
    STA fig_tile
.frame:
    LDA enemy_dir,Y
    BEQ .right
    LDA #SPR_PALETTE_1
    BNE .attr
.right:
    LDA #SPR_PALETTE_1 | SPR_FLIP_H
.attr:
    STA fig_attr
    TYA
    PHA
    JSR draw_figure
    PLA
    TAY
.next_enemy:
    DEY
    BPL .enemy
    ; coins, 8x16 each: two sprites
    LDX #COIN_COUNT-1
    LDA #OAM_COINS
    STA oam_at
.coin:
    JSR coin_taken
    BNE .next_coin
    LDA coin_x,X
    SEC
    SBC cam_x
    STA fig_x
    LDA coin_xh,X
    SBC cam_x+1
    BNE .next_coin
    LDA fig_x
    CMP #256-8
    BCS .next_coin
    LDY oam_at
    LDA coin_y,X
    SEC
    SBC #1
    STA OAM_SHADOW,Y
    CLC
    ADC #8
    STA OAM_SHADOW+4,Y
    LDA nmi_count               ; spins: face, then edge
    AND #$10
    LSR A
    LSR A
    LSR A
    CLC
    ADC #COIN_TILES
    STA OAM_SHADOW+1,Y
    CLC
    ADC #1
    STA OAM_SHADOW+5,Y
    LDA #SPR_PALETTE_2
    STA OAM_SHADOW+2,Y
    STA OAM_SHADOW+6,Y
    LDA fig_x
    STA OAM_SHADOW+3,Y
    STA OAM_SHADOW+7,Y
    TYA
    CLC
    ADC #8
    STA oam_at
.next_coin:
    DEX
    BPL .coin
    RTS

; Puts a 16x16 figure (tiles fig_tile .. +3: top left, top right, bottom
; left, bottom right) into OAM from offset X: top line fig_y, left column
; fig_x, attributes fig_attr. With SPR_FLIP_H the columns swap sides.
; fig_show bit 0 / bit 1 hide the left / right column when clear. Uses A, X.
draw_figure:
    LDA fig_attr
    AND #SPR_FLIP_H
    BEQ .tiles
    LDA #1                      ; mirrored: the right-hand tiles go left
.tiles:
    CLC
    ADC fig_tile
    STA OAM_SHADOW+1,X          ; left column, top
    CLC
    ADC #2
    STA OAM_SHADOW+9,X          ; left column, bottom
    EOR #1
    STA OAM_SHADOW+13,X         ; right column, bottom
    SEC
    SBC #2
    STA OAM_SHADOW+5,X          ; right column, top
    LDA fig_attr
    STA OAM_SHADOW+2,X
    STA OAM_SHADOW+6,X
    STA OAM_SHADOW+10,X
    STA OAM_SHADOW+14,X
    LDA fig_x
    STA OAM_SHADOW+3,X
    STA OAM_SHADOW+11,X
    CLC
    ADC #8
    STA OAM_SHADOW+7,X
    STA OAM_SHADOW+15,X
    LDA #OAM_HIDDEN
    STA OAM_SHADOW,X
    STA OAM_SHADOW+8,X
    STA OAM_SHADOW+4,X
    STA OAM_SHADOW+12,X
    LDA fig_show
    LSR A
    BCC .right
    LDA fig_y
    STA OAM_SHADOW,X
    CLC
    ADC #8
    STA OAM_SHADOW+8,X
.right:
    LDA fig_show
    AND #2
    BEQ .done
    LDA fig_y
    STA OAM_SHADOW+4,X
    CLC
    ADC #8
    STA OAM_SHADOW+12,X
.done:
    RTS

    PAD_ROUTINES
    APU_MUSIC_ROUTINES
    GAME_ROUTINES
    PPU_TEXT_ROUTINES

; ---------------------------------------------------------------------------
; Data

; The level: each screen's 960 tiles followed by its 64 attribute bytes, as
; the PPU wants them and as solid_at reads them.
level0:
    .incbin "assets/bg/game0.nam"
    .incbin "assets/bg/game0.atr"
level1:
    .incbin "assets/bg/game1.nam"
    .incbin "assets/bg/game1.atr"

; Where the blobs start (world x) and which way they walk (0 right, 1 left).
enemy_start_x:   .byte <240, <300, <480
enemy_start_xh:  .byte >240, >300, >480
enemy_start_dir: .byte 0, 0, 1

; The coins: world x (16 bits) and top line.
coin_x:  .byte <72, <104, <120, <164, <220, <280, <296, <312, <396, <436
coin_xh: .byte >72, >104, >120, >164, >220, >280, >296, >312, >396, >436
coin_y:  .byte 192, 136, 136, 148, 160, 136, 136, 136, 148, 192

palettes:
    PALETTE_ROW COLOR_SKY, COLOR_WHITE, COLOR_RED, COLOR_YELLOW        ; sky, clouds, status, title
    PALETTE_ROW COLOR_SKY, COLOR_GREEN, COLOR_ORANGE, $07              ; grass and earth
    PALETTE_ROW COLOR_SKY, COLOR_ORANGE, COLOR_BROWN, COLOR_BLACK      ; bricks and stone
    PALETTE_ROW COLOR_SKY, COLOR_LIME, COLOR_GREEN, COLOR_BLACK        ; bushes, hills, pipe, goal
    PALETTE_ROW COLOR_SKY, COLOR_BLUE, $37, $07                        ; hero: cap and shirt, skin, hair and boots
    PALETTE_ROW COLOR_SKY, COLOR_PURPLE, COLOR_WHITE, COLOR_BLACK      ; blobs
    PALETTE_ROW COLOR_SKY, COLOR_YELLOW, $38, COLOR_BROWN              ; coins
    PALETTE_ROW COLOR_SKY, COLOR_WHITE, COLOR_RED, COLOR_BLACK

night_palettes:
    PALETTE_ROW COLOR_BLACK, COLOR_WHITE, COLOR_RED, COLOR_YELLOW
    PALETTE_ROW COLOR_BLACK, COLOR_DARK_GREEN, COLOR_BROWN, $07
    PALETTE_ROW COLOR_BLACK, COLOR_ORANGE, COLOR_BROWN, COLOR_BLACK
    PALETTE_ROW COLOR_BLACK, COLOR_LIME, COLOR_GREEN, COLOR_BLACK
    PALETTE_ROW COLOR_BLACK, COLOR_BLUE, $37, $07
    PALETTE_ROW COLOR_BLACK, COLOR_PURPLE, COLOR_WHITE, COLOR_BLACK
    PALETTE_ROW COLOR_BLACK, COLOR_YELLOW, $38, COLOR_BROWN
    PALETTE_ROW COLOR_BLACK, COLOR_WHITE, COLOR_RED, COLOR_BLACK

; "SKY HOPPER" in 16x16 letters: the top halves, then the bottom halves.
title_top:
    .byte BIG_S, BIG_S+1, BIG_K, BIG_K+1, BIG_Y, BIG_Y+1, ' ', ' '
    .byte BIG_H, BIG_H+1, BIG_O, BIG_O+1, BIG_P, BIG_P+1, BIG_P, BIG_P+1
    .byte BIG_E, BIG_E+1, BIG_R, BIG_R+1, 0
title_bottom:
    .byte BIG_S+2, BIG_S+3, BIG_K+2, BIG_K+3, BIG_Y+2, BIG_Y+3, ' ', ' '
    .byte BIG_H+2, BIG_H+3, BIG_O+2, BIG_O+3, BIG_P+2, BIG_P+3, BIG_P+2, BIG_P+3
    .byte BIG_E+2, BIG_E+3, BIG_R+2, BIG_R+3, 0

; "GAME OVER" in the same letters.
game_over_top:
    .byte BIG_G, BIG_G+1, BIG_A, BIG_A+1, BIG_M, BIG_M+1, BIG_E, BIG_E+1, ' ', ' '
    .byte BIG_O, BIG_O+1, BIG_V, BIG_V+1, BIG_E, BIG_E+1, BIG_R, BIG_R+1, 0
game_over_bottom:
    .byte BIG_G+2, BIG_G+3, BIG_A+2, BIG_A+3, BIG_M+2, BIG_M+3, BIG_E+2, BIG_E+3, ' ', ' '
    .byte BIG_O+2, BIG_O+3, BIG_V+2, BIG_V+3, BIG_E+2, BIG_E+3, BIG_R+2, BIG_R+3, 0

; The GAME OVER night: VRAM address (high, low) and tile of each star and of
; the moon's four tiles.
MACRO SKY_TILE col, row, tile
    .byte >(NAMETABLE_0 + (row)*32 + (col)), <(NAMETABLE_0 + (row)*32 + (col)), tile
ENDM
night_sky:
    SKY_TILE 3, 3, STAR_BIG
    SKY_TILE 9, 5, STAR_SMALL
    SKY_TILE 14, 2, STAR_SMALL
    SKY_TILE 20, 4, STAR_BIG
    SKY_TILE 29, 6, STAR_SMALL
    SKY_TILE 5, 13, STAR_SMALL
    SKY_TILE 2, 18, STAR_BIG
    SKY_TILE 27, 14, STAR_SMALL
    SKY_TILE 22, 20, STAR_BIG
    SKY_TILE 9, 21, STAR_SMALL
    SKY_TILE 15, 23, STAR_SMALL
    SKY_TILE 30, 22, STAR_SMALL
    SKY_TILE 25, 2, MOON_TILES
    SKY_TILE 26, 2, MOON_TILES+1
    SKY_TILE 25, 3, MOON_TILES+2
    SKY_TILE 26, 3, MOON_TILES+3
night_sky_end:

push_start:     TEXT_STRING "PUSH START"
blank_text:     TEXT_STRING "          "
title_help:     TEXT_STRING "A JUMP  B HORN  START MUSIC"
title_help2:    TEXT_STRING "COLLECT COINS, REACH THE FLAG"
score_text:     TEXT_STRING "SCORE "
clear_text:     TEXT_STRING "STAGE CLEAR!"

; The running tune, compiled by the build from assets/mml/hero_theme.mml.
    .include "assets/mml/hero_theme.inc"

clear_fanfare:
    TUNE_NOTE 8, NOTE_G4, 12
    TUNE_NOTE 8, NOTE_C5, 12
    TUNE_NOTE 8, NOTE_E5, 12
    TUNE_NOTE 8, NOTE_G5, 12
    TUNE_REST 4
    TUNE_NOTE 8, NOTE_E5, 12
    TUNE_NOTE 40, NOTE_G5, 12
    TUNE_REST 255
    .byte 0

game_over_tune:
    TUNE_NOTE 24, NOTE_G4, 10
    TUNE_NOTE 24, NOTE_E4, 10
    TUNE_NOTE 24, NOTE_C4, 10
    TUNE_NOTE 12, NOTE_D4, 10
    TUNE_NOTE 12, NOTE_B3, 10
    TUNE_NOTE 60, NOTE_C4, 10
    TUNE_REST 255
    TUNE_REST 255
    .byte 0

    NES_VECTORS NMI, RESET, IRQ
    NES_CHR_FILE "assets/chr/action_game.chr"
