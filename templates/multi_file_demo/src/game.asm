; game.asm - the game logic: a figure that the D-pad moves.

game_init:
    LDA #124
    STA player_x
    LDA #116
    STA player_y
    OAM_SET16 0, 116, PLAYER_TILE, SPR_PALETTE_0, 124
    RTS

game_update:
    PAD_HELD PAD_LEFT
    BEQ .right
    DEC player_x
.right:
    PAD_HELD PAD_RIGHT
    BEQ .up
    INC player_x
.up:
    PAD_HELD PAD_UP
    BEQ .down
    DEC player_y
.down:
    PAD_HELD PAD_DOWN
    BEQ .place
    INC player_y
.place:
    OAM_POS16 0, player_y, player_x
    RTS

    PAD_ROUTINES
