; Uses every macro and routine of every SDK module once, so that each one is
; assembled and its loops can be checked in the listing.
    .include "nes/nes.inc"
    .include "nes/game.inc"
    .include "nes/title.inc"
    .include "nes/hud.inc"
    .include "nes/collision.inc"
    .include "nes/sfx.inc"
    .include "nes/breaker.inc"
    .include "nes/shooter.inc"
    .include "nes/metatile.inc"
    .include "nes.inc"
    NMI_ZP $00
    PAD_ZP $02
    SPRITE_ZP $05
    TEXT_ZP $06
    APU_MUSIC_ZP $08
    GAME_ZP $10
    TITLE_ZP $20
    HUD_ZP $24
    COLLISION_ZP $2A
    BREAKER_ZP $32
    SHOOTER_ZP $38
    METATILE_ZP $3C
    NES_HEADER 1, 1, 0, 1
    NES_PRG_BEGIN
RESET:
    GAME_BOOT
    NES_INIT
    WAIT_VBLANK
    PPU_DISABLE
    PPU_ENABLE_BG
    PPU_ENABLE_BG_SPR
    PPU_ENABLE_NMI
    PPU_SET_ADDR $2000
    PPU_SET_SCROLL 0, 0
    PPU_FILL_256 $24
    PPU_UPLOAD_256 song
    PPU_UPLOAD_N song, 10
    PPU_UPLOAD_1K song
    PPU_CLEAR_NAMETABLE $2400, 0
    PALETTE_UPLOAD song
    PALETTE_UPLOAD_BG song
    PALETTE_UPLOAD_SPR song
    PALETTE_SET_BACKDROP COLOR_BLUE
    JSR pad_read
    PAD_HELD PAD_A
    PAD_PRESSED PAD_B
    OAM_NEXT_RESET
    OAM_HIDE_ALL
    OAM_SET 1, 2, 3, 4, 5
    OAM_SET16 4, 10, $80, 0, 20
    OAM_POS 1, #10, player
    OAM_POS16 4, player, #30
    OAM_HIDE 2
    OAM_DMA $02
    NMI_WAIT_FRAME
    APU_INIT
    APU_BEEP NOTE_A4, 10
    APU_NOISE 5, 10
    APU_SILENCE
    APU_MUSIC_START song
    APU_MUSIC_STOP
    JSR apu_music_update
    MEM_FILL $0300, 1, 16
    MEM_FILL $40, 1, 16
    MEM_CLEAR $0300, 256
    MEM_FILL_PAGE 3, $AA
    MEM_FILL_PAGE 0, $AA
    MEM_COPY $0400, $0300, 32
    MEM_COPY $40, $50, 4
    MEM_SET16 $60, $1234
    PPU_PRINT $2000, msg
    PPU_PRINT_AT 1, 2, msg
    JSR ppu_text_hex
    GAME_SET_STATE GAME_STATE_PLAY
    GAME_TICK
    GAME_RESET_SCORE
    GAME_ADD_SCORE 5, 1
    TITLE_RESET
    TITLE_TICK
    TITLE_ATTRACT_DUE
    HUD_DIGITS 10, 8, 200, game_lives, 1
    HUD_SCORE 1, 8, 16
    COLL_RECT_A #1, #2, #3, #4
    COLL_RECT_B player, #2, #3, #4
    JSR coll_overlap
    JSR coll_point_in
    CLAMP_A 10, 200
    SFX_PADDLE
    SFX_BLOCK
    SFX_WALL
    SFX_MISS
    SFX_CLEAR
    BREAKER_BALL_INIT
    JSR breaker_paddle_move
    JSR breaker_ball_move
    SHOOTER_INIT
    JSR shooter_ship_move
    JSR shooter_fire
    JSR shooter_shot_update
    MT_SET_MAP song
    JSR metatile_draw_screen
    JSR metatile_solid
    JMP RESET
NMI:
    NMI_BEGIN
    NMI_END
IRQ:
    RTI
player = $70
    PAD_ROUTINES
    APU_MUSIC_ROUTINES
    PPU_TEXT_ROUTINES
    PPU_HEX_ROUTINES
    GAME_ROUTINES
    HUD_ROUTINES
    COLLISION_ROUTINES
    BREAKER_ROUTINES
    SHOOTER_ROUTINES
    METATILE_ROUTINES tiles
msg: TEXT_STRING "HI, YOU"
tiles: MT_DEF 1, 2, 3, 4
song: PALETTE_ROW 1, 2, 3, 4
    .byte 0
    NES_VECTORS NMI, RESET, IRQ
    NES_CHR_BEGIN
    CHR_TILE1 1,2,3,4,5,6,7,8
    CHR_TILE2 1,2,3,4,5,6,7,8
    CHR_TILE3 1,2,3,4,5,6,7,8
    CHR_TILE_SOLID 2
