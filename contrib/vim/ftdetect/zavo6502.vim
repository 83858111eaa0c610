" zavo6502 sources: .asm, .s and .inc files of a project, that is in a
" directory that holds zavo_project.toml or below one. Set
" g:zavo6502_all_asm to 1 to take every such file, in a project or not.
function! s:ZavoDetect() abort
  if get(g:, 'zavo6502_all_asm', 0)
        \ || findfile('zavo_project.toml', fnameescape(expand('<afile>:p:h')) . ';') !=# ''
    set filetype=zavo6502
  endif
endfunction
autocmd BufRead,BufNewFile *.asm,*.s,*.inc call s:ZavoDetect()
