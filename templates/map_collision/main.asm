; {{PROJECT_NAME}} - a side-scrolling experiment whose floors, walls and holes
; come from the map.
;
; The level is two screens of 16x16-pixel metatiles (assets/bg/game0.nam and
; game1.nam with their .atr files), loaded side by side into nametables $2000
; and $2400 (vertical mirroring), so the camera scrolls over all of it with
; the fine horizontal scroll alone.
;
; The collision map is the picture itself: at start-up build_ground_table
; reads the two nametables carried in this ROM and, for each of the 32
; metatile columns, stores the top of the highest solid metatile in
; ground_table (a column without one is a hole, $FF). A tile is solid when
; its number is SOLID_TILE or more; the pattern table keeps ground, bricks
; and stones there and sky, clouds and bushes below. Edit the map with any
; nametable editor and the collision follows.
;
; With the table the rules are short:
;   - a step sideways into a column whose ground lies above the hero's feet
;     is a wall;
;   - the hero stands on the highest ground under its feet, falls when that
;     ground drops away, and lands when its feet reach it;
;   - over a hole there is no ground: the hero falls off the screen and
;     loses a life.
; Every decision sounds its own debug beep on pulse 2 (a low buzz for a
; wall, a landing blip whose pitch rises with the floor, a tick for walking
; off a ledge, a falling whistle for a hole), and the readout at the top
; left shows the column under the hero and its ground_table entry.
;
; Controls: LEFT/RIGHT walk (the camera follows), A jumps (hold it to jump
; higher), B plays a sound effect, START restarts the music (and starts the
; game on the title and after GAME OVER).

    .include "nes/nes.inc"
    .include "nes/sfx.inc"          ; SFX_MISS, SFX_CLEAR

; ---------------------------------------------------------------- constants

DEFINE SOLID_TILE    $80        ; background tiles $80-$FF are solid
DEFINE NO_GROUND     $FF        ; ground_table entry of a hole
DEFINE LEVEL_COLUMNS 32         ; metatile columns of the two screens
DEFINE HERO_MAX_X    496        ; the hero's left edge stops here (512 - 16)
DEFINE START_X       24
DEFINE START_Y       160        ; standing on the ground at 176
DEFINE GOAL_COLUMN   29         ; the flag
DEFINE CAMERA_LEAD   120        ; hero's screen x while the camera follows
DEFINE CAMERA_MAX    256        ; the right screen fully in view
DEFINE MISS_Y        224        ; fallen this far into a hole: a life lost
DEFINE START_LIVES   3

; Hero's box inside its 16x16 sprite: columns 3..12 touch the map.
DEFINE BOX_LEFT      3
DEFINE BOX_RIGHT     12

; Vertical motion in 8.8 fixed point (pixels per frame).
DEFINE JUMP_SPEED    $FB80      ; -4.5: about 40 pixels high
DEFINE GRAVITY       $0040      ; +0.25 per frame
DEFINE FALL_MAX      6          ; whole pixels per frame

; Game states.
DEFINE ST_TITLE      0
DEFINE ST_PLAY       1
DEFINE ST_MISS       2          ; fell into a hole, short pause
DEFINE ST_GOAL       3          ; reached the flag, short pause
DEFINE ST_OVER       4

; Contact kinds, kept in last_contact for the debugger (and the tests).
DEFINE CONTACT_NONE  0
DEFINE CONTACT_WALL  1
DEFINE CONTACT_LAND  2
DEFINE CONTACT_EDGE  3
DEFINE CONTACT_HOLE  4

; Hero frames in pattern table 1 (tile, tile+1 above tile+16, tile+17).
DEFINE HERO_STAND    $80
DEFINE HERO_WALK1    $82
DEFINE HERO_WALK2    $84
DEFINE HERO_JUMP     $86
DEFINE HEART_TILE    $01
DEFINE BRICK_TILE    $88        ; background: the brick metatile's top left

; OAM: sprites 0-3 the hero, 4-15 the readout, 16-19 the GOAL message.
DEFINE OAM_HERO      OAM_SHADOW
DEFINE OAM_READOUT   OAM_SHADOW+16
DEFINE OAM_GOAL      OAM_SHADOW+64
DEFINE READOUT_X     16
DEFINE READOUT_Y1    14
DEFINE READOUT_Y2    24
DEFINE LIVES_X       216

; The "PUSH START" line of the title and game-over panels.
DEFINE PROMPT_COL    11
DEFINE PROMPT_ROW    13
DEFINE PROMPT_LEN    10
DEFINE TITLE_PANEL_ROW 5
DEFINE OVER_PANEL_ROW  8

