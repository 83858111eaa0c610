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
demo="$root/build/demo/hello_nes"
mkdir -p "$(dirname "$demo")"
"$zavo" asm "$root/examples/hello_nes.asm" -o "$demo.nes" --target nes-nrom
echo "ROM written to $demo.nes"
