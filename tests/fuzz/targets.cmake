# The fuzz targets: one source each, all sharing fuzz_input.cpp.
set(ZAVO_FUZZ_TARGETS expr assembler text_stages mml project options chr_png lsp)
set(ZAVO_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
