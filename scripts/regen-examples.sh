#!/usr/bin/env bash
# Rebuilds the prebuilt outputs in examples/ (images, symbol files, listings,
# map files, one Intel HEX file) with the given program.
#   scripts/regen-examples.sh [--zavo BIN] [--check]
# --zavo names the program (default: build/stage/zavo6502); --check writes
# nothing and fails when a committed output differs from what the program
# makes now.
# The examples are assembled inside a copy of the installation, exactly as the
# help topic "examples" shows (from the installation directory, -I lib); the
# map files, which name the dependencies by absolute path, are then written as
# if that installation were /opt/zavo6502, so no build machine's path appears.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
zavo="$root/build/stage/zavo6502"
check=0
while (($#)); do
  case "$1" in
    --zavo) zavo=$2; shift 2 ;;
    --check) check=1; shift ;;
    *) echo "usage: $0 [--zavo BIN] [--check]" >&2; exit 2 ;;
  esac
done
[ -x "$zavo" ] || { echo "missing program $zavo (build the project first)" >&2; exit 1; }
neutral=/opt/zavo6502
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
install="$(realpath "$scratch")/zavo6502"
mkdir -p "$install/examples"
cp "$zavo" "$install/zavo6502"
cp -R "$root/sdk" "$root/lib" "$install/"
cp "$root/examples/"*.asm "$root/examples/"*.inc "$root/examples/"*.bin "$install/examples/"

outputs=()
assemble() {  # name, image extension, extra options...
  local name=$1 ext=$2
  shift 2
  (cd "$install" && ./zavo6502 asm "examples/$name.asm" -o "examples/$name.$ext" -I lib \
     --symbols "examples/$name.sym" --listing "examples/$name.lst" --map "examples/$name.map" "$@" >/dev/null)
  outputs+=("$name.$ext" "$name.sym" "$name.lst" "$name.map")
}
assemble hello_nes nes
assemble pseudo_demo bin
assemble z80_feature_parity_demo bin --hex examples/z80_feature_parity_demo.hex
outputs+=(z80_feature_parity_demo.hex)

for f in "$install"/examples/*.map; do
  sed -i "s|$install/|$neutral/|g" "$f"
done

stale=0
for f in "${outputs[@]}"; do
  if ((check)); then
    if ! cmp -s "$install/examples/$f" "$root/examples/$f"; then echo "stale: examples/$f"; stale=1; fi
  else
    cp "$install/examples/$f" "$root/examples/$f"
  fi
done
if ((check)); then
  ((stale == 0)) || { echo "run scripts/regen-examples.sh to regenerate" >&2; exit 1; }
  echo "prebuilt examples are current"
fi
