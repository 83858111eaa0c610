# Editor support under contrib/: the VS Code extension (grammar, language
# client, package), the Vim files, and the Debian package. Tests that need
# npm packages report themselves skipped (status 77) where the npm registry
# cannot be reached; the Vim test where vim is missing.
find_program(ZAVO_NODE node)
find_program(ZAVO_NPM npm)
find_program(ZAVO_BASH bash)
set(ZAVO_EDITORS_SRC ${CMAKE_CURRENT_LIST_DIR})
set(ZAVO_VSCODE_WORK ${CMAKE_BINARY_DIR}/editors/vscode)

if(ZAVO_NODE AND ZAVO_NPM AND ZAVO_BASH)
  # Installs the pinned npm packages (package-lock.json) into the build tree.
  add_test(NAME editors_vscode_setup
           COMMAND ${ZAVO_BASH} ${CMAKE_SOURCE_DIR}/contrib/vscode/package.sh --install-only ${ZAVO_VSCODE_WORK})
  set_tests_properties(editors_vscode_setup PROPERTIES FIXTURES_SETUP vscode_npm LABELS editors
                       SKIP_RETURN_CODE 77)

  add_test(NAME editors_vscode_grammar
           COMMAND ${ZAVO_NODE} ${ZAVO_EDITORS_SRC}/grammar_check.mjs
                   --modules ${ZAVO_VSCODE_WORK}/node_modules --root ${CMAKE_SOURCE_DIR})
  set_tests_properties(editors_vscode_grammar PROPERTIES FIXTURES_REQUIRED vscode_npm LABELS editors
                       SKIP_RETURN_CODE 77)

  add_test(NAME editors_vscode_package
           COMMAND ${ZAVO_BASH} ${ZAVO_EDITORS_SRC}/package_check.sh ${CMAKE_SOURCE_DIR} ${ZAVO_VSCODE_WORK})
  set_tests_properties(editors_vscode_package PROPERTIES FIXTURES_REQUIRED vscode_npm LABELS editors
                       SKIP_RETURN_CODE 77)

  add_test(NAME editors_vscode_client
           COMMAND ${ZAVO_NODE} ${ZAVO_EDITORS_SRC}/client_check.mjs --ext ${CMAKE_SOURCE_DIR}/contrib/vscode)
  set_tests_properties(editors_vscode_client PROPERTIES LABELS editors)
else()
  message(WARNING "node, npm or bash not found: the VS Code extension tests are not registered")
endif()

# The Vim syntax, filetype detection and filetype plugin in a headless vim
# (skipped where vim is missing).
if(ZAVO_NODE)
  add_test(NAME editors_vim
           COMMAND ${ZAVO_NODE} ${ZAVO_EDITORS_SRC}/vim_check.mjs --contrib ${CMAKE_SOURCE_DIR}/contrib
                   --root ${CMAKE_SOURCE_DIR})
  set_tests_properties(editors_vim PROPERTIES LABELS editors SKIP_RETURN_CODE 77)
endif()

# The Debian package made by CPack, unpacked and run (skipped without
# dpkg-deb and dpkg-shlibdeps).
if(ZAVO_BASH)
  add_test(NAME editors_deb_package COMMAND ${ZAVO_BASH} ${ZAVO_EDITORS_SRC}/deb_check.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(editors_deb_package PROPERTIES LABELS "editors;package" SKIP_RETURN_CODE 77)
endif()

# The README's screenshot shows what the grammar gives now: the committed
# HTML page it was taken from is made again and compared.
if(ZAVO_NODE AND ZAVO_NPM AND ZAVO_BASH)
  add_test(NAME editors_vscode_screenshot_current
           COMMAND ${ZAVO_NODE} ${ZAVO_EDITORS_SRC}/render_highlight.mjs
                   --modules ${ZAVO_VSCODE_WORK}/node_modules --root ${CMAKE_SOURCE_DIR}
                   --file examples/z80_feature_parity_demo.asm --lines 10-58
                   --check ${CMAKE_SOURCE_DIR}/docs/editors/highlight.html)
  set_tests_properties(editors_vscode_screenshot_current PROPERTIES FIXTURES_REQUIRED vscode_npm
                       LABELS editors SKIP_RETURN_CODE 77)
endif()

# Vim and the grammar agree on every token of the tree's sources.
if(ZAVO_NODE AND ZAVO_NPM AND ZAVO_BASH)
  add_test(NAME editors_vim_agrees_with_grammar
           COMMAND ${ZAVO_NODE} ${ZAVO_EDITORS_SRC}/vim_agrees_check.mjs
                   --modules ${ZAVO_VSCODE_WORK}/node_modules --root ${CMAKE_SOURCE_DIR})
  set_tests_properties(editors_vim_agrees_with_grammar PROPERTIES FIXTURES_REQUIRED vscode_npm
                       LABELS editors SKIP_RETURN_CODE 77)
endif()
