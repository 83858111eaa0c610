#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build and the tests need and
# this machine does not have yet.
set -euo pipefail
packages=(g++ cmake make pkg-config ccache libutf8proc-dev libfmt-dev libabsl-dev libpng-dev googletest libgtest-dev
          nlohmann-json3-dev
          cc65 binutils clang libclang-rt-14-dev vim dpkg-dev file)
missing=()
for p in "${packages[@]}"; do
  [[ $(dpkg-query -W -f='${Status}' "$p" 2>/dev/null) == "install ok installed" ]] || missing+=("$p")
done
# Node.js may come from another source that bundles npm; only ask Debian for
# it when the commands are missing.
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi
# FCEUX under a virtual X server for the accurate-emulator check of the games,
# and 64tass, the benchmark's peer, and Neovim for the language server's
# real-client test; without them those checks report themselves skipped and
# the benchmark measures zavo6502 alone, so a failed install here does not
# stop anything.
optional=()
for p in fceux xvfb xauth 64tass neovim; do
  [[ $(dpkg-query -W -f='${Status}' "$p" 2>/dev/null) == "install ok installed" ]] || optional+=("$p")
done
if ((${#optional[@]})); then
  echo "installing (optional): ${optional[*]}"
  { "${sudo_cmd[@]}" apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
      "${optional[@]}" >/dev/null; } ||
    echo "could not install ${optional[*]}: the checks that need them are skipped" >&2
fi
