# The prebuilt outputs in examples/ must be what the current program makes of
# the example sources (scripts/regen-examples.sh rebuilds them).
add_test(NAME examples_prebuilt_current
         COMMAND ${CMAKE_SOURCE_DIR}/scripts/regen-examples.sh --check --zavo ${ZAVO_STAGE_DIR}/zavo6502)
