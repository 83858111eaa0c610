; {{PROJECT_NAME}} - SUNNY HILLS, a side-scrolling game skeleton with a small
; MML tune.
;
; The hero walks across a level two screens wide, picks up the coins that
; float over the hills and runs for the goal pole before the time is up.
;   D-pad LEFT/RIGHT  walk (the camera follows, so the level scrolls)
;   A                 jump
;   B                 a whistle (a sound effect on pulse 2)
;   START             start the game on the title screen; during play it
;                     restarts the music from its first note
; Screens: title (PUSH START) -> play -> COURSE CLEAR! at the pole or TIME
; UP! when the clock reaches 0, each with its own sky and melody -> START
; -> title.
;
; Music: assets/mml/hero_theme.mml, which every build compiles into
; assets/mml/hero_theme.inc (the table hero_theme), played on pulse 1 by the
; SDK's player, called from the NMI so it keeps time whatever the game does.
; The effects use pulse 2 and the noise channel.
;
; How the scrolling works
; -----------------------
; * The level is two screens: assets/bg/map0.nam (+ .atr) lies in nametable
;   $2000 and map1 in $2400. The cartridge header asks for vertical
;   mirroring, so the two nametables stand side by side and the PPU sees one
;   picture 512 pixels wide. Both are loaded once, with rendering off; no
;   tile is written while the level scrolls.
; * Every position in the game is a 16-bit "world" x (0..511). The camera
;   is the world x of the screen's left edge: it follows the hero, kept
;   between 0 and 256 (one screen less than the level). Its low byte is the
;   fine horizontal scroll (PPUSCROLL) and its high byte chooses the
;   nametable (PPUCTRL bit 0).
; * A sprite is drawn at world x - camera, and hidden when that is not on
;   the screen.
; * The status line (coins and time, rows 0-3 of nametable $2000) must not
;   scroll. This game uses a sprite-0 split: the frame starts with scroll 0;
;   sprite 0 sits, invisible behind the background, on the status line's
;   bottom edge; when the PPU draws the first opaque pixel of sprite 0 over
;   an opaque background pixel it sets the sprite-0 hit flag (PPUSTATUS bit
;   6). The NMI handler waits for that flag and then writes the camera's
;   scroll, so everything below the status line is drawn scrolled. It is set
;   again every frame.
; * A level wider than two screens would write each new column of tiles
;   into the nametable that has just scrolled out of view, during vertical
;   blank; with exactly two screens nothing has to be streamed.

    .include "nes/nes.inc"

; ---------------------------------------------------------------- constants
DEFINE MODE_TITLE  0
DEFINE MODE_PLAY   1
DEFINE MODE_END    2

DEFINE LEVEL_END    496         ; largest hero x: 512 minus the hero's width
DEFINE CAMERA_MAX   256         ; largest camera x: 512 minus one screen
DEFINE CAMERA_LEAD  112         ; where the hero stands on screen when followed
DEFINE GOAL_X       460         ; touching the pole (world x 475) clears
DEFINE START_X      40
DEFINE GROUND_Y     175         ; OAM Y of the hero on the ground: its feet on
                                ; the grass of row 24 (y 192)
DEFINE COIN_COUNT   8
DEFINE TIME_LIMIT   60          ; seconds
DEFINE JINGLE_FRAMES 120        ; the end melody plays this long, then START works

; PPUCTRL: NMI on, sprites from pattern table 1, background from table 0;
; bit 0 selects nametable $2000 (0) or $2400 (1) for the scroll.
DEFINE CTRL_BASE   PPUCTRL_NMI | PPUCTRL_SPR_1000

; OAM: sprite 0 is the split marker, 4-7 the hero, 8-15 the coins.
DEFINE OAM_MARKER  OAM_SHADOW
DEFINE OAM_HERO    OAM_SHADOW + 4*4
DEFINE OAM_COINS   OAM_SHADOW + 8*4
DEFINE MARKER_TILE $0F
DEFINE MARKER_Y    23           ; row 3 (y 24-31); its opaque row meets y 27
DEFINE MARKER_X    16
DEFINE COIN_TILE   $08          ; $08-$0A: the coin turning