; ------------------------------------------------------------ zero page

    .segment "ZEROPAGE", origin=$00
nmi_vars:     .res 2            ; NMI_ZP: nmi_ready, nmi_count
pad_vars:     .res 3            ; PAD_ZP: pad1_state, pad1_prev, pad1_new
text_vars:    .res 2            ; TEXT_ZP: text_ptr
music_vars:   .res 7            ; APU_MUSIC_ZP
state:        .res 1            ; ST_*
state_timer:  .res 1            ; frames in the state (stops at 255)
lives:        .res 1
hero_x:       .res 2            ; left edge in the level, 0..HERO_MAX_X
hero_y:       .res 1            ; top edge on the screen
hero_y_sub:   .res 1            ; fraction of hero_y
hero_vy:      .res 2            ; 8.8 signed, low byte first
on_ground:    .res 1
facing:       .res 1            ; 0 right, SPR_FLIP_H left
walk_timer:   .res 1
wall_push:    .res 1            ; 1 while pushing into a wall (one beep)
last_contact: .res 1            ; CONTACT_*
camera_x:     .res 2            ; left edge of the view, 0..CAMERA_MAX
ppu_mask:     .res 1            ; PPUMASK for the next vblank
prompt_shown: .res 1            ; the blinking line as it is on screen
prompt_want:  .res 1            ; as it should be: the NMI redraws it
prompt_text:  .res 2            ; the line's text
ptr:          .res 2
tmp:          .res 2

    .segment "RAM", origin=$0300
ground_table: .res LEVEL_COLUMNS  ; surface y per metatile column, NO_GROUND: hole

    NMI_ZP nmi_vars
    PAD_ZP pad_vars
    TEXT_ZP text_vars
    APU_MUSIC_ZP music_vars

; ------------------------------------------------------------------ code

    NES_HEADER 2, 1, 0, NES_MIRROR_VERTICAL
    NES_PRG_BEGIN

RESET:
    NES_INIT
    APU_INIT
    JSR build_ground_table
    PPU_ENABLE_NMI PPUCTRL_SPR_1000 ; rendering stays off until screen_on
    JSR enter_title
main_loop:
    JSR pad_read
    JSR apu_music_update
    LDA state_timer
    CMP #$FF
    BEQ .run_state
    INC state_timer
.run_state:
    LDA state
    CMP #ST_PLAY
    BNE .not_play
    JSR play_frame
    JMP .frame_done
.not_play:
    CMP #ST_TITLE
    BNE .not_title
    JSR title_frame
    JMP .frame_done
.not_title:
    CMP #ST_OVER
    BNE .pause
    JSR over_frame
    JMP .frame_done
.pause:
    JSR pause_frame             ; ST_MISS and ST_GOAL
.frame_done:
    NMI_WAIT_FRAME
    JMP main_loop

; ------------------------------------------------------- the ground table

; For each metatile column, scans the nametable bytes from the top down for
; the first solid metatile (its top-left tile decides) and stores its top
; pixel row; NO_GROUND when the column has none.
build_ground_table:
    LDX #0
.column:
    TXA
    AND #$0F
    ASL A                       ; tile column of the metatile
    LDY #0                      ; columns 0-15: the left screen
    CPX #16
    BCC .screen
    LDY #2                      ; columns 16-31: the right screen
.screen:
    CLC
    ADC level_screens,Y
    STA ptr
    LDA level_screens+1,Y
    ADC #0
    STA ptr+1
    LDA #0
    STA tmp                     ; surface y of the row being looked at
.row:
    LDY #0
    LDA (ptr),Y
    CMP #SOLID_TILE
    BCS .found
    LDA ptr                     ; one metatile row down: 64 tiles
    CLC
    ADC #64
    STA ptr
    BCC .next_row
    INC ptr+1
.next_row:
    LDA tmp
    CLC
    ADC #16
    STA tmp
    CMP #240
    BCC .row
    LDA #NO_GROUND
    STA tmp
.found:
    LDA tmp
    STA ground_table,X
    INX
    CPX #LEVEL_COLUMNS
    BNE .column
    RTS

; A = the metatile column under hero_x + A (A small): (hero_x + A) / 16.
column_at:
    CLC
    ADC hero_x
    STA tmp
    LDA hero_x+1
    ADC #0
    LSR A                       ; 9-bit sum >> 4
    ROR tmp
    LSR tmp
    LSR tmp
    LSR tmp
    LDA tmp
    RTS

