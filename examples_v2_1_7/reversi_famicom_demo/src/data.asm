; ---------------------------------------------------------------------------
; Routines of the SDK                                           (src/data.asm)

    PAD_ROUTINES
    PPU_TEXT_ROUTINES
    APU_MUSIC_ROUTINES
    APU_SFX_ROUTINES

; ---------------------------------------------------------------------------
; Data

; The eight directions on the 10-wide board.
directions:
    .byte -11, -10, -9, -1, 1, 9, 10, 11

; Nametable address of each square's top-left tile, by position.
square_nt_lo:
    .byte $00, $00, $00, $00, $00, $00, $00, $00, $00, $00
    .byte $00, $04, $06, $08, $0A, $0C, $0E, $10, $12, $00
    .byte $00, $44, $46, $48, $4A, $4C, $4E, $50, $52, $00
    .byte $00, $84, $86, $88, $8A, $8C, $8E, $90, $92, $00
    .byte $00, $C4, $C6, $C8, $CA, $CC, $CE, $D0, $D2, $00
    .byte $00, $04, $06, $08, $0A, $0C, $0E, $10, $12, $00
    .byte $00, $44, $46, $48, $4A, $4C, $4E, $50, $52, $00
    .byte $00, $84, $86, $88, $8A, $8C, $8E, $90, $92, $00
    .byte $00, $C4, $C6, $C8, $CA, $CC, $CE, $D0, $D2, $00
    .byte $00, $00, $00, $00, $00, $00, $00, $00, $00, $00
; 
square_nt_hi:
    .byte $00, $00, $00, $00, $00, $00, $00, $00, $00, $00
    .byte $00, $21, $21, $21, $21, $21, $21, $21, $21, $00
    .byte $00, $21, $21, $21, $21, $21, $21, $21, $21, $00
    .byte $00, $21, $21, $21, $21, $21, $21, $21, $21, $00
    .byte $00, $21, $21, $21, $21, $21, $21, $21, $21, $00
    .byte $00, $22, $22, $22, $22, $22, $22, $22, $22, $00
    .byte $00, $22, $22, $22, $22, $22, $22, $22, $22, $00
    .byte $00, $22, $22, $22, $22, $22, $22, $22, $22, $00
    .byte $00, $22, $22, $22, $22, $22, $22, $22, $22, $00
    .byte $00, $00, $00, $00, $00, $00, $00, $00, $00, $00
; What a square is worth to the CPU: corners most, the squares that hand a
; corner to the other side least (100 is neutral).
square_weight:
    .byte $00, $00, $00, $00, $00, $00, $00, $00, $00, $00
    .byte $00, $C8, $28, $78, $69, $69, $78, $28, $C8, $00
    .byte $00, $28, $0A, $5F, $5F, $5F, $5F, $0A, $28, $00
    .byte $00, $78, $5F, $6E, $66, $66, $6E, $5F, $78, $00
    .byte $00, $69, $5F, $66, $64, $64, $66, $5F, $69, $00
    .byte $00, $69, $5F, $66, $64, $64, $66, $5F, $69, $00
    .byte $00, $78, $5F, $6E, $66, $66, $6E, $5F, $78, $00
    .byte $00, $28, $0A, $5F, $5F, $5F, $5F, $0A, $28, $00
    .byte $00, $C8, $28, $78, $69, $69, $78, $28, $C8, $00
    .byte $00, $00, $00, $00, $00, $00, $00, $00, $00, $00

menu_labels:
    .ascii "BLACK "
    .ascii "WHITE "
    .ascii "LEVEL "
menu_texts:
    .word text_player, text_cpu_long, text_easy, text_normal
text_player:     TEXT_STRING "PLAYER"
text_cpu_long:   TEXT_STRING "CPU   "
text_easy:       TEXT_STRING "EASY  "
text_normal:     TEXT_STRING "NORMAL"
text_push_start: TEXT_STRING "PUSH START"
text_blank10:    TEXT_STRING "          "
text_you:        TEXT_STRING "YOU"
text_cpu:        TEXT_STRING "CPU"
text_black_wins: TEXT_STRING "BLACK WINS!"
text_white_wins: TEXT_STRING "WHITE WINS!"
text_draw:       TEXT_STRING " DRAW GAME "

message_texts:
    .word msg_your, msg_move, msg_cpu, msg_thinking
    .word msg_black, msg_passes, msg_white, msg_passes
    .word msg_game, msg_over, msg_paused, msg_blank
msg_your:     TEXT_STRING "YOUR    "
msg_move:     TEXT_STRING "MOVE    "
msg_cpu:      TEXT_STRING "CPU     "
msg_thinking: TEXT_STRING "THINKING"
msg_black:    TEXT_STRING "BLACK   "
msg_white:    TEXT_STRING "WHITE   "
msg_passes:   TEXT_STRING "PASSES  "
msg_game:     TEXT_STRING "GAME    "
msg_over:     TEXT_STRING "OVER    "
msg_paused:   TEXT_STRING "PAUSE   "
msg_blank:    TEXT_STRING "        "

