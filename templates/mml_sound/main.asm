; {{PROJECT_NAME}} - music from MML.
;
; assets/mml/test_song.mml is compiled by every build into
; assets/mml/test_song.inc, a table labelled test_song. The SDK's player
; (apu.inc) plays it on pulse 1: APU_MUSIC_START chooses the table and
; apu_music_update, called once per frame, advances it. A note figure rises
; with the pitch of the note being played.

    .include "nes/nes.inc"

    NMI_ZP $00                  ; nmi_ready, nmi_count
    TEXT_ZP $02                 ; text_ptr
    APU_MUSIC_ZP $0C            ; the player's seven bytes
note_y = $20

DEFINE NOTE_TILE $87

    NES_HEADER 2, 1, 0, 0
    NES_PRG_BEGIN

RESET:
    NES_INIT
    APU_INIT
    PALETTE_UPLOAD palettes
    PPU_CLEAR_NAMETABLE NAMETABLE_0, ' '
    PPU_PRINT_AT 9, 6, title
    PPU_PRINT_AT 5, 9, playing
    PPU_PRINT_AT 4, 22, source
    OAM_SET 0, 150, NOTE_TILE, SPR_PALETTE_0, 124
    APU_MUSIC_START test_song
    PPU_SET_SCROLL 0, 0
    PPU_ENABLE_NMI PPUCTRL_SPR_1000
    PPU_ENABLE_BG_SPR

main_loop:
    JSR apu_music_update
    LDA apu_music_tone         ; timer / 8 of the note playing: a
    ASL A                       ; higher note has a smaller timer and
    CLC                         ; is drawn higher up
    ADC #60
    STA note_y
    OAM_POS 0, note_y, #124
    NMI_WAIT_FRAME
    JMP main_loop

NMI:
    NMI_BEGIN
    LDA nmi_ready
    BEQ .skip
    OAM_DMA $02
.skip:
    NMI_END

IRQ:
    RTI

    APU_MUSIC_ROUTINES
    PPU_TEXT_ROUTINES

; The song table, made by the build from assets/mml/test_song.mml. It is data,
; so it is included here, inside the PRG segment.
    .include "assets/mml/test_song.inc"

title:   TEXT_STRING "MML SOUND DEMO"
playing: TEXT_STRING "NOW PLAYING: TEST_SONG"
source:  TEXT_STRING "ASSETS/MML/TEST_SONG.MML"

palettes:
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_WHITE, COLOR_SKY, COLOR_BLUE
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_WHITE, COLOR_SKY, COLOR_BLUE
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_WHITE, COLOR_SKY, COLOR_BLUE
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_WHITE, COLOR_SKY, COLOR_BLUE
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_YELLOW, COLOR_ORANGE, COLOR_WHITE
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_YELLOW, COLOR_ORANGE, COLOR_WHITE
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_YELLOW, COLOR_ORANGE, COLOR_WHITE
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_YELLOW, COLOR_ORANGE, COLOR_WHITE

    NES_VECTORS NMI, RESET, IRQ
    NES_CHR_FILE "assets/chr/mml_sound.chr"