; Hero tiles, top-left of each 16x16 picture (see OAM layout below).
DEFINE HERO_STAND  $00
DEFINE HERO_WALK1  $02
DEFINE HERO_WALK2  $04
DEFINE HERO_JUMP   $06

; Status line cells in nametable $2000 (row 1).
DEFINE STATUS_COINS $2020 + 8
DEFINE STATUS_TIME  $2020 + 28

; Where "PUSH START" blinks on the title and the end screen.
DEFINE TITLE_BLINK  $2000 + 16*32 + 11
DEFINE END_BLINK    $2400 + 16*32 + 9

; The counts on the end screen (nametable $2400, see result_texts).
DEFINE END_COINS    $2400 + 10*32 + 13
DEFINE END_TIME     $2400 + 12*32 + 17

; Pulse timer values above octave 4 for the jingles and effects.
DEFINE NOTE_E5 $0A9
DEFINE NOTE_G5 $08E
DEFINE NOTE_C6 $06A

; Sky colours of the end screen.
DEFINE COLOR_EVENING $13
DEFINE COLOR_NIGHT   $01

    NES_HEADER 2, 1, 0, NES_MIRROR_VERTICAL

; ---------------------------------------------------------------- RAM
; Every variable is reserved here by name, the SDK's among them: these are
; the names that its routines and macros use (NMI_ZP, PAD_ZP, APU_MUSIC_ZP
; and TEXT_ZP would place the same names at fixed addresses instead).
    .segment "ZEROPAGE", origin=$0000
nmi_ready:      .res 1          ; 1 while the main loop waits for the NMI
nmi_count:      .res 1          ; frames, counted by the NMI
pad1_state:     .res 1          ; buttons held
pad1_prev:      .res 1          ; buttons held at the previous read
pad1_new:       .res 1          ; buttons pressed since the previous read
apu_music_ptr:  .res 2          ; the music player: the next row,
apu_music_loop: .res 2          ; the table's start,
apu_music_timer: .res 1         ; frames left of the current row,
apu_music_on:   .res 1          ; playing or not,
apu_music_tone: .res 1          ; and the pitch of the last note
text_ptr:       .res 2          ; the text being printed

game_mode:      .res 1          ; MODE_TITLE, MODE_PLAY or MODE_END
hero_x:         .res 2          ; world x of the hero's left edge
hero_y:         .res 1          ; OAM Y of the hero's top half
hero_flip:      .res 1          ; 0 facing right, SPR_FLIP_H facing left
hero_walk:      .res 1          ; counts frames of walking, for the steps
jump_step:      .res 1          ; 0 on the ground, else frame of the jump
camera_x:       .res 2          ; world x of the screen's left edge
scroll_x:       .res 1          ; camera_x as the NMI uses it: latched when
scroll_nt:      .res 1          ; the main loop has finished a frame
coins_taken:    .res 1          ; one bit per coin
coin_total:     .res 1          ; coins picked up
time_left:      .res 1          ; seconds
time_frames:    .res 1          ; frames until the next second
status_text:    .res 3          ; coins digit, time tens, time units (ASCII)
end_timer:      .res 1          ; frames since the end screen came up
level_clear:    .res 1          ; 1 when the goal was reached
blink_addr:     .res 2          ; where PUSH START blinks; high byte 0: nowhere
mask_value:     .res 1          ; PPUMASK, written by the NMI
temp:           .res 2

; ---------------------------------------------------------------- program
    NES_PRG_BEGIN

RESET:
    NES_INIT
    APU_INIT
    LDA #CTRL_BASE              ; the NMI runs from now on; rendering stays
    STA PPUCTRL                 ; off until the first screen is loaded
    JSR show_title

; The main loop runs once per frame: read the pad, run the current screen's
; logic (which fills the OAM shadow and the status text), then wait for the
; NMI, which shows the result. A screen's logic moves to the next screen by
; jumping to its set-up routine (show_title, start_game, show_end), which
; loads it with rendering off and returns here.
main_loop:
    JSR pad_read
    LDA game_mode
    CMP #MODE_PLAY
    BEQ .play
    CMP #MODE_END
    BEQ .end_screen
    JSR title_frame
    JMP .wait
