# The Debian package: `cpack -G DEB` in the build directory makes
# zavo6502_<version>_<arch>.deb with the installed layout under /usr
# (/usr/lib/zavo6502 and the links /usr/bin/zavo6502 and /usr/bin/zavo6502-lsp).
# Its shared-library
# dependencies come from dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zavo6502)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ZAVO6502")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "6502 assembler and project tool for NES/Famicom homebrew (NROM)")
# The long description; CPack puts the summary above it as the first line.
set(CPACK_PACKAGE_DESCRIPTION
    "ZAVO6502 is a command-line development tool for NES/Famicom homebrew on the
NROM board: a multi-pass NMOS 6502 assembler (includes, macros, local labels,
pseudo-instructions, segments, listings, maps, Intel HEX, depfiles), a project
system (new, build, run, audit), a tiny MML music compiler, project
templates, an SDK of include files and examples.

Editor support: the language server zavo6502-lsp (errors, hover, definition,
references, symbols, rename and completion in any LSP editor), and in
/usr/lib/zavo6502/contrib Vim syntax, filetype and compiler plugins and the
sources of a VS Code extension.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "ZAVO6502 developers <zavo6502@localhost>")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fceux | nestopia | mednafen")
set(CPACK_STRIP_FILES ON)
# cpack and the install target package what the build made instead of running
# the build first: that build would stage the data directories afresh while
# tests read them (the package test runs beside the others).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)
