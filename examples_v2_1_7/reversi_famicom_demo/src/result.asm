; ---------------------------------------------------------------------------
; Result                                                      (src/result.asm)

enter_result:
    JSR screen_off
    LDA #STATE_RESULT
    STA game_state
    LDA #RESULT_LOCK
    STA timer
    OAM_HIDE_ALL
    LDA #<result_palettes
    STA text_ptr
    LDA #>result_palettes
    STA text_ptr+1
    JSR load_palettes
    LDA #<result_screen
    STA text_ptr
    LDA #>result_screen
    STA text_ptr+1
    JSR load_screen
    JSR count_discs
    LDA count_black
    JSR to_digits
    LDA #<RESULT_BLACK
    STA vaddr
    LDA #>RESULT_BLACK
    STA vaddr+1
    JSR vbuf_digits
    LDA count_white
    JSR to_digits
    LDA #<RESULT_WHITE
    STA vaddr
    LDA #>RESULT_WHITE
    STA vaddr+1
    JSR vbuf_digits
    JSR vbuf_flush
    LDA #<RESULT_WINNER
    STA vaddr
    LDA #>RESULT_WINNER
    STA vaddr+1
    LDA #<text_draw
    STA text_ptr
    LDA #>text_draw
    STA text_ptr+1
    LDA count_black
    CMP count_white
    BEQ .print
    LDA #<text_black_wins
    STA text_ptr
    LDA #>text_black_wins
    STA text_ptr+1
    BCS .print
    LDA #<text_white_wins
    STA text_ptr
    LDA #>text_white_wins
    STA text_ptr+1
.print:
    JSR print_now
    LDA #0
    STA apu_music_on
    APU_MUSIC_START result_tune
    JMP screen_on

result_frame:
    LDA timer
    BEQ .ready
    DEC timer
    RTS
.ready:
    PAD_PRESSED PAD_START
    BEQ .blink
    JMP enter_title
.blink:
    LDA blink
    AND #31
    BNE .done
    LDA #<RESULT_PUSH_START
    STA vaddr
    LDA #>RESULT_PUSH_START
    STA vaddr+1
    LDA #<text_push_start
    STA text_ptr
    LDA #>text_push_start
    STA text_ptr+1
    LDA blink
    AND #32
    BEQ .show_text
    LDA #<text_blank10
    STA text_ptr
    LDA #>text_blank10
    STA text_ptr+1
.show_text:
    JSR vbuf_text
.done:
    RTS