; A = the highest ground (smallest y) under the hero's box.
ground_under:
    LDA #BOX_LEFT
    JSR column_at
    TAX
    LDA ground_table,X
    STA tmp+1
    LDA #BOX_RIGHT
    JSR column_at
    TAX
    LDA ground_table,X
    CMP tmp+1
    BCC .done
    LDA tmp+1
.done:
    RTS

; ------------------------------------------------------------- title

enter_title:
    JSR screen_off
    PALETTE_UPLOAD title_palettes
    JSR load_level
    LDA #<title_panel           ; the panel over the sky of the left screen
    STA ptr
    LDA #>title_panel
    STA ptr+1
    LDX #title_panel_rows
    LDA #TITLE_PANEL_ROW
    JSR draw_panel
    PPU_SET_ADDR ATTRIBUTES_0+8     ; the name in orange, PUSH START in lime
    PPU_UPLOAD_N title_name_attributes, 8
    PPU_SET_ADDR ATTRIBUTES_0+24
    PPU_UPLOAD_N title_prompt_attributes, 8
    LDA #ST_TITLE
    JSR set_state
    JSR reset_hero
    JSR draw_hero
    JSR hide_readout
    APU_MUSIC_START hero_theme
    LDA #<push_start
    STA prompt_text
    LDA #>push_start
    STA prompt_text+1
    JMP screen_on

title_frame:
    JSR blink_prompt
    PAD_PRESSED PAD_START
    BEQ .wait
    JMP enter_play
.wait:
    RTS

; ------------------------------------------------------------- play

enter_play:
    JSR screen_off
    PALETTE_UPLOAD play_palettes
    JSR load_level
    LDA #START_LIVES
    STA lives
    JSR reset_hero
    LDA #ST_PLAY
    JSR set_state
    APU_MUSIC_START hero_theme
    JSR draw_hero
    JSR draw_readout
    JMP screen_on

play_frame:
    PAD_PRESSED PAD_START
    BEQ .no_start
    APU_MUSIC_START hero_theme
.no_start:
    PAD_PRESSED PAD_B
    BEQ .no_b
    JSR sfx_b
.no_b:
    JSR walk
    JSR fall_or_jump
    JSR follow_camera
    JSR draw_hero
    JSR draw_readout
    LDA hero_y                  ; deep in a hole: a life lost
    CMP #MISS_Y
    BCC .no_miss
    LDA #ST_MISS
    JMP set_state
.no_miss:
    LDA #BOX_LEFT
    JSR column_at
    CMP #GOAL_COLUMN
    BCC .no_goal
    JSR sfx_goal
    JSR show_goal
    LDA #ST_GOAL
    JMP set_state
.no_goal:
    RTS

; ST_MISS and ST_GOAL: the hero stays where it is for a moment, then starts
; again at the left (ST_MISS costs a life, the last one ends the game).
pause_frame:
    JSR draw_readout
    LDA state_timer
    CMP #90
    BCC .wait
    LDA state
    CMP #ST_MISS
    BNE .restart
    DEC lives
    BNE .restart
    JMP enter_over
.restart:
    JSR hide_goal
    JSR reset_hero
    JSR follow_camera
    JSR draw_hero
    LDA #ST_PLAY
    JMP set_state
.wait:
    RTS

reset_hero:
    LDA #<START_X
    STA hero_x
    LDA #>START_X
    STA hero_x+1
    LDA #START_Y
    STA hero_y
    LDA #0
    STA hero_y_sub
    STA hero_vy
    STA hero_vy+1
    STA facing
    STA walk_timer
    STA wall_push
    STA last_contact
    STA camera_x
    STA camera_x+1
    LDA #1
    STA on_ground
    RTS

; LEFT/RIGHT: 1.5 pixels per frame (two steps on odd frames), each step
; checked against the ground table.
walk:
    PAD_HELD PAD_LEFT | PAD_RIGHT
    BNE .held
    STA wall_push               ; let go: the next wall beeps again
    STA walk_timer
    RTS
.held:
    INC walk_timer
    JSR step
    LDA nmi_count
    AND #1
    BEQ .done
    JSR step
.done:
    RTS

; One pixel in the held direction, unless the ground there is above the feet.
step:
    PAD_HELD PAD_RIGHT
    BEQ .left
    LDA #0
    STA facing
    LDA hero_x+1                ; at the right end of the level?
    CMP #>HERO_MAX_X
    BCC .right_free
    LDA hero_x
    CMP #<HERO_MAX_X
    BCS .stop
.right_free:
    LDA #BOX_RIGHT+1
    JSR column_at
    JSR wall_ahead
    BCS .stop
    INC hero_x
    BNE .moved
    INC hero_x+1
    JMP .moved