.play:
    JSR play_frame
    JMP .wait
.end_screen:
    JSR end_frame
.wait:
    NMI_WAIT_FRAME
    JMP main_loop

; ---------------------------------------------------------------- title
show_title:
    JSR screen_off
    JSR load_level
    LDA #<title_texts
    STA text_ptr
    LDA #>title_texts
    STA text_ptr+1
    JSR print_texts
    JSR reset_level_state       ; the hero and the coins, shown on the title
    LDA #MODE_TITLE
    STA game_mode
    MEM_SET16 blink_addr, TITLE_BLINK
    APU_MUSIC_START hero_theme
    JSR draw_sprites
    JMP screen_on

title_frame:
    PAD_PRESSED PAD_START
    BEQ .stay
    JMP start_game
.stay:
    JMP draw_sprites            ; the coins keep turning

; ---------------------------------------------------------------- play
start_game:
    JSR screen_off
    JSR load_level              ; a clean level: the title text is gone
    JSR reset_level_state
    LDA #MODE_PLAY
    STA game_mode
    LDA #0
    STA blink_addr+1
    APU_MUSIC_START hero_theme
    JSR draw_sprites
    JMP screen_on

; The hero at the start, every coin back, the clock full.
reset_level_state:
    MEM_SET16 hero_x, START_X
    LDA #GROUND_Y
    STA hero_y
    LDA #0
    STA hero_flip
    STA hero_walk
    STA jump_step
    STA coins_taken
    STA coin_total
    STA level_clear
    STA camera_x
    STA camera_x+1
    LDA #TIME_LIMIT
    STA time_left
    LDA #60
    STA time_frames
    JMP make_status_text

play_frame:
    PAD_PRESSED PAD_START       ; START: the music from its first note
    BEQ .no_start
    APU_MUSIC_START hero_theme
.no_start:
    PAD_PRESSED PAD_B           ; B: a whistle on pulse 2
    BEQ .no_b
    APU_BEEP NOTE_E5, 8
.no_b:
    JSR walk
    JSR jump
    JSR follow_camera
    JSR pick_up_coins
    JSR count_down
    JSR make_status_text
    JSR draw_sprites
    ; The goal pole, or the end of the time, ends the level.
    LDA hero_x+1
    CMP #>GOAL_X
    BCC .no_goal
    BNE .goal
    LDA hero_x
    CMP #<GOAL_X
    BCC .no_goal
.goal:
    LDA #1
    STA level_clear
    JMP show_end
.no_goal:
    LDA time_left
    BNE .done
    JMP show_end
.done:
    RTS

; LEFT and RIGHT move the hero one and a half pixels a frame (a second
; pixel every other frame) inside the level.
walk:
    PAD_HELD PAD_RIGHT
    BEQ .left
    LDA #0
    STA hero_flip
    JSR step_right
    LDA nmi_count
    AND #1
    BEQ .stepped
    JSR step_right
    JMP .stepped
.left:
    PAD_HELD PAD_LEFT
    BEQ .standing
    LDA #SPR_FLIP_H
    STA hero_flip
    JSR step_left
    LDA nmi_count
    AND #1
    BEQ .stepped
    JSR step_left
.stepped:
    INC hero_walk
    RTS
.standing:
    LDA #0
    STA hero_walk
    RTS

step_right:
    LDA hero_x+1                ; stop at LEVEL_END
    CMP #>LEVEL_END
    BCC .go
    LDA hero_x
    CMP #<LEVEL_END
    BCS .done
.go:
    INC hero_x
    BNE .done
    INC hero_x+1
.done:
    RTS

step_left:
    LDA hero_x                  ; stop at 0
    ORA hero_x+1
    BEQ .done
    LDA hero_x
    BNE .low
    DEC hero_x+1
.low:
    DEC hero_x
.done:
    RTS

; A on the ground starts a jump; each frame of it takes the hero's height
; from jump_heights until the table ends on the ground again.
jump:
    LDA jump_step
    BNE .in_air
    PAD_PRESSED PAD_A
    BEQ .done
    APU_NOISE 9, 4              ; a soft puff for the take-off
