# The language server: its pieces, and the real zavo6502-lsp driven over
# pipes by a small client (and by Neovim's own client where nvim exists).
set(ZAVO_LSP_TESTS ${CMAKE_CURRENT_LIST_DIR})
add_executable(zavo_lsp_unit_tests ${ZAVO_LSP_TESTS}/lsp_unit_test.cpp)
target_link_libraries(zavo_lsp_unit_tests PRIVATE zavo_lsp GTest::gtest_main)
gtest_discover_tests(zavo_lsp_unit_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS lsp)