.left:
    LDA #SPR_FLIP_H
    STA facing
    LDA hero_x
    ORA hero_x+1
    BEQ .stop
    LDA #BOX_LEFT-1
    JSR column_at
    JSR wall_ahead
    BCS .stop
    LDA hero_x
    BNE .no_borrow
    DEC hero_x+1
.no_borrow:
    DEC hero_x
.moved:
    LDA #0
    STA wall_push
.stop:
    RTS

; Carry set when column A has ground above the hero's feet; the first time
; in a push the wall beeps.
wall_ahead:
    TAX
    LDA hero_y
    CLC
    ADC #16                     ; feet
    CMP ground_table,X          ; feet > ground: the ground is a wall
    BEQ .free
    BCC .free
    LDA wall_push
    BNE .blocked
    LDA #1
    STA wall_push
    LDA #CONTACT_WALL
    STA last_contact
    JSR beep_wall
.blocked:
    SEC
    RTS
.free:
    CLC
    RTS

; Standing: A jumps, ground dropping away starts a fall. In the air: gravity,
; a short hop when A is let go while rising, and landing on the ground.
fall_or_jump:
    LDA on_ground
    BEQ .in_air
    PAD_PRESSED PAD_A
    BEQ .standing
    LDA #<JUMP_SPEED
    STA hero_vy
    LDA #>JUMP_SPEED
    STA hero_vy+1
    LDA #0
    STA on_ground
    BEQ .in_air                 ; always
.standing:
    JSR ground_under
    STA tmp
    LDA hero_y
    CLC
    ADC #16
    CMP tmp
    BCS .done                   ; ground at the feet (or above): stays
    LDA #0                      ; the ground dropped away
    STA on_ground
    STA hero_vy
    STA hero_vy+1
    JSR contact_fall
.done:
    RTS
.in_air:
    LDA hero_vy+1               ; rising without A: fall sooner
    BPL .gravity
    PAD_HELD PAD_A
    BNE .gravity
    JSR add_gravity
.gravity:
    JSR add_gravity
    LDA hero_y_sub              ; y += vy
    CLC
    ADC hero_vy
    STA hero_y_sub
    LDA hero_y
    ADC hero_vy+1
    STA hero_y
    LDA hero_vy+1
    BMI .rising
    JSR ground_under
    STA tmp
    CMP #NO_GROUND
    BNE .has_ground
    LDA last_contact            ; over a hole: whistle once
    CMP #CONTACT_HOLE
    BEQ .rising
    JMP contact_fall
.has_ground:
    LDA hero_y
    CLC
    ADC #16
    CMP tmp
    BCC .rising                 ; feet still above the ground
    LDA tmp                     ; land on it
    SEC
    SBC #16
    STA hero_y
    LDA #0
    STA hero_y_sub
    STA hero_vy
    STA hero_vy+1
    LDA #1
    STA on_ground
    LDA #CONTACT_LAND
    STA last_contact
    LDA tmp
    JMP beep_land
.rising:
    RTS

add_gravity:
    LDA hero_vy
    CLC
    ADC #<GRAVITY
    STA hero_vy
    LDA hero_vy+1
    ADC #>GRAVITY
    BMI .store
    CMP #FALL_MAX
    BCC .store
    LDA #0
    STA hero_vy
    LDA #FALL_MAX
.store:
    STA hero_vy+1
    RTS

; The hero starts to fall: over a hole or off a ledge, each with its beep.
contact_fall:
    JSR ground_under
    CMP #NO_GROUND
    BNE .ledge
    LDA #CONTACT_HOLE
    STA last_contact
    JMP beep_hole
.ledge:
    LDA #CONTACT_EDGE
    STA last_contact
    JMP beep_edge

; camera_x = hero_x - CAMERA_LEAD, kept within 0..CAMERA_MAX.
follow_camera:
    LDA hero_x
    SEC
    SBC #CAMERA_LEAD
    STA camera_x
    LDA hero_x+1
    SBC #0
    STA camera_x+1
    BPL .not_left
    LDA #0
    STA camera_x
    STA camera_x+1
    RTS
.not_left:
    BEQ .done                   ; below 256
    LDA #<CAMERA_MAX
    STA camera_x
    LDA #>CAMERA_MAX
    STA camera_x+1
.done:
    RTS

; The hero's four sprites at hero_x - camera_x, facing and walking.
draw_hero:
    LDA #HERO_JUMP
    LDX on_ground
    BEQ .have_frame
    LDA walk_timer
    BEQ .stand
    AND #$08                    ; a step every 8 frames
    BEQ .walk2
    LDA #HERO_WALK1
    BNE .have_frame
.walk2:
    LDA #HERO_WALK2
    BNE .have_frame