.in_air:
    LDX jump_step
    LDA #GROUND_Y
    SEC
    SBC jump_heights,X
    STA hero_y
    INX
    CPX #JUMP_FRAMES
    BCC .keep
    LDX #0                      ; landed
.keep:
    STX jump_step
.done:
    RTS

; camera_x = hero_x - CAMERA_LEAD, kept inside 0..CAMERA_MAX.
follow_camera:
    LDA hero_x
    SEC
    SBC #CAMERA_LEAD
    STA camera_x
    LDA hero_x+1
    SBC #0
    STA camera_x+1
    BCS .not_below
    LDA #0                      ; the hero is near the level's start
    STA camera_x
    STA camera_x+1
    RTS
.not_below:
    LDA camera_x+1              ; high byte 1 or more: at most 256
    BEQ .done
    MEM_SET16 camera_x, CAMERA_MAX
.done:
    RTS

; A coin is taken when its 8x8 box and the hero's 16x16 box overlap:
; coin x + 8 - hero x in 1..23 and coin y + 8 - hero top in 1..23.
pick_up_coins:
    LDX #0
.next:
    LDA coins_taken
    AND coin_bits,X
    BNE .skip
    LDA coin_x_lo,X
    CLC
    ADC #8
    STA temp
    LDA coin_x_hi,X
    ADC #0
    STA temp+1
    LDA temp
    SEC
    SBC hero_x
    STA temp
    LDA temp+1
    SBC hero_x+1
    BNE .skip                   ; not within 256 pixels
    LDA temp
    BEQ .skip
    CMP #24
    BCS .skip
    LDA coin_y,X
    CLC
    ADC #8
    SEC
    SBC hero_y
    BEQ .skip
    CMP #24
    BCS .skip
    LDA coins_taken
    ORA coin_bits,X
    STA coins_taken
    INC coin_total
    APU_BEEP NOTE_C6, 10
.skip:
    INX
    CPX #COIN_COUNT
    BNE .next
    RTS

; One second less every 60 frames; the last ten seconds tick.
count_down:
    DEC time_frames
    BNE .done
    LDA #60
    STA time_frames
    LDA time_left
    BEQ .done
    DEC time_left
    LDA time_left
    BEQ .done
    CMP #10
    BCS .done
    APU_BEEP NOTE_C5, 6
.done:
    RTS

; The status line's digits as ASCII, for the NMI to write.
make_status_text:
    LDA coin_total
    ORA #'0'
    STA status_text
    LDA time_left
    LDX #'0'
.tens:
    CMP #10
    BCC .units
    SBC #10                     ; the carry is set here
    INX
    BNE .tens
.units:
    STX status_text+1
    ORA #'0'
    STA status_text+2
    RTS

; ---------------------------------------------------------------- sprites
; Hero and coins into the OAM shadow, at world x - camera.
draw_sprites:
    ; Sprite 0, the split marker, behind the status line's edge.
    LDA #MARKER_Y
    STA OAM_MARKER
    LDA #MARKER_TILE
    STA OAM_MARKER+1
    LDA #SPR_BEHIND_BG
    STA OAM_MARKER+2
    LDA #MARKER_X
    STA OAM_MARKER+3
    JSR draw_hero
    JMP draw_coins

; The hero is four sprites: top-left, top-right, bottom-left, bottom-right.
; Facing left, each half is mirrored and the two halves change places.
draw_hero:
    LDA hero_x                  ; screen x
    SEC
    SBC camera_x
    STA temp
    LDA hero_x+1
    SBC camera_x+1
    BEQ .on_screen
    LDA #OAM_HIDDEN             ; only on the end screen: out of view
    STA OAM_HERO
    STA OAM_HERO+4
    STA OAM_HERO+8
    STA OAM_HERO+12
    RTS
.on_screen:
    ; Which picture: jumping, standing, or one of two steps.
    LDY #HERO_JUMP
    LDA jump_step
    BNE .picked
    LDY #HERO_STAND
    LDA hero_walk
    BEQ .picked
    LDY #HERO_WALK1
    AND #8                      ; a step every 8 frames
    BEQ .picked
    LDY #HERO_WALK2
