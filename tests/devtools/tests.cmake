# Developer tooling around the program: make with the build's depfile, PNG
# tiles in a project shown by the emulator, and the editor error patterns
# under contrib/.
find_program(ZAVO_MAKE make)
find_program(ZAVO_BASH bash)
set(ZAVO_DEVTOOLS_DIR ${CMAKE_CURRENT_LIST_DIR})

if(ZAVO_MAKE AND ZAVO_BASH)
  add_test(NAME devtools_make_depfile
           COMMAND ${ZAVO_BASH} ${ZAVO_DEVTOOLS_DIR}/make_depfile_check.sh ${ZAVO_STAGE_DIR} ${ZAVO_MAKE})
  set_tests_properties(devtools_make_depfile PROPERTIES LABELS devtools)
else()
  message(WARNING "make or bash not found: the depfile test with make is not registered")
endif()

# The example project whose CHR comes from a PNG, shown in jsnes (installed
# into build/emulator by the emulator tests' jsnes fixture).
find_program(ZAVO_NODE node)
find_program(ZAVO_NPM npm)
if(ZAVO_NODE AND ZAVO_NPM)
  add_test(NAME devtools_png_project
           COMMAND ${ZAVO_NODE} ${ZAVO_DEVTOOLS_DIR}/png_project_check.mjs
                   --zavo ${ZAVO_STAGE_DIR}/zavo6502
                   --modules ${CMAKE_BINARY_DIR}/emulator/node_modules)
  set_tests_properties(devtools_png_project PROPERTIES FIXTURES_REQUIRED jsnes LABELS "devtools;emulator")

  # The editor files as staged beside the program. The Vim check reports
  # itself skipped (status 77) where vim is not installed.
  foreach(editor vscode vim)
    add_test(NAME devtools_editor_${editor}
             COMMAND ${ZAVO_NODE} ${ZAVO_DEVTOOLS_DIR}/editor_patterns_check.mjs
                     --zavo ${ZAVO_STAGE_DIR}/zavo6502 --contrib ${ZAVO_STAGE_DIR}/contrib
                     --editor ${editor})
    set_tests_properties(devtools_editor_${editor} PROPERTIES LABELS devtools SKIP_RETURN_CODE 77)
  endforeach()
endif()
