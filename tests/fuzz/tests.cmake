# Ordinary test runs replay, through each fuzz target's entry function, every
# input that once made a target fail (tests/fuzz/regressions/TARGET) and the
# target's seed inputs from the source tree.
include(${CMAKE_CURRENT_LIST_DIR}/targets.cmake)
set(ZAVO_FUZZ_SEEDS_expr ${ZAVO_FUZZ_DIR}/seeds/expr)
set(ZAVO_FUZZ_SEEDS_assembler ${CMAKE_SOURCE_DIR}/examples ${CMAKE_SOURCE_DIR}/sdk/nes
    ${CMAKE_SOURCE_DIR}/tests/emulator/nrom_program)
set(ZAVO_FUZZ_SEEDS_text_stages ${ZAVO_FUZZ_SEEDS_assembler})
set(ZAVO_FUZZ_SEEDS_mml ${ZAVO_FUZZ_DIR}/seeds/mml)
set(ZAVO_FUZZ_SEEDS_project ${ZAVO_FUZZ_DIR}/seeds/project)
set(ZAVO_FUZZ_SEEDS_options ${ZAVO_FUZZ_DIR}/seeds/options)
set(ZAVO_FUZZ_SEEDS_lsp ${ZAVO_FUZZ_DIR}/seeds/lsp)
set(ZAVO_FUZZ_SEEDS_chr_png ${ZAVO_FUZZ_DIR}/seeds/chr_png ${CMAKE_SOURCE_DIR}/tests/devtools/png_project/assets/chr)
foreach(t ${ZAVO_FUZZ_TARGETS})
  add_executable(fuzz_replay_${t} ${ZAVO_FUZZ_DIR}/fuzz_${t}.cpp ${ZAVO_FUZZ_DIR}/fuzz_input.cpp
                 ${ZAVO_FUZZ_DIR}/replay_main.cpp)
  target_include_directories(fuzz_replay_${t} PRIVATE ${ZAVO_FUZZ_DIR})
  target_compile_definitions(fuzz_replay_${t} PRIVATE ZAVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_link_libraries(fuzz_replay_${t} PRIVATE zavo_core)
  if(t STREQUAL lsp)
    target_link_libraries(fuzz_replay_${t} PRIVATE zavo_lsp)
  endif()
  set(inputs ${ZAVO_FUZZ_SEEDS_${t}})
  if(EXISTS ${ZAVO_FUZZ_DIR}/regressions/${t})
    list(APPEND inputs ${ZAVO_FUZZ_DIR}/regressions/${t})
  endif()
  add_test(NAME fuzz_replay_${t} COMMAND fuzz_replay_${t} ${inputs})
  set_tests_properties(fuzz_replay_${t} PROPERTIES LABELS fuzz TIMEOUT 300)
endforeach()
