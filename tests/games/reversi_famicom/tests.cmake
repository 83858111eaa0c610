# reversi_famicom: the template built by the real program and run in jsnes;
# one test per part so each stays well under the time limit.
foreach(part files rules play cpu alive)
  add_test(NAME game_reversi_famicom_${part}
           COMMAND ${ZAVO_NODE} ${CMAKE_CURRENT_LIST_DIR}/reversi_check.mjs
                   --zavo ${ZAVO_STAGE_DIR}/zavo6502
                   --modules ${ZAVO_EMULATOR_DIR}/node_modules
                   --part ${part})
  set_tests_properties(game_reversi_famicom_${part} PROPERTIES
                       FIXTURES_REQUIRED jsnes LABELS emulator)
endforeach()
