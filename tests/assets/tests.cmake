# The templates' pattern tables and nametables must be what their drawings in
# tools/assets give (scripts/regen-assets.sh rebuilds them).
add_test(NAME assets_current
         COMMAND ${CMAKE_SOURCE_DIR}/scripts/regen-assets.sh --check --tools ${CMAKE_BINARY_DIR}/tools)
