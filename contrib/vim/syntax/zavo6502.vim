" Vim syntax file
" Language:    zavo6502 assembly (NMOS 6502, NES/Famicom)
"
" The first word of a statement (after any labels) decides what it is: a
" mnemonic, a directive, a pseudo-instruction, or else a macro call. The
" statement patterns therefore start at the line start or at a label's colon,
" and words in operands, strings and comments are never taken for mnemonics.

if exists("b:current_syntax")
  finish
endif

let s:cpo_save = &cpo
set cpo&vim

syn case match
" Word boundaries as the assembler sees names, whatever 'iskeyword' says.
syn iskeyword @,48-57,_

" Operands.
syn match zavo6502Identifier "\<\h\w*\>"
syn match zavo6502LocalRef   "\%(\w\|\.\)\@1<!\.\h\w*\>"
syn match zavo6502Operator   "<<\|>>\|<=\|>=\|==\|!=\|//\|\*\*\|[-+*/%&|^~<>=]"
syn match zavo6502Operator   "\<\%(and\|or\|not\)\>"
syn match zavo6502Boolean    "\<\%(True\|False\)\>"
syn match zavo6502Immediate  "#"
syn match zavo6502MacroParam "\\\d\+"
" < and > select a byte only at the start of an expression: after the
" statement's first word, NAME =, DEFINE NAME, NAME EQU, #, a comma or (.
syn match zavo6502ByteSel    "\%(\%([#,(]\|\%(^\|:\)\s*\%(\.\=\h\w*\s\|\h\w*\s*=\|\c\.\=define\s\+\h\w*\s\|\h\w*\s\+\c\.\=equ\s\)\)\s*\)\@<=[<>]\%([<>=]\)\@!"
" * at the start of an expression is the location counter.
syn match zavo6502PC         "\%(\%([#,(<>]\|\%(^\|:\)\s*\%(\.\=\h\w*\s\|\h\w*\s*=\|\c\.\=define\s\+\h\w*\s\|\h\w*\s\+\c\.\=equ\s\)\)\s*\)\@<=\*"
syn match zavo6502Register   ",\s*\zs[xXyY]\>\ze\s*\%()\|;\|$\)"
syn match zavo6502Register   "\c\%(\%(^\|:\)\s*\%(asl\|lsr\|rol\|ror\|push\|pop\)\s\+\)\@<=[axy]\ze\s*\%(;\|$\)"

" Numbers: $FF, 0FFh, 0xFF, 0o17, %1010, 0b1010, decimal (with _ between digits).
syn match zavo6502Number "\<\%(0\+\|[1-9]\%(_\=\d\)*\)\>"
syn match zavo6502Number "\$\x\+\>"
syn match zavo6502Number "\<\x\+h\>"
syn match zavo6502Number "\<0[xX]\%(_\=\x\)\+\>"
syn match zavo6502Number "\<0[oO]\%(_\=\o\)\+\>"
syn match zavo6502Number "\<0[bB]\%(_\=[01]\)\+\>"
syn match zavo6502Number "%[01]\+\>"

" Strings and character constants; an unclosed string runs to the line end.
syn match  zavo6502Escape contained "\\\%([\\'\"abfnrtv]\|\o\{1,3}\|x\x\{2}\|u\x\{4}\|U\x\{8}\)"
syn region zavo6502String start=+"+ skip=+\\.+ end=+"\|$+ oneline contains=zavo6502Escape
syn region zavo6502String start=+'+ skip=+\\.+ end=+'\|$+ oneline contains=zavo6502Escape
syn match  zavo6502Char "'[^'\\]'"
syn match  zavo6502Char "'\\\%([\\'\"abfnrtv]\|\o\{1,3}\|x\x\{2}\|u\x\{4}\|U\x\{8}\|.\)'" contains=zavo6502Escape