; Palettes. Title: 0 menu text, 1-3 the letters (red, yellow, green) and the
; discs. Board: 0 the board (felt, white, grey; the black is the backdrop),
; 1 the frame, 2 white text, 3 yellow text; sprites 0 and 1 the cursor's two
; blink colours (yellow, white), 2 the pointer. Result: 0 white text, 1 the
; frame, 2 yellow, 3 the discs.
title_palettes:
    PALETTE_ROW COLOR_BLACK, COLOR_WHITE, $3C, $21
    PALETTE_ROW COLOR_BLACK, COLOR_RED, $36, COLOR_DARK_RED
    PALETTE_ROW COLOR_BLACK, COLOR_YELLOW, $38, $18
    PALETTE_ROW COLOR_BLACK, COLOR_GREEN, COLOR_WHITE, COLOR_GRAY
    PALETTE_ROW COLOR_BLACK, COLOR_YELLOW, COLOR_ORANGE, COLOR_BLACK
    PALETTE_ROW COLOR_BLACK, COLOR_RED, COLOR_ORANGE, COLOR_BLACK
    PALETTE_ROW COLOR_BLACK, COLOR_YELLOW, COLOR_ORANGE, COLOR_BLACK
    PALETTE_ROW COLOR_BLACK, COLOR_YELLOW, COLOR_ORANGE, COLOR_BLACK
board_palettes:
    PALETTE_ROW COLOR_BLACK, COLOR_GREEN, COLOR_WHITE, COLOR_GRAY
    PALETTE_ROW COLOR_BLACK, COLOR_BROWN, COLOR_ORANGE, $07
    PALETTE_ROW COLOR_BLACK, COLOR_WHITE, COLOR_GRAY, COLOR_DARK_GRAY
    PALETTE_ROW COLOR_BLACK, COLOR_YELLOW, COLOR_ORANGE, COLOR_RED
    PALETTE_ROW COLOR_BLACK, COLOR_YELLOW, COLOR_ORANGE, COLOR_BLACK
    PALETTE_ROW COLOR_BLACK, COLOR_WHITE, COLOR_ORANGE, COLOR_BLACK
    PALETTE_ROW COLOR_BLACK, COLOR_YELLOW, COLOR_ORANGE, COLOR_BLACK
    PALETTE_ROW COLOR_BLACK, COLOR_YELLOW, COLOR_ORANGE, COLOR_BLACK
result_palettes:
    PALETTE_ROW COLOR_BLACK, COLOR_WHITE, COLOR_GRAY, COLOR_DARK_GRAY
    PALETTE_ROW COLOR_BLACK, COLOR_BROWN, COLOR_ORANGE, $07
    PALETTE_ROW COLOR_BLACK, COLOR_YELLOW, $38, $18
    PALETTE_ROW COLOR_BLACK, COLOR_GREEN, COLOR_WHITE, COLOR_GRAY
    PALETTE_ROW COLOR_BLACK, COLOR_YELLOW, COLOR_ORANGE, COLOR_BLACK
    PALETTE_ROW COLOR_BLACK, COLOR_RED, COLOR_ORANGE, COLOR_BLACK
    PALETTE_ROW COLOR_BLACK, COLOR_YELLOW, COLOR_ORANGE, COLOR_BLACK
    PALETTE_ROW COLOR_BLACK, COLOR_YELLOW, COLOR_ORANGE, COLOR_BLACK

; Screens: 960 tile bytes, then the 64 attribute bytes.
title_screen:
    .incbin "assets/bg/title.nam"
    .incbin "assets/bg/title.atr"
board_screen:
    .incbin "assets/bg/board.nam"
    .incbin "assets/bg/board.atr"
result_screen:
    .incbin "assets/bg/gameover.nam"
    .incbin "assets/bg/gameover.atr"

; Music and effect, made by the build from assets/mml/*.mml.
    .include "assets/mml/reversi_theme.inc"
    .include "assets/mml/place_sfx.inc"

; The result screen's fanfare, in the player's row format (frames, timer
; low, timer high, volume); a long rest before it plays again.
result_tune:
    .byte $0C, $AB, $09, $0B    ; C4
    .byte $0C, $52, $09, $0B    ; E4
    .byte $0C, $1C, $09, $0B    ; G4
    .byte $18, $D5, $08, $0C    ; C5
    .byte $0C, $1C, $09, $0A    ; G4
    .byte $30, $D5, $08, $0C    ; C5
    .byte $F0, $00, $00, $00    ; rest
    .byte 0

    NES_VECTORS NMI, RESET, IRQ
    NES_CHR_FILE "assets/chr/reversi.chr"