.stand:
    LDA #HERO_STAND
.have_frame:
    LDX facing                  ; facing left: the halves swap places
    BEQ .right
    STA OAM_HERO+5
    CLC
    ADC #1
    STA OAM_HERO+1
    ADC #16
    STA OAM_HERO+9
    SEC
    SBC #1
    STA OAM_HERO+13
    JMP .place
.right:
    STA OAM_HERO+1
    CLC
    ADC #1
    STA OAM_HERO+5
    ADC #16
    STA OAM_HERO+13
    SEC
    SBC #1
    STA OAM_HERO+9
.place:
    LDA facing
    ORA #SPR_PALETTE_0
    STA OAM_HERO+2
    STA OAM_HERO+6
    STA OAM_HERO+10
    STA OAM_HERO+14
    LDX hero_y
    DEX                         ; sprites show one line below their Y
    CPX #MISS_Y
    BCC .on_screen
    LDX #OAM_HIDDEN
.on_screen:
    STX OAM_HERO
    STX OAM_HERO+4
    TXA
    CMP #OAM_HIDDEN
    BEQ .lower
    CLC
    ADC #8
.lower:
    STA OAM_HERO+8
    STA OAM_HERO+12
    LDA hero_x
    SEC
    SBC camera_x
    STA OAM_HERO+3
    STA OAM_HERO+11
    CLC
    ADC #8
    STA OAM_HERO+7
    STA OAM_HERO+15
    RTS

