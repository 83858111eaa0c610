# Game templates: each game keeps its emulator checks in its own folder,
# tests/games/GAME/, registered by that folder's tests.cmake. They need the
# jsnes fixture of tests/emulator and run only where node and npm are found.
if(ZAVO_NODE AND ZAVO_NPM)
  set(ZAVO_GAMES_TEST_DIR ${CMAKE_CURRENT_LIST_DIR})
  file(GLOB ZAVO_GAME_TEST_CMAKE CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*/tests.cmake)
  foreach(f ${ZAVO_GAME_TEST_CMAKE})
    include(${f})
  endforeach()
endif()

# Every game answers START on its title within 10 frames and begins play
# within 5 s.
if(ZAVO_NODE AND ZAVO_NPM)
  foreach(template side_scroll action_game map_collision galaxy_shooter shooter_sdk block_breaker
                   block_breaker_sdk reversi_famicom)
    add_test(NAME game_${template}_start_response
             COMMAND ${ZAVO_NODE} ${CMAKE_CURRENT_LIST_DIR}/start_response_check.mjs
                     --zavo ${ZAVO_STAGE_DIR}/zavo6502
                     --modules ${ZAVO_EMULATOR_DIR}/node_modules
                     --template ${template})
    set_tests_properties(game_${template}_start_response PROPERTIES
                         FIXTURES_REQUIRED jsnes LABELS emulator)
  endforeach()
endif()

# The README's gallery must show the templates as they are now
# (node scripts/gallery.mjs regenerates it).
if(ZAVO_NODE AND ZAVO_NPM)
  add_test(NAME gallery_current
           COMMAND ${ZAVO_NODE} ${CMAKE_SOURCE_DIR}/scripts/gallery.mjs --check
                   --zavo ${ZAVO_STAGE_DIR}/zavo6502 --modules ${ZAVO_EMULATOR_DIR}/node_modules)
  set_tests_properties(gallery_current PROPERTIES FIXTURES_REQUIRED jsnes LABELS emulator)
endif()