.picked:
    TYA                         ; Y: the picture's top-left tile
    LDX hero_flip
    BNE .facing_left
    STA OAM_HERO+1              ; facing right: as drawn
    CLC
    ADC #1
    STA OAM_HERO+5
    JMP .bottom
.facing_left:
    STA OAM_HERO+5              ; facing left: the halves change places
    CLC
    ADC #1
    STA OAM_HERO+1
.bottom:
    LDA OAM_HERO+1              ; the bottom tiles are 16 further
    CLC
    ADC #16
    STA OAM_HERO+9
    LDA OAM_HERO+5
    CLC
    ADC #16
    STA OAM_HERO+13
    LDA hero_flip               ; palette 0, mirrored when facing left
    STA OAM_HERO+2
    STA OAM_HERO+6
    STA OAM_HERO+10
    STA OAM_HERO+14
    LDA hero_y
    STA OAM_HERO
    STA OAM_HERO+4
    CLC
    ADC #8
    STA OAM_HERO+8
    STA OAM_HERO+12
    LDA temp
    STA OAM_HERO+3
    STA OAM_HERO+11
    CLC
    ADC #8
    STA OAM_HERO+7
    STA OAM_HERO+15
    RTS

draw_coins:
    LDA nmi_count               ; a new coin picture every 8 frames
    LSR A
    LSR A
    LSR A
    AND #3
    TAY
    LDA coin_turn,Y
    STA temp+1                  ; this frame's coin tile
    LDX #0
    LDY #0                      ; Y: offset in the coins' OAM
.next:
    LDA game_mode               ; the end screen shows no coins
    CMP #MODE_END
    BEQ .hide
    LDA coins_taken
    AND coin_bits,X
    BNE .hide
    LDA coin_x_lo,X             ; screen x = coin x - camera
    SEC
    SBC camera_x
    STA temp
    LDA coin_x_hi,X
    SBC camera_x+1
    BNE .hide                   ; left of or beyond the screen
    LDA coin_y,X
    STA OAM_COINS,Y
    LDA temp+1
    STA OAM_COINS+1,Y
    LDA #SPR_PALETTE_1
    STA OAM_COINS+2,Y
    LDA temp
    STA OAM_COINS+3,Y
    JMP .step
.hide:
    LDA #OAM_HIDDEN
    STA OAM_COINS,Y
.step:
    INY
    INY
    INY
    INY
    INX
    CPX #COIN_COUNT
    BNE .next
    RTS

; ---------------------------------------------------------------- end
show_end:
    JSR screen_off
    ; map1 stays loaded: the end screen is its goal area, shown without the
    ; split, under an evening sky (clear) or a night sky (time up).
    MEM_SET16 camera_x, CAMERA_MAX
    LDA level_clear
    BEQ .time_up
    PALETTE_SET_BACKDROP COLOR_EVENING
    LDA #<clear_texts
    STA text_ptr
    LDA #>clear_texts
    STA text_ptr+1
    APU_MUSIC_START clear_jingle
    JMP .texts
.time_up:
    PALETTE_SET_BACKDROP COLOR_NIGHT
    LDA #<time_up_texts
    STA text_ptr
    LDA #>time_up_texts
    STA text_ptr+1
    APU_MUSIC_START time_up_jingle
.texts:
    JSR print_texts
    LDA #<result_texts
    STA text_ptr
    LDA #>result_texts
    STA text_ptr+1
    JSR print_texts
    ; The counts into the result lines.
    PPU_SET_ADDR END_COINS
    LDA status_text
    STA PPUDATA
    PPU_SET_ADDR END_TIME
    LDA status_text+1
    STA PPUDATA
    LDA status_text+2
    STA PPUDATA
    LDA coin_total
    CMP #COIN_COUNT
    BNE .not_all
    LDA #<all_coins_text
    STA text_ptr
    LDA #>all_coins_text
    STA text_ptr+1
    JSR print_texts
