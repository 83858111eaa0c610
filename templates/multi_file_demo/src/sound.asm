; sound.asm - the sound hooks: A plays a beep whose pitch climbs with every
; press. Music would go here too (APU_MUSIC_ROUTINES, see help mml).

sound_update:
    PAD_PRESSED PAD_A
    BEQ .quiet
    INC beeps
    LDA beeps
    AND #7
    TAX
    LDA #$9C                    ; pulse 2: 50% duty, volume 12
    STA SQ2_VOL
    LDA #$08
    STA SQ2_SWEEP
    LDA beep_timers,X
    STA SQ2_LO
    LDA #$20                    ; timer high bits 0, length index 4
    STA SQ2_HI
.quiet:
    RTS

beep_timers:
    .byte $FD, $E1, $D5, $BD, $A9, $9F, $8E, $7E
