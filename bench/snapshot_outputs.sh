#!/usr/bin/env bash
# Assembles every template, every example, the test programs and the
# generated benchmark programs with all four companion files, keeping every
# output, message and exit status in one directory; run it before and after a
# change to the engine and compare the two directories (diff -r) byte for byte.
#   bench/snapshot_outputs.sh OUT_DIR [--zavo BIN] [--bench BIN]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: $0 OUT_DIR [--zavo BIN] [--bench BIN]}
shift
zavo="$root/build/stage/zavo6502"
bench="$root/build/bench/zavo_bench"
while (($#)); do
  case "$1" in
    --zavo) zavo=$2; shift 2 ;;
    --bench) bench=$2; shift 2 ;;
    *) echo "usage: $0 OUT_DIR [--zavo BIN] [--bench BIN]" >&2; exit 2 ;;
  esac
done
rm -rf "$out"
mkdir -p "$out"
out=$(realpath "$out")
# Fixed work places, so absolute paths written into map files agree between runs.
# Two runs at once would share that place, so the second waits for the first.
work=/tmp/zavo-snapshot-work
exec 9>"$work.lock"
if ! flock -n 9; then
  echo "waiting for another snapshot run to finish..." >&2
  flock 9
fi
rm -rf "$work"
mkdir -p "$work"
run() {  # name, command...
  local name=$1
  shift
  "$@" >"$out/$name.stdout" 2>"$out/$name.stderr"
  echo $? >"$out/$name.status"
}
for t in "$root"/templates/*/; do
  t=$(basename "$t")
  (cd "$work" && run "new-$t" "$zavo" new "p_$t" --template "$t")
  run "build-$t" "$zavo" build "$work/p_$t" --symbols --listing --map --hex
  mkdir -p "$out/p_$t"
  cp -R "$work/p_$t/build/." "$out/p_$t/" 2>/dev/null
done
mkdir -p "$work/examples"
cp -R "$root/examples/." "$work/examples/"
for a in "$work"/examples/*.asm; do
  b=$(basename "$a" .asm)
  (cd "$work/examples" && run "ex-$b" "$zavo" asm "$b.asm" -I "$root/lib" -o "$work/ex-$b.bin" \
     --symbols "$work/ex-$b.sym" --listing "$work/ex-$b.lst" --map "$work/ex-$b.map" \
     --hex "$work/ex-$b.hex")
done
for a in "$root"/tests/emulator/nrom_program/main.asm "$root"/tests/e2e/sdk/all_modules.asm; do
  b=$(basename "$(dirname "$a")")
  run "t-$b" "$zavo" asm "$a" --target nes-nrom -o "$work/t-$b.bin" --symbols "$work/t-$b.sym" \
    --listing "$work/t-$b.lst" --map "$work/t-$b.map" --hex "$work/t-$b.hex"
done
# The benchmark keeps each shape's program in a folder of its own.
for files in 1 4; do
  d="$work/gen$files"
  "$bench" --lines 20000 --shape both --files "$files" --keep "$d" --runs 1 --no-peer --plain-only \
    >/dev/null 2>&1
  for shape in repeated distinct; do
    g="gen$files-$shape"
    (cd "$d/$shape-20000" && run "$g" "$zavo" asm prog.asm -o "$work/$g.bin" --symbols "$work/$g.sym" \
       --listing "$work/$g.lst" --map "$work/$g.map" --hex "$work/$g.hex")
  done
done
cp "$work"/*.bin "$work"/*.sym "$work"/*.lst "$work"/*.map "$work"/*.hex "$out/" 2>/dev/null
ls "$out" | wc -l
