" Vim filetype plugin for zavo6502 sources: ; comments, names with
" underscores and local .labels as words, and :make through zavo6502 build.
" A .asm file first becomes "asm" and only then zavo6502 (ftdetect), and not
" every asm plugin clears b:did_ftplugin behind it: keep a flag of our own.
if get(b:, "did_zavo6502_ftplugin", 0)
  finish
endif
let b:did_ftplugin = 1
let b:did_zavo6502_ftplugin = 1

let s:cpo_save = &cpo
set cpo&vim

setlocal commentstring=;\ %s
setlocal comments=:;
setlocal formatoptions-=t formatoptions+=croql
setlocal iskeyword=@,48-57,_,.
compiler zavo6502

let b:undo_ftplugin = "setlocal commentstring< comments< formatoptions< iskeyword< makeprg< errorformat<"
      \ . " | unlet! b:current_compiler b:did_zavo6502_ftplugin"

let &cpo = s:cpo_save
unlet s:cpo_save
