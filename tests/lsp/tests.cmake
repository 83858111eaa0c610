# The language server: its pieces, and the real zavo6502-lsp driven over
# pipes by a small client (and by Neovim's own client where nvim exists).
set(ZAVO_LSP_TESTS ${CMAKE_CURRENT_LIST_DIR})
add_executable(zavo_lsp_unit_tests ${ZAVO_LSP_TESTS}/lsp_unit_test.cpp)
target_link_libraries(zavo_lsp_unit_tests PRIVATE zavo_lsp GTest::gtest_main)
gtest_discover_tests(zavo_lsp_unit_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS lsp)

add_executable(zavo_lsp_e2e_tests ${ZAVO_LSP_TESTS}/lsp_e2e_test.cpp ${ZAVO_LSP_TESTS}/lsp_client.cpp)
target_link_libraries(zavo_lsp_e2e_tests PRIVATE zavo_test_support nlohmann_json::nlohmann_json
                      GTest::gtest_main)
target_compile_definitions(zavo_lsp_e2e_tests PRIVATE
  ZAVO_LSP_BIN="${ZAVO_STAGE_DIR}/zavo6502-lsp" ZAVO_STAGE_DIR="${ZAVO_STAGE_DIR}")
add_dependencies(zavo_lsp_e2e_tests zavo6502 zavo6502-lsp)
gtest_discover_tests(zavo_lsp_e2e_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS lsp)

add_executable(zavo_lsp_nvim_tests ${ZAVO_LSP_TESTS}/lsp_nvim_test.cpp ${ZAVO_LSP_TESTS}/lsp_client.cpp)
target_link_libraries(zavo_lsp_nvim_tests PRIVATE zavo_test_support nlohmann_json::nlohmann_json
                      GTest::gtest_main)
target_compile_definitions(zavo_lsp_nvim_tests PRIVATE
  ZAVO_LSP_BIN="${ZAVO_STAGE_DIR}/zavo6502-lsp" ZAVO_STAGE_DIR="${ZAVO_STAGE_DIR}"
  ZAVO_LSP_TEST_DIR="${ZAVO_LSP_TESTS}")
add_dependencies(zavo_lsp_nvim_tests zavo6502 zavo6502-lsp)
gtest_discover_tests(zavo_lsp_nvim_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS lsp)