.not_all:
    LDA #MODE_END
    STA game_mode
    LDA #0
    STA end_timer
    STA blink_addr+1            ; PUSH START only once the melody is over
    JSR draw_sprites
    JMP screen_on

end_frame:
    JSR draw_sprites
    LDA end_timer
    CMP #JINGLE_FRAMES
    BCS .waiting
    INC end_timer
    CMP #JINGLE_FRAMES-1
    BNE .done
    APU_MUSIC_STOP
    MEM_SET16 blink_addr, END_BLINK
.done:
    RTS
.waiting:
    PAD_PRESSED PAD_START
    BEQ .done
    JMP show_title              ; back to the title

; ---------------------------------------------------------------- screens
; Rendering off, at the start of a vertical blank, with the NMI off so
; nothing else touches the PPU while a screen is loaded.
screen_off:
    NMI_WAIT_FRAME
    LDA #0
    STA PPUMASK
    STA mask_value
    STA PPUCTRL
    RTS

; NMI back on; the next NMI copies the OAM shadow, sets the scroll and turns
; rendering on, all inside vertical blank.
screen_on:
    LDA #PPUMASK_BG_SPR
    STA mask_value
    LDA #CTRL_BASE
    STA PPUCTRL
    NMI_WAIT_FRAME
    RTS

; Palettes and both nametables of the level (rendering must be off).
load_level:
    PALETTE_UPLOAD palettes
    PPU_SET_ADDR NAMETABLE_0
    JSR .upload_map0
    PPU_SET_ADDR NAMETABLE_1
    PPU_UPLOAD_256 map1
    PPU_UPLOAD_256 map1+$100
    PPU_UPLOAD_256 map1+$200
    PPU_UPLOAD_N map1+$300, 192
    PPU_UPLOAD_N map1_attributes, 64
    RTS
.upload_map0:
    PPU_UPLOAD_256 map0
    PPU_UPLOAD_256 map0+$100
    PPU_UPLOAD_256 map0+$200
    PPU_UPLOAD_N map0+$300, 192
    PPU_UPLOAD_N map0_attributes, 64
    RTS

; Prints a list of texts (rendering off). Each entry: the VRAM address
; (.word), $00 for the plain font or $80 for the title font (the same
; letters 128 tiles higher), the text and a 0; a .word 0 ends the list.
print_texts:
    LDY #1
    LDA (text_ptr),Y
    BEQ .done
    LDX PPUSTATUS
    STA PPUADDR
    DEY
    LDA (text_ptr),Y
    STA PPUADDR
    LDY #2
    LDA (text_ptr),Y
    STA temp                    ; font offset
.char:
    INY
    LDA (text_ptr),Y
    BEQ .end_of_text
    ORA temp
    STA PPUDATA
    JMP .char
.end_of_text:
    INY                         ; past the 0: the next entry
    TYA
    CLC
    ADC text_ptr
    STA text_ptr
    BCC print_texts
    INC text_ptr+1
    JMP print_texts
.done:
    RTS

; ---------------------------------------------------------------- NMI
; Vertical blank: sprites, the few tiles that change, the scroll; then the
; music; then, during play, the status line split.
NMI:
    NMI_BEGIN
    LDA nmi_ready               ; 0: the main loop is mid-frame, so its
    BEQ .late                   ; sprites and scroll are not ready
    OAM_DMA $02
    LDA camera_x
    STA scroll_x
    LDA camera_x+1
    STA scroll_nt
    JSR update_vram
.late:
    ; The top of the frame: the status line (or the whole title) unscrolled.
    LDA PPUSTATUS
    LDA #0
    STA PPUSCROLL
    STA PPUSCROLL
    LDA #CTRL_BASE
    LDX game_mode
    CPX #MODE_END
    BNE .ctrl
    ORA #1                      ; the end screen shows nametable $2400
.ctrl:
    STA PPUCTRL
    LDA mask_value
    STA PPUMASK
    JSR apu_music_update
    LDA game_mode
    CMP #MODE_PLAY
    BNE .no_split
    LDA mask_value
    BEQ .no_split
    JSR split_scroll
.no_split:
    NMI_END

