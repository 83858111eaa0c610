# galaxy_shooter and shooter_sdk: the same game twice, checked in jsnes with
# scripted and random input, compared with each other, and their file lists
# and prebuilt build/ files checked against what the program makes.
set(ZAVO_SHOOTER_DIR ${ZAVO_GAMES_TEST_DIR}/galaxy_shooter)
foreach(template galaxy_shooter shooter_sdk)
  foreach(check play alive)
    add_test(NAME game_${template}_${check}
             COMMAND ${ZAVO_NODE} ${ZAVO_SHOOTER_DIR}/shooter_${check}_check.mjs
                     --zavo ${ZAVO_STAGE_DIR}/zavo6502
                     --modules ${ZAVO_EMULATOR_DIR}/node_modules
                     --template ${template})
    set_tests_properties(game_${template}_${check} PROPERTIES
                         FIXTURES_REQUIRED jsnes LABELS emulator)
  endforeach()
endforeach()

add_test(NAME game_shooter_alike
         COMMAND ${ZAVO_NODE} ${ZAVO_SHOOTER_DIR}/shooter_alike_check.mjs
                 --zavo ${ZAVO_STAGE_DIR}/zavo6502
                 --modules ${ZAVO_EMULATOR_DIR}/node_modules)
set_tests_properties(game_shooter_alike PROPERTIES FIXTURES_REQUIRED jsnes LABELS emulator)

add_test(NAME game_shooter_template_files
         COMMAND ${ZAVO_NODE} ${ZAVO_SHOOTER_DIR}/shooter_files_check.mjs
                 --zavo ${ZAVO_STAGE_DIR}/zavo6502)

# The prebuilt build/{{PROJECT_NAME}}.* files and the music .inc files the
# templates carry equal what the program builds now.
add_test(NAME game_shooter_prebuilt_current
         COMMAND ${CMAKE_SOURCE_DIR}/scripts/regen-template-builds.sh --check
                 --zavo ${ZAVO_STAGE_DIR}/zavo6502)

add_test(NAME game_shooter_gallery
         COMMAND ${ZAVO_NODE} ${ZAVO_SHOOTER_DIR}/shooter_gallery_check.mjs
                 --zavo ${ZAVO_STAGE_DIR}/zavo6502
                 --modules ${ZAVO_EMULATOR_DIR}/node_modules)
set_tests_properties(game_shooter_gallery PROPERTIES FIXTURES_REQUIRED jsnes LABELS emulator)
