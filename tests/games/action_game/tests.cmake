# action_game: a scripted game (title, running, jumping, the wall, a hole,
# coins, a stomp, the goal, GAME OVER) and a long run of random buttons.
foreach(check play random)
  add_test(NAME game_action_game_${check}
           COMMAND ${ZAVO_NODE} ${ZAVO_GAMES_TEST_DIR}/action_game/${check}_check.mjs
                   --zavo ${ZAVO_STAGE_DIR}/zavo6502
                   --modules ${ZAVO_EMULATOR_DIR}/node_modules)
  set_tests_properties(game_action_game_${check} PROPERTIES
                       FIXTURES_REQUIRED jsnes LABELS emulator)
endforeach()
