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
