# map_collision: each part of the check is its own test so that every process
# stays short; all make and build the template with the real program.
foreach(part project play route ground ends random)
  add_test(NAME game_map_collision_${part}
           COMMAND ${ZAVO_NODE} ${ZAVO_GAMES_TEST_DIR}/map_collision/map_collision_check.mjs
                   --zavo ${ZAVO_STAGE_DIR}/zavo6502
                   --modules ${ZAVO_EMULATOR_DIR}/node_modules
                   --part ${part})
  set_tests_properties(game_map_collision_${part} PROPERTIES
                       FIXTURES_REQUIRED jsnes LABELS emulator)
endforeach()

# The generator of the level's nametables, on small recipes of its own.
add_test(NAME game_map_collision_metatile_tool
         COMMAND ${ZAVO_NODE} ${ZAVO_GAMES_TEST_DIR}/map_collision/metatile_tool_check.mjs
                 --tool $<TARGET_FILE:metatile_map_build>)
