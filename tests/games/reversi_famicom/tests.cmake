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

# The example project's sources, MML tables and prebuilt outputs are what
# scripts/regen-reversi-example.sh makes with the current program.
add_test(NAME reversi_example_current
         COMMAND ${CMAKE_SOURCE_DIR}/scripts/regen-reversi-example.sh --check --zavo ${ZAVO_STAGE_DIR}/zavo6502)
# cmake --install carries examples_v2_1_7; doctor and list see it there.
add_test(NAME reversi_example_installed
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/install_check.sh ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR})
