#!/usr/bin/env bash
# Fresh machine to a built ROM: install what is missing, build, then create a
# project from a template and build it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DZAVO_TESTS=OFF >/dev/null
cmake --build "$root/build" -j"$(nproc)" >/dev/null
zavo="$root/build/stage/zavo6502"
echo "built $zavo"
# The main job: a new project from a template, built into an NES ROM.
demo="$root/build/demo/mygame"
rm -rf "$demo"
mkdir -p "$(dirname "$demo")"
"$zavo" new "$demo" --template sprite
"$zavo" build "$demo"
echo "ROM written to $demo/build/mygame.nes"
