# The block breaker templates, block_breaker and block_breaker_sdk: each is
# made, built and played in jsnes (title, play, blocks, demo, GAME OVER,
# sound), each runs 20,000 frames of random input, an autopilot clears a
# full stage 1 in each, and the two must play alike on the same input.
set(ZAVO_BREAKER_TEST_DIR ${ZAVO_GAMES_TEST_DIR}/block_breaker)
foreach(template block_breaker block_breaker_sdk)
  foreach(check check alive clear)
    add_test(NAME game_${template}_${check}
             COMMAND ${ZAVO_NODE} ${ZAVO_BREAKER_TEST_DIR}/breaker_${check}.mjs
                     --zavo ${ZAVO_STAGE_DIR}/zavo6502
                     --modules ${ZAVO_EMULATOR_DIR}/node_modules
                     --template ${template})
    set_tests_properties(game_${template}_${check} PROPERTIES
                         FIXTURES_REQUIRED jsnes LABELS emulator)
  endforeach()
endforeach()
add_test(NAME game_block_breaker_alike
         COMMAND ${ZAVO_NODE} ${ZAVO_BREAKER_TEST_DIR}/breaker_alike.mjs
                 --zavo ${ZAVO_STAGE_DIR}/zavo6502
                 --modules ${ZAVO_EMULATOR_DIR}/node_modules)
set_tests_properties(game_block_breaker_alike PROPERTIES
                     FIXTURES_REQUIRED jsnes LABELS emulator)
