# Emulator tests: every template's ROM and a hand-written NROM program run
# headless in jsnes (installed by the setup test into the build tree) and are
# checked for what they show and play.
find_program(ZAVO_NODE node)
find_program(ZAVO_NPM npm)
if(ZAVO_NODE AND ZAVO_NPM)
  set(ZAVO_EMULATOR_DIR ${CMAKE_BINARY_DIR}/emulator)
  set(ZAVO_EMULATOR_SRC ${CMAKE_CURRENT_LIST_DIR})
  add_test(NAME emulator_setup
           COMMAND ${ZAVO_NODE} ${ZAVO_EMULATOR_SRC}/setup.mjs ${ZAVO_EMULATOR_DIR})
  set_tests_properties(emulator_setup PROPERTIES FIXTURES_SETUP jsnes LABELS emulator)

  foreach(template hello sprite pad sound ppu chr_sprite text scroll mml_sound
                   multi_file_demo diagnostics_demo)
    add_test(NAME emulator_template_${template}
             COMMAND ${ZAVO_NODE} ${ZAVO_EMULATOR_SRC}/template_check.mjs
                     --zavo ${ZAVO_STAGE_DIR}/zavo6502
                     --modules ${ZAVO_EMULATOR_DIR}/node_modules
                     --template ${template})
    set_tests_properties(emulator_template_${template} PROPERTIES
                         FIXTURES_REQUIRED jsnes LABELS emulator)
  endforeach()

  add_test(NAME emulator_nrom_program
           COMMAND ${ZAVO_NODE} ${ZAVO_EMULATOR_SRC}/nrom_program_check.mjs
                   --zavo ${ZAVO_STAGE_DIR}/zavo6502
                   --modules ${ZAVO_EMULATOR_DIR}/node_modules)
  set_tests_properties(emulator_nrom_program PROPERTIES FIXTURES_REQUIRED jsnes LABELS emulator)

  # The games in FCEUX as well, screenshots in build/fceux-shots; skipped
  # where FCEUX or xvfb-run is missing.
  add_test(NAME emulator_fceux_games
           COMMAND ${ZAVO_NODE} ${ZAVO_EMULATOR_SRC}/fceux_check.mjs
                   --zavo ${ZAVO_STAGE_DIR}/zavo6502
                   --modules ${ZAVO_EMULATOR_DIR}/node_modules
                   --out ${CMAKE_BINARY_DIR}/fceux-shots)
  set_tests_properties(emulator_fceux_games PROPERTIES FIXTURES_REQUIRED jsnes LABELS emulator
                       SKIP_RETURN_CODE 77 TIMEOUT 900)
else()
  message(WARNING "node or npm not found: the emulator tests are not registered")
endif()