; The readout: "COL nn" (the column under the hero's middle, decimal),
; "GND hh" (its ground_table entry in hex, "--" for a hole) and the lives.
draw_readout:
    LDX #0
.label:
    LDA readout_sprites,X
    STA OAM_READOUT,X
    INX
    CPX #readout_sprites_end-readout_sprites
    BNE .label
    LDA #8
    JSR column_at
    TAX
    LDA ground_table,X
    STA tmp+1
    TXA
    LDX #$2F                    ; tens: '0' - 1, counting up
.tens:
    INX
    SEC
    SBC #10
    BCS .tens
    ADC #10+'0'
    STX OAM_READOUT+3*4+1
    STA OAM_READOUT+4*4+1
    LDA tmp+1
    CMP #NO_GROUND
    BNE .hex
    LDA #'-'
    STA OAM_READOUT+8*4+1
    STA OAM_READOUT+9*4+1
    JMP .lives
.hex:
    LSR A
    LSR A
    LSR A
    LSR A
    JSR hex_digit
    STA OAM_READOUT+8*4+1
    LDA tmp+1
    AND #$0F
    JSR hex_digit
    STA OAM_READOUT+9*4+1
.lives:
    LDA lives
    CLC
    ADC #'0'
    STA OAM_READOUT+11*4+1
    RTS

hex_digit:
    CMP #10
    BCC .decimal
    ADC #'A'-'0'-10-1           ; carry is set
.decimal:
    ADC #'0'
    RTS

; ------------------------------------------------------------- game over

enter_over:
    JSR screen_off
    PALETTE_UPLOAD over_palettes
    PPU_CLEAR_NAMETABLE NAMETABLE_0, ' '
    LDA #<over_panel
    STA ptr
    LDA #>over_panel
    STA ptr+1
    LDX #over_panel_rows
    LDA #OVER_PANEL_ROW
    JSR draw_panel
    PPU_SET_ADDR NAMETABLE_0+26*32  ; a floor of bricks under the panel
    LDY #4
.bricks:
    TYA
    AND #1                      ; rows alternate the top and bottom halves
    ASL A
    ORA #BRICK_TILE
    LDX #16
.brick:
    STA PPUDATA
    EOR #1
    STA PPUDATA
    EOR #1
    DEX
    BNE .brick
    DEY
    BNE .bricks
    LDA #ST_OVER
    JSR set_state
    OAM_HIDE_ALL
    LDA #0
    STA camera_x
    STA camera_x+1
    APU_MUSIC_START gameover_tune
    SFX_MISS
    LDA #<push_start
    STA prompt_text
    LDA #>push_start
    STA prompt_text+1
    JMP screen_on

over_frame:
    LDA state_timer             ; let the melody start before START counts
    CMP #60
    BCC .wait
    JSR blink_prompt
    PAD_PRESSED PAD_START
    BEQ .wait
    JMP enter_title
.wait:
    RTS

; ------------------------------------------------------------- helpers

; Draws X rows of a panel, 22 tiles each from (ptr), at column 5 of the
; left screen from row A down (rendering off).
draw_panel:
    STA tmp
    STX tmp+1
.row:
    LDA PPUSTATUS
    LDA tmp                     ; VRAM address $2000 + row * 32 + 5
    LSR A
    LSR A
    LSR A
    ORA #>NAMETABLE_0
    STA PPUADDR
    LDA tmp
    ASL A
    ASL A
    ASL A
    ASL A
    ASL A
    ORA #5
    STA PPUADDR
    LDY #0
.cell:
    LDA (ptr),Y
    STA PPUDATA
    INY
    CPY #22
    BNE .cell
    LDA ptr
    CLC
    ADC #22
    STA ptr
    BCC .next
    INC ptr+1
.next:
    INC tmp
    DEC tmp+1
    BNE .row
    RTS

; "GOAL" in sprites over the middle of the screen while ST_GOAL lasts.
show_goal:
    LDX #goal_sprites_end-goal_sprites-1
.copy:
    LDA goal_sprites,X
    STA OAM_GOAL,X
    DEX
    BPL .copy
    RTS

hide_goal:
    LDA #OAM_HIDDEN
    LDX #goal_sprites_end-goal_sprites-4
.next:
    STA OAM_GOAL,X
    DEX
    DEX
    DEX
    DEX
    BPL .next
    RTS

; Hides the readout's sprites (title).
hide_readout:
    LDA #OAM_HIDDEN
    LDX #readout_sprites_end-readout_sprites-4
.next:
    STA OAM_READOUT,X
    DEX
    DEX
    DEX
    DEX
    BPL .next
    RTS

; state = A, state_timer = 0.
set_state:
    STA state
    LDA #0
    STA state_timer
    RTS

; The "PUSH START" line blinks: shown for 32 frames, hidden for 16. The NMI
; writes it when prompt_want differs from prompt_shown.
blink_prompt:
    LDA nmi_count
    AND #$30
    CMP #$30
    LDA #1
    BCC .set
    LDA #0
.set:
    STA prompt_want
    RTS

; Waits for vblank and turns rendering off for VRAM work.
screen_off:
    NMI_WAIT_FRAME
    LDA #0
    STA PPUMASK
    STA ppu_mask
    RTS

; Rendering comes back on at the next vblank, with the scroll set.
screen_on:
    LDA #0                      ; the panels are drawn without the line
    STA prompt_shown
    STA prompt_want
    LDA #PPUMASK_BG_SPR
    STA ppu_mask
    RTS

; Both screens of the level with their attributes (rendering off).
load_level:
    PPU_SET_ADDR NAMETABLE_0
    PPU_UPLOAD_256 level_left
    PPU_UPLOAD_256 level_left+$100
    PPU_UPLOAD_256 level_left+$200
    PPU_UPLOAD_N level_left+$300, 192
    PPU_UPLOAD_N level_left_attributes, 64
    PPU_SET_ADDR NAMETABLE_1
    PPU_UPLOAD_256 level_right
    PPU_UPLOAD_256 level_right+$100
    PPU_UPLOAD_256 level_right+$200
    PPU_UPLOAD_N level_right+$300, 192
    PPU_UPLOAD_N level_right_attributes, 64
    RTS

; ------------------------------------------------------------- sound

; Pulse 2 beeps: ctrl (duty, length counter, volume), sweep, timer low,
; timer high with the length index.
MACRO PULSE2 ctrl, sweep, timer, length
    LDA #ctrl
    STA SQ2_VOL
    LDA #sweep
    STA SQ2_SWEEP
    LDA #<(timer)
    STA SQ2_LO
    LDA #(((timer) >> 8) & $07) | ((length) << 3)
    STA SQ2_HI
ENDM

; Wall: a low 12.5% buzz.
beep_wall:
    PULSE2 $1A, $08, $3F8, 9
    RTS

; Edge: a short high tick as the ground drops away under the feet.
beep_edge:
    PULSE2 $98, $08, $0A9, 9
    RTS

; Hole: a falling whistle.
beep_hole:
    PULSE2 $9C, $B5, $0FD, 6
    RTS

; Land on the ground at y = A: timer $60 + 2y, so the higher the floor, the
; higher the blip (a step of one metatile is about a semitone and a half).
beep_land:
    LDX #0
    ASL A                       ; 2y: bit 8 into X
    BCC .low
    INX
.low:
    CLC
    ADC #$60
    STA SQ2_LO
    BCC .high
    INX
.high:
    LDA #$59                    ; 25% duty, length counter on, volume 9
    STA SQ2_VOL
    LDA #$08
    STA SQ2_SWEEP
    TXA
    ORA #(9 << 3)               ; length index 9: 8 half-frames
    STA SQ2_HI
    RTS

; B: a noise burst with a quick drop.
sfx_b:
    LDA #$1D
    STA NOISE_VOL
    LDA #$03
    STA NOISE_LO
    LDA #(10 << 3)
    STA NOISE_HI
    RTS

; The flag: a rising tone.
sfx_goal:
    SFX_CLEAR
    RTS

; ------------------------------------------------------------- NMI

NMI:
    NMI_BEGIN
    LDA nmi_ready
    BNE .frame
    JMP .skip
.frame:
    OAM_DMA $02
    LDA ppu_mask                ; rendering off: no VRAM work here
    BEQ .mask
    LDA prompt_want
    CMP prompt_shown
    BEQ .scroll
    STA prompt_shown
    LDA PPUSTATUS
    LDA #>(NAMETABLE_0 + PROMPT_ROW*32 + PROMPT_COL)
    STA PPUADDR
    LDA #<(NAMETABLE_0 + PROMPT_ROW*32 + PROMPT_COL)
    STA PPUADDR
    LDY #0
.prompt:
    LDA #' '
    LDX prompt_shown
    BEQ .put
    LDA (prompt_text),Y
.put:
    STA PPUDATA
    INY
    CPY #PROMPT_LEN
    BNE .prompt
.scroll:
    LDA PPUSTATUS
    LDA camera_x
    STA PPUSCROLL
    LDA #0
    STA PPUSCROLL
    LDA camera_x+1
    AND #1
    ORA #PPUCTRL_NMI | PPUCTRL_SPR_1000
    STA PPUCTRL
    LDA ppu_mask
.mask:
    STA PPUMASK
.skip:
    NMI_END

IRQ:
    RTI

    PAD_ROUTINES
    APU_MUSIC_ROUTINES

; ------------------------------------------------------------- data

; The music, made by the build from assets/mml/hero_theme.mml.
    .include "assets/mml/hero_theme.inc"

; GAME OVER melody in the player's row format (frames, timer low, timer
; high | $08, volume): a falling line that ends on a long rest.
gameover_tune:
    .byte 16, $1C, $09, 10      ; G4
    .byte 16, $3F, $09, 10      ; F4
    .byte 16, $52, $09, 10      ; E4
    .byte 16, $7C, $09, 10      ; D4
    .byte 32, $AB, $09, 10      ; C4
    .byte 48, $57, $0B, 8       ; C3
    .byte 240, $00, $00, 0      ; rest
    .byte 0

