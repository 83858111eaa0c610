; {{PROJECT_NAME}} - the smallest bootable NROM program.
;
; RESET brings the machine up, the NMI handler counts frames and every 64
; frames steps the backdrop to the next colour, IRQ is unused, and the CHR
; bank is blank: what you see is the backdrop, changing colour, which shows
; that RESET, the NMI and the PPU all work.

    .include "nes/nes.inc"

    NMI_ZP $00                  ; nmi_ready, nmi_count
colour_index = $02              ; which entry of backdrops is shown

DEFINE STEP_MASK $3F            ; a new colour every 64 frames

    NES_HEADER 2, 1, 0, 0       ; 32 KB PRG, 8 KB CHR, mapper 0, horizontal mirroring
    NES_PRG_BEGIN

RESET:
    NES_INIT
    PALETTE_SET_BACKDROP COLOR_BLUE
    PPU_SET_SCROLL 0, 0
    PPU_ENABLE_NMI
    PPU_ENABLE_BG_SPR
main_loop:
    NMI_WAIT_FRAME
    JMP main_loop

NMI:
    NMI_BEGIN
    LDA nmi_count
    AND #STEP_MASK
    BNE .done
    INC colour_index
    LDA colour_index
    AND #3
    TAX
    LDA PPUSTATUS               ; backdrop = backdrops[colour_index & 3]
    LDA #>PALETTE_RAM
    STA PPUADDR
    LDA #<PALETTE_RAM
    STA PPUADDR
    LDA backdrops,X
    STA PPUDATA
    PPU_ENABLE_NMI              ; rewriting PPUCTRL and the scroll undoes
    PPU_SET_SCROLL 0, 0         ; what the VRAM address writes changed
.done:
    NMI_END

IRQ:
    RTI

backdrops:
    .byte COLOR_BLUE, COLOR_PURPLE, COLOR_DARK_GREEN, COLOR_DARK_RED

    NES_VECTORS NMI, RESET, IRQ
    NES_CHR_EMPTY