" Statements. Later items win where several start at the same place, so the
" catch-all macro call comes first.
syn match zavo6502MacroCall   "\%(^\|:\)\s*\zs\h\w*\ze\%(\s\|;\|$\)"
syn match zavo6502BadDirective "\%(^\|:\)\s*\zs\.\h\w*\ze\%(\s\|;\|$\)"
syn match zavo6502Mnemonic    "\c\%(^\|:\)\s*\zs\<\%(adc\|and\|asl\|bcc\|bcs\|beq\|bit\|bmi\|bne\|bpl\|brk\|bvc\|bvs\|clc\|cld\|cli\|clv\|cmp\|cpx\|cpy\|dec\|dex\|dey\|eor\|inc\|inx\|iny\|jmp\|jsr\|lda\|ldx\|ldy\|lsr\|nop\|ora\|pha\|php\|pla\|plp\|rol\|ror\|rti\|rts\|sbc\|sec\|sed\|sei\|sta\|stx\|sty\|tax\|tay\|tsx\|txa\|txs\|tya\)\ze\%(\s\|;\|$\)"
syn match zavo6502Pseudo      "\c\%(^\|:\)\s*\zs\<\%(push\|pop\|inc16\|dec16\|mov16\|memcpy\|clear\)\ze\%(\s\|;\|$\)"
syn match zavo6502Directive   "\c\%(^\|:\)\s*\zs\.\=\<\%(segment\|org\|byte\|db\|dm\|word\|dw\|ascii\|text\|res\|ds\|incbin\|align\|assert\|end\|macro\|endmacro\|endm\|define\|equ\|inesprg\|ineschr\|inesmap\|inesmir\)\ze\%(\s\|;\|$\)"
syn match zavo6502Option      "\c\<\%(origin\|size\|fill\)\ze\s*="
syn match zavo6502Conditional "\c\%(^\|:\)\s*\zs\.\=\<\%(if\|else\|endif\)\ze\%(\s\|;\|$\)"
syn match zavo6502Include     "\c\%(^\|:\)\s*\zs\.\=\<include\ze\%(\s\|;\|$\)"

" Constant definitions: NAME = expr, DEFINE NAME expr, NAME EQU expr.
syn match zavo6502Constant "\%(^\|:\)\s*\zs\h\w*\ze\s*=\%(=\)\@!"
syn match zavo6502Constant "\c\%(\%(^\|:\)\s*\.\=define\s\+\)\@<=\h\w*"
syn match zavo6502Define   "\c\%(^\|:\)\s*\zs\.\=define\ze\s"
syn match zavo6502Constant "\c\%(^\|:\)\s*\zs\h\w*\ze\s\+\.\=equ\>"
syn match zavo6502Define   "\c\%(\%(^\|:\)\s*\h\w*\s\+\)\@<=\.\=equ\>"

" Macro definitions: MACRO name params ... ENDM.
syn match zavo6502Macro      "\c^\s*\zs\.\=macro\ze\s\+\w"
syn match zavo6502MacroName  "\c\%(^\s*\.\=macro\s\+\)\@<=\w\+"
syn match zavo6502MacroParam "\c\%(^\s*\.\=macro\s\+\w\+\W[^;]*\)\@<=\<\h\w*\>"
syn match zavo6502Macro      "\c^\s*\zs\.\=\%(endmacro\|endm\)\ze\s*\%(;\|$\)"

" Labels: global, and local ones with a leading full stop.
syn match zavo6502Label      "\%(^\|:\)\s*\zs\h\w*\ze\s*:"
syn match zavo6502LocalLabel "\%(^\|:\)\s*\zs\.\h\w*\ze\s*:"

syn keyword zavo6502Todo contained TODO FIXME XXX NOTE
syn match zavo6502Comment ";.*$" contains=zavo6502Todo,@Spell

hi def link zavo6502Comment      Comment
hi def link zavo6502Todo         Todo
hi def link zavo6502String       String
hi def link zavo6502Char         Character
hi def link zavo6502Escape       SpecialChar
hi def link zavo6502Number       Number
hi def link zavo6502Boolean      Boolean
hi def link zavo6502Label        Label
hi def link zavo6502LocalLabel   Label
hi def link zavo6502LocalRef     Identifier
hi def link zavo6502Identifier   Normal
hi def link zavo6502Mnemonic     Statement
hi def link zavo6502Pseudo       Keyword
hi def link zavo6502Directive    PreProc
hi def link zavo6502Option       Type
hi def link zavo6502Define       Define
hi def link zavo6502Constant     Constant
hi def link zavo6502Conditional  PreCondit
hi def link zavo6502Include      Include
hi def link zavo6502Macro        Macro
hi def link zavo6502MacroName    Function
hi def link zavo6502MacroCall    Function
hi def link zavo6502MacroParam   Identifier
hi def link zavo6502Operator     Operator
hi def link zavo6502Immediate    Operator
hi def link zavo6502ByteSel      Special
hi def link zavo6502PC           Special
hi def link zavo6502Register     Type
hi def link zavo6502BadDirective Error

let b:current_syntax = "zavo6502"

let &cpo = s:cpo_save
unlet s:cpo_save
