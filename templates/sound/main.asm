; {{PROJECT_NAME}} - simple APU beeps.
;
; Every second a beep of the next note of a C major scale sounds on pulse 2
; and the backdrop flashes; A plays a beep of its own, B a noise burst. A
; note figure jumps with every beep.

    .include "nes/nes.inc"

    NMI_ZP $00                  ; nmi_ready, nmi_count
    PAD_ZP $02                  ; pad1_state, pad1_prev, pad1_new
beat     = $10                  ; frames until the next scale note
note     = $11                  ; index into scale_lo/scale_hi
flash    = $12                  ; frames the backdrop stays bright
note_y   = $13                  ; the figure's top line

DEFINE BEAT_FRAMES 60
DEFINE FLASH_FRAMES 8
DEFINE REST_Y    150
DEFINE NOTE_TILE $01

    NES_HEADER 2, 1, 0, 0
    NES_PRG_BEGIN

RESET:
    NES_INIT
    APU_INIT
    LDA #1
    STA beat
    LDA #REST_Y
    STA note_y
    PALETTE_UPLOAD palettes
    OAM_SET 0, REST_Y, NOTE_TILE, SPR_PALETTE_0, 124
    PPU_SET_SCROLL 0, 0
    PPU_ENABLE_NMI
    PPU_ENABLE_BG_SPR

main_loop:
    JSR pad_read
    DEC beat
    BNE .buttons
    LDA #BEAT_FRAMES
    STA beat
    JSR scale_beep
.buttons:
    PAD_PRESSED PAD_A
    BEQ .noise
    APU_BEEP NOTE_A4, 12
    JSR start_flash
.noise:
    PAD_PRESSED PAD_B
    BEQ .fall
    APU_NOISE 6, 12
    JSR start_flash
.fall:
    LDA note_y                  ; the figure sinks back after a jump
    CMP #REST_Y
    BCS .show
    INC note_y
    INC note_y
.show:
    OAM_POS 0, note_y, #124
    NMI_WAIT_FRAME
    JMP main_loop

; Plays the next note of the scale on pulse 2.
scale_beep:
    LDX note
    LDA #$9C                    ; 50% duty, length counter on, volume 12
    STA SQ2_VOL
    LDA #$08
    STA SQ2_SWEEP
    LDA scale_lo,X
    STA SQ2_LO
    LDA scale_hi,X
    STA SQ2_HI
    INX
    CPX #8
    BCC .store
    LDX #0
.store:
    STX note
    ; falls through: every beep flashes

start_flash:
    LDA #FLASH_FRAMES
    STA flash
    LDA #REST_Y-40
    STA note_y
    RTS

NMI:
    NMI_BEGIN
    LDA nmi_ready
    BEQ .skip
    OAM_DMA $02
    LDA PPUSTATUS               ; backdrop: bright while flashing
    LDA #>PALETTE_RAM
    STA PPUADDR
    LDA #<PALETTE_RAM
    STA PPUADDR
    LDA #COLOR_DARK_BLUE
    LDX flash
    BEQ .set
    DEC flash
    LDA #COLOR_SKY
.set:
    STA PPUDATA
    PPU_ENABLE_NMI
    PPU_SET_SCROLL 0, 0
.skip:
    NMI_END

IRQ:
    RTI

    PAD_ROUTINES

; C major scale, octave 4: timer low bytes, and high bits with length index 4.
scale_lo:
    .byte <NOTE_C4, <NOTE_D4, <NOTE_E4, <NOTE_F4, <NOTE_G4, <NOTE_A4, <NOTE_B4, <NOTE_C5
scale_hi:
    .byte (NOTE_C4>>8)|$20, (NOTE_D4>>8)|$20, (NOTE_E4>>8)|$20, (NOTE_F4>>8)|$20
    .byte (NOTE_G4>>8)|$20, (NOTE_A4>>8)|$20, (NOTE_B4>>8)|$20, (NOTE_C5>>8)|$20

palettes:
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_WHITE, COLOR_GRAY, COLOR_DARK_GRAY
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_WHITE, COLOR_GRAY, COLOR_DARK_GRAY
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_WHITE, COLOR_GRAY, COLOR_DARK_GRAY
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_WHITE, COLOR_GRAY, COLOR_DARK_GRAY
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_YELLOW, COLOR_ORANGE, COLOR_WHITE
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_YELLOW, COLOR_ORANGE, COLOR_WHITE
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_YELLOW, COLOR_ORANGE, COLOR_WHITE
    PALETTE_ROW COLOR_DARK_BLUE, COLOR_YELLOW, COLOR_ORANGE, COLOR_WHITE

    NES_VECTORS NMI, RESET, IRQ

; Pattern table 0: a note (tile $01).
    NES_CHR_BEGIN
    .org NOTE_TILE*16
    CHR_TILE1 %00001100, %00001111, %00001011, %00001001, %01111000, %11111000, %11111000, %01110000
