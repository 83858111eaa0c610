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