; Waits for sprite 0 to hit (the end of the status line) and sets the
; camera's scroll for the rest of the frame. First the flag must go clear:
; it stays set from the last frame until vertical blank ends. Each wait
; gives up after about 75 scanlines (3 x 256 rounds of 11 cycles), so a
; missed hit never hangs the game.
split_scroll:
    LDX #0
    LDY #3
.wait_clear:
    BIT PPUSTATUS
    BVC .wait_hit
    DEX
    BNE .wait_clear
    DEY
    BNE .wait_clear
    RTS
.wait_hit:
    LDX #0
    LDY #3
.wait_set:
    BIT PPUSTATUS               ; this read also resets the PPUSCROLL latch
    BVS .hit
    DEX
    BNE .wait_set
    DEY
    BNE .wait_set
    RTS
.hit:
    LDA scroll_nt               ; nametable bit, then fine x; the y written
    ORA #CTRL_BASE              ; now only matters from the next frame on
    STA PPUCTRL
    LDA scroll_x
    STA PPUSCROLL
    LDA #0
    STA PPUSCROLL
    RTS

; Tiles that change during a screen: the status digits in play, the
; blinking PUSH START on the title and the end screen.
update_vram:
    LDA game_mode
    CMP #MODE_PLAY
    BNE .blink
    LDA PPUSTATUS
    LDA #>STATUS_COINS
    STA PPUADDR
    LDA #<STATUS_COINS
    STA PPUADDR
    LDA status_text
    STA PPUDATA
    LDA #>STATUS_TIME
    STA PPUADDR
    LDA #<STATUS_TIME
    STA PPUADDR
    LDA status_text+1
    STA PPUDATA
    LDA status_text+2
    STA PPUDATA
    RTS
.blink:
    LDA blink_addr+1
    BEQ .done
    LDA PPUSTATUS
    LDA blink_addr+1
    STA PPUADDR
    LDA blink_addr
    STA PPUADDR
    LDX #0
    LDA nmi_count               ; on for 32 frames, off for 32
    AND #$20
    BEQ .blank
.letter:
    LDA push_start,X
    STA PPUDATA
    INX
    CPX #10
    BNE .letter
    RTS
.blank:
    LDA #' '
.space:
    STA PPUDATA
    INX
    CPX #10
    BNE .space
.done:
    RTS

IRQ:
    RTI

    PAD_ROUTINES
    APU_MUSIC_ROUTINES

; ---------------------------------------------------------------- data
palettes:
    PALETTE_ROW COLOR_SKY, COLOR_WHITE, $31, COLOR_BLACK      ; text, clouds, status edge
    PALETTE_ROW COLOR_SKY, COLOR_LIME, COLOR_GREEN, $09       ; hills, bushes
    PALETTE_ROW COLOR_SKY, COLOR_WHITE, COLOR_RED, COLOR_ORANGE ; title, goal pole
    PALETTE_ROW COLOR_SKY, COLOR_GREEN, COLOR_BROWN, $07      ; grass and earth
    PALETTE_ROW COLOR_SKY, COLOR_RED, $37, $01                ; hero: cap, skin, hair
    PALETTE_ROW COLOR_SKY, COLOR_YELLOW, $38, COLOR_BROWN     ; coins
    PALETTE_ROW COLOR_SKY, COLOR_WHITE, COLOR_WHITE, COLOR_WHITE
    PALETTE_ROW COLOR_SKY, COLOR_WHITE, COLOR_WHITE, COLOR_WHITE

; The hero's height above the ground on each frame of a jump (45 frames,
; 44 pixels at the top): a parabola, fast up, slow at the top, fast down,
; and the last frame back on the ground.
jump_heights:
    .byte 4, 8, 11, 15, 18, 21, 24, 26, 29, 31, 33, 35, 37, 38, 40, 41
    .byte 42, 43, 44, 44, 44, 44, 44, 44, 44, 43, 42, 41, 40, 39, 38, 36
    .byte 34, 32, 30, 27, 25, 22, 19, 16, 13, 9, 6, 2, 0
JUMP_FRAMES = * - jump_heights

