# side_scroll: the template made and built with the real program, then played
# headless in jsnes: title, walking and scrolling under a fixed status line,
# jumping, sounds, both endings, and a long run of random input.
foreach(part play random)
  add_test(NAME games_side_scroll_${part}
           COMMAND ${ZAVO_NODE} ${ZAVO_GAMES_TEST_DIR}/side_scroll/side_scroll_check.mjs
                   --zavo ${ZAVO_STAGE_DIR}/zavo6502
                   --modules ${ZAVO_EMULATOR_DIR}/node_modules
                   --part ${part})
  set_tests_properties(games_side_scroll_${part} PROPERTIES
                       FIXTURES_REQUIRED jsnes LABELS emulator)
endforeach()
