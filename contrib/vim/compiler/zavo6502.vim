" Vim compiler file
" Compiler:    zavo6502 (6502/NES assembler and project tool)
"
" Use it with  :compiler zavo6502  and  :make  (builds the project in the
" current directory), or set makeprg to an asm command line. Put the folder
" that holds this compiler/ directory on 'runtimepath', for example
"   set runtimepath+=/usr/local/lib/zavo6502/contrib/vim
"
" The program reports errors as
"   ERROR: pass 1: /path/main.asm:12: unknown instruction: FOO
"   ERROR: /path/main.asm:12: undefined symbol: x in expression: x
" followed by source context lines and hints, which are skipped. An error
" line without a file and line number is kept as a plain message.

if exists("current_compiler")
  finish
endif
let current_compiler = "zavo6502"

if exists(":CompilerSet") != 2
  command -nargs=* CompilerSet setlocal <args>
endif

let s:cpo_save = &cpo
set cpo&vim

CompilerSet makeprg=zavo6502\ build
CompilerSet errorformat=
      \ERROR:\ pass\ %*\\d:\ %f:%l:\ %m,
      \ERROR:\ %f:%l:\ %m,
      \%+GERROR:\ %m,
      \%-G%.%#

let &cpo = s:cpo_save
unlet s:cpo_save