; Readout sprites: Y, tile, attributes, X. The digits are filled in.
readout_sprites:
    .byte READOUT_Y1, 'C', SPR_PALETTE_1, READOUT_X
    .byte READOUT_Y1, 'O', SPR_PALETTE_1, READOUT_X+8
    .byte READOUT_Y1, 'L', SPR_PALETTE_1, READOUT_X+16
    .byte READOUT_Y1, '0', SPR_PALETTE_2, READOUT_X+32
    .byte READOUT_Y1, '0', SPR_PALETTE_2, READOUT_X+40
    .byte READOUT_Y2, 'G', SPR_PALETTE_1, READOUT_X
    .byte READOUT_Y2, 'N', SPR_PALETTE_1, READOUT_X+8
    .byte READOUT_Y2, 'D', SPR_PALETTE_1, READOUT_X+16
    .byte READOUT_Y2, '0', SPR_PALETTE_2, READOUT_X+32
    .byte READOUT_Y2, '0', SPR_PALETTE_2, READOUT_X+40
    .byte READOUT_Y1, HEART_TILE, SPR_PALETTE_3, LIVES_X
    .byte READOUT_Y1, '0', SPR_PALETTE_1, LIVES_X+10
readout_sprites_end:

goal_sprites:
    .byte 80, 'G', SPR_PALETTE_2, 112
    .byte 80, 'O', SPR_PALETTE_2, 120
    .byte 80, 'A', SPR_PALETTE_2, 128
    .byte 80, 'L', SPR_PALETTE_2, 136
goal_sprites_end:

push_start: .byte "PUSH START"

; The title panel: 22 tiles a row, drawn from row TITLE_PANEL_ROW of the left
; screen over the sky.
title_panel:
    .byte $10, $11, $11, $11, $11, $11, $11, $11, $11, $11, $11, $11, $11, $11, $11, $11, $11, $11, $11, $11, $11, $12
    .byte $13, "                    ", $14
    .byte $13, "   MAP  COLLISION   ", $14
    .byte $13, "                    ", $14
    .byte $13, " FLOORS WALLS HOLES ", $14
    .byte $13, "                    ", $14
    .byte $13, "    FROM ONE MAP    ", $14
    .byte $13, "                    ", $14
    .byte $13, "                    ", $14   ; PUSH START
    .byte $13, "                    ", $14
    .byte $13, "  A JUMP   B SOUND  ", $14
    .byte $15, $16, $16, $16, $16, $16, $16, $16, $16, $16, $16, $16, $16, $16, $16, $16, $16, $16, $16, $16, $16, $17