; The coins: world x (low and high byte) and OAM Y. Some hang low enough to
; take in passing, the others need a jump.
coin_x_lo:  .byte <88,  <150, <200, <248, <300, <336, <392, <430
coin_x_hi:  .byte >88,  >150, >200, >248, >300, >336, >392, >430
coin_y:     .byte 140,  176,  136,  172,  132,  176,  140,  168
coin_bits:  .byte $01, $02, $04, $08, $10, $20, $40, $80
coin_turn:  .byte COIN_TILE, COIN_TILE+1, COIN_TILE+2, COIN_TILE+1

push_start: .ascii "PUSH START"

; Texts for print_texts: VRAM address, font ($80 title font), text, 0.
; A blank row between every two lines: text on touching rows runs together.
title_texts:
    .word $2000 + 7*32 + 9      ; the logo: tiles $01-$0E over $11-$1E
    .byte 0
    .byte $01, $02, $03, $04, $05, $06, $07, $08, $09, $0A, $0B, $0C, $0D, $0E, 0
    .word $2000 + 8*32 + 9
    .byte 0
    .byte $11, $12, $13, $14, $15, $16, $17, $18, $19, $1A, $1B, $1C, $1D, $1E, 0
    .word $2000 + 10*32 + 5
    .byte 0
    .ascii "A SIDE-SCROLLING WALK"
    .byte 0
    .word $2000 + 12*32 + 4
    .byte 0
    .ascii "TAKE THE COINS, RUN FOR"
    .byte 0
    .word $2000 + 14*32 + 3
    .byte 0
    .ascii "THE FLAG BEFORE TIME IS UP"
    .byte 0
    .word 0

clear_texts:
    .word $2400 + 7*32 + 9
    .byte $80
    .ascii "COURSE CLEAR!"
    .byte 0
    .word 0

time_up_texts:
    .word $2400 + 7*32 + 12
    .byte $80
    .ascii "TIME UP!"
    .byte 0
    .word 0

result_texts:
    .word $2400 + 10*32 + 7
    .byte 0
    .ascii "COINS 0 OF 8"
    .byte 0
    .word $2400 + 12*32 + 7
    .byte 0
    .ascii "TIME LEFT 00"
    .byte 0
    .word 0

all_coins_text:
    .word $2400 + 14*32 + 5
    .byte 0
    .ascii "EVERY COIN! WELL DONE"
    .byte 0
    .word 0

; End melodies, in the table format of the MML compiler: duration in
; frames, timer low, timer high (+ $08), volume; a 0 ends the table.
clear_jingle:
    .byte 8, <NOTE_G4, >NOTE_G4 | $08, 12
    .byte 8, <NOTE_C5, >NOTE_C5 | $08, 12
    .byte 8, <NOTE_E5, >NOTE_E5 | $08, 12
    .byte 16, <NOTE_G5, >NOTE_G5 | $08, 12
    .byte 8, <NOTE_E5, >NOTE_E5 | $08, 12
    .byte 60, <NOTE_G5, >NOTE_G5 | $08, 12
    .byte 255, 0, 0, 0
    .byte 0
time_up_jingle:
    .byte 14, <NOTE_G4, >NOTE_G4 | $08, 10
    .byte 14, <NOTE_F4, >NOTE_F4 | $08, 10
    .byte 14, <NOTE_E4, >NOTE_E4 | $08, 10
    .byte 14, <NOTE_D4, >NOTE_D4 | $08, 10
    .byte 50, <NOTE_C4, >NOTE_C4 | $08, 10
    .byte 255, 0, 0, 0
    .byte 0

; The song, made by the build from assets/mml/hero_theme.mml.
    .include "assets/mml/hero_theme.inc"

; The level: two screens of tiles and attributes.
map0:
    .incbin "assets/bg/map0.nam"
map0_attributes:
    .incbin "assets/bg/map0.atr"
map1:
    .incbin "assets/bg/map1.nam"
map1_attributes:
    .incbin "assets/bg/map1.atr"

    NES_VECTORS NMI, RESET, IRQ
    NES_CHR_FILE "assets/chr/side_scroll.chr"
