; ---------------------------------------------------------------------------
; Title                                                        (src/title.asm)

enter_title:
    JSR screen_off
    LDA #STATE_TITLE
    STA game_state
    LDA #0
    STA menu_line
    STA paused
    OAM_HIDE_ALL
    LDA #<title_palettes
    STA text_ptr
    LDA #>title_palettes
    STA text_ptr+1
    JSR load_palettes
    LDA #<title_screen
    STA text_ptr
    LDA #>title_screen
    STA text_ptr+1
    JSR load_screen
    LDA #<MENU_VALUE_ROW0
    STA vaddr
    LDA #>MENU_VALUE_ROW0
    STA vaddr+1
    LDA #<menu_labels
    STA text_ptr
    LDA #>menu_labels
    STA text_ptr+1
    LDX #0
.label:                         ; the three labels, ten columns left of the values
    TXA
    PHA
    LDA PPUSTATUS
    LDA vaddr+1
    STA PPUADDR
    LDA vaddr
    SEC
    SBC #10
    STA PPUADDR
    LDY #0
.char:
    LDA (text_ptr),Y
    STA PPUDATA
    INY
    CPY #6
    BNE .char
    LDA text_ptr
    CLC
    ADC #6
    STA text_ptr
    BCC .next_line
    INC text_ptr+1
.next_line:
    LDA vaddr
    CLC
    ADC #64
    STA vaddr
    BCC .same_page
    INC vaddr+1
.same_page:
    PLA
    TAX
    INX
    CPX #3
    BNE .label
    LDX #0
.value:
    TXA
    PHA
    JSR menu_value_text
    JSR print_now
    PLA
    TAX
    INX
    CPX #3
    BNE .value
    LDA #0
    STA apu_music_on
    APU_MUSIC_START reversi_theme
    JMP screen_on

; For menu line X: vaddr = where its value stands, text_ptr = the value.
menu_value_text:
    TXA
    ASL A
    ASL A
    ASL A
    ASL A
    ASL A
    ASL A                       ; 64 bytes: two rows per line
    CLC
    ADC #<MENU_VALUE_ROW0
    STA vaddr
    LDA #>MENU_VALUE_ROW0
    ADC #0
    STA vaddr+1
    LDA cpu_black,X             ; cpu_black, cpu_white, level stand in a row
    ASL A
    TAY
    CPX #2
    BNE .who
    INY                         ; level texts follow the player/CPU texts
    INY
    INY
    INY
.who:
    LDA menu_texts,Y
    STA text_ptr
    LDA menu_texts+1,Y
    STA text_ptr+1
    RTS

title_frame:
    PAD_PRESSED PAD_START
    BEQ .menu
    LDA rng                     ; the moment of START seeds the CPU's choices
    EOR nmi_count
    ORA #1
    STA rng
    JMP enter_play
.menu:
    PAD_PRESSED PAD_UP
    BEQ .down
    DEC menu_line
    BPL .down
    LDA #2
    STA menu_line
.down:
    PAD_PRESSED PAD_DOWN
    BEQ .change
    INC menu_line
    LDA menu_line
    CMP #3
    BCC .change
    LDA #0
    STA menu_line
.change:
    PAD_PRESSED PAD_LEFT | PAD_RIGHT | PAD_A
    BEQ .show
    LDX menu_line
    LDA cpu_black,X
    EOR #1
    STA cpu_black,X
    JSR menu_value_text
    JSR vbuf_text
    APU_SFX_START place_sfx
.show:
    ; pointer at the chosen line
    LDA menu_line
    ASL A
    ASL A
    ASL A
    ASL A                       ; 16 pixels per line
    CLC
    ADC #14*8-1
    STA OAM_SHADOW+POINTER_SPRITE*4
    LDA #TILE_POINTER
    STA OAM_SHADOW+POINTER_SPRITE*4+1
    LDA #SPR_PALETTE_1
    STA OAM_SHADOW+POINTER_SPRITE*4+2
    LDA #6*8
    STA OAM_SHADOW+POINTER_SPRITE*4+3
    ; PUSH START blinks
    LDA blink
    AND #31
    BNE .done
    LDA #<TITLE_PUSH_START
    STA vaddr
    LDA #>TITLE_PUSH_START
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