title_panel_end:
; Attribute rows under the panel's interior (blocks 3..12): row 3 of blocks
; (the name) in palette 2, row 6 (PUSH START) in palette 1.
title_name_attributes:
    .byte $00, $80, $A0, $A0, $A0, $A0, $20, $00
title_prompt_attributes:
    .byte $00, $04, $05, $05, $05, $05, $01, $00
title_panel_rows = (title_panel_end - title_panel) / 22

; The GAME OVER panel, drawn from row OVER_PANEL_ROW on a blank screen.
over_panel:
    .byte $10, $11, $11, $11, $11, $11, $11, $11, $11, $11, $11, $11, $11, $11, $11, $11, $11, $11, $11, $11, $11, $12
    .byte $13, "                    ", $14
    .byte $13, "     GAME  OVER     ", $14
    .byte $13, "                    ", $14
    .byte $13, "                    ", $14
    .byte $13, "                    ", $14
    .byte $15, $16, $16, $16, $16, $16, $16, $16, $16, $16, $16, $16, $16, $16, $16, $16, $16, $16, $16, $16, $16, $17
over_panel_end:
over_panel_rows = (over_panel_end - over_panel) / 22

; Day for play, night for the title, dark for GAME OVER. Background palettes:
; sky and clouds, grass and earth, bricks and the flag, stones.
play_palettes:
    PALETTE_ROW COLOR_SKY, COLOR_WHITE, $11, COLOR_BLACK
    PALETTE_ROW COLOR_SKY, COLOR_LIME, COLOR_BROWN, $07
    PALETTE_ROW COLOR_SKY, COLOR_ORANGE, COLOR_RED, COLOR_BLACK
    PALETTE_ROW COLOR_SKY, COLOR_WHITE, COLOR_GRAY, COLOR_DARK_GRAY
    PALETTE_ROW COLOR_SKY, COLOR_YELLOW, $36, $07          ; the hero
    PALETTE_ROW COLOR_SKY, COLOR_WHITE, COLOR_BLACK, COLOR_WHITE  ; labels
    PALETTE_ROW COLOR_SKY, COLOR_YELLOW, COLOR_BLACK, COLOR_YELLOW ; values
    PALETTE_ROW COLOR_SKY, COLOR_RED, $36, COLOR_BLACK     ; the heart
title_palettes:
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_WHITE, $11, COLOR_BLACK
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_LIME, COLOR_BROWN, $07
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_ORANGE, COLOR_RED, COLOR_BLACK
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_WHITE, COLOR_GRAY, COLOR_DARK_GRAY
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_YELLOW, $36, $07
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_WHITE, COLOR_BLACK, COLOR_WHITE
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_YELLOW, COLOR_BLACK, COLOR_YELLOW
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_RED, $36, COLOR_BLACK
over_palettes:
    PALETTE_ROW COLOR_BLACK, COLOR_WHITE, COLOR_RED, COLOR_DARK_RED
    PALETTE_ROW COLOR_BLACK, COLOR_WHITE, COLOR_RED, COLOR_DARK_RED
    PALETTE_ROW COLOR_BLACK, COLOR_WHITE, COLOR_RED, COLOR_DARK_RED
    PALETTE_ROW COLOR_BLACK, COLOR_WHITE, COLOR_RED, COLOR_DARK_RED
    PALETTE_ROW COLOR_BLACK, COLOR_YELLOW, $36, $07
    PALETTE_ROW COLOR_BLACK, COLOR_WHITE, COLOR_BLACK, COLOR_WHITE
    PALETTE_ROW COLOR_BLACK, COLOR_YELLOW, COLOR_BLACK, COLOR_YELLOW
    PALETTE_ROW COLOR_BLACK, COLOR_RED, $36, COLOR_BLACK

; The level: the picture, and through build_ground_table the collision map.
level_screens:
    .word level_left, level_right
level_left:
    .incbin "assets/bg/game0.nam"
level_right:
    .incbin "assets/bg/game1.nam"
level_left_attributes:
    .incbin "assets/bg/game0.atr"
level_right_attributes:
    .incbin "assets/bg/game1.atr"

    NES_VECTORS NMI, RESET, IRQ
    NES_CHR_FILE "assets/chr/action_game.chr"
