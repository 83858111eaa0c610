#!/usr/bin/env bash
# Rebuilds the example project examples_v2_1_7/reversi_famicom_demo with the
# given program: its sources (templates/reversi_famicom/main.asm split at the
# section headers that name a file, "(src/NAME.asm)"), its MML files and the
# generated MML include files, and the prebuilt outputs in build/ (image,
# symbol file, listing, map file).
#   scripts/regen-reversi-example.sh [--zavo BIN] [--check]
# --zavo names the program (default: build/stage/zavo6502); --check writes
# nothing and fails when a committed file differs from what the program makes
# now. The pattern tables and nametables come from tools/assets/reversi
# (scripts/regen-assets.sh).
# As for examples/, the project is built inside a copy of the installation and
# the map file, which names the dependencies by absolute path, is then written
# as if that installation were /opt/zavo6502, so no build machine's path
# appears.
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
name=reversi_famicom_demo
rel=examples_v2_1_7/$name
template="$root/templates/reversi_famicom"
neutral=/opt/zavo6502
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
install="$(realpath "$scratch")/zavo6502"
mkdir -p "$install/$rel/src" "$install/$rel/assets/mml"
cp "$zavo" "$install/zavo6502"
cp -R "$root/sdk" "$root/lib" "$install/"
cp "$root/$rel/zavo_project.toml" "$install/$rel/"
cp -R "$root/$rel/assets/bg" "$root/$rel/assets/chr" "$install/$rel/assets/"
cp "$template"/assets/mml/*.mml "$install/$rel/assets/mml/"

# The template's main.asm, placeholders filled in, cut into the sources: the
# text before the first marked section header goes to src/main.asm; a marked
# header (and the rule line just above it) starts the next file.
sed -e "s/{{PROJECT_NAME}}/$name/g" -e "s/{{TARGET}}/nes-nrom/g" "$template/main.asm" |
  awk -v dir="$install/$rel/src" '
    function flush() { if (file != "") { printf "%s", text > file; close(file) } text = "" }
    BEGIN { file = dir "/main.asm" }
    /^; -+$/ { if (held != "") text = text held "\n"; held = $0; next }
    match($0, /\(src\/[a-z_]+\.asm\)$/) {
      flush(); file = dir "/" substr($0, RSTART + 5, RLENGTH - 6)
    }
    { if (held != "") { text = text held "\n"; held = "" } text = text $0 "\n" }
    END { if (held != "") text = text held "\n"; flush() }'

(cd "$install" && ./zavo6502 build "$rel" --symbols --listing --map >/dev/null)
# The combined source lists the sources by absolute path: it is remade by
# every build and not part of the example.
rm "$install/$rel/build/__zavo_combined.asm"
sed -i "s|$install/|$neutral/|g" "$install/$rel/build/$name.map"

files=(zavo_project.toml)
for f in "$install/$rel"/src/*.asm "$install/$rel"/assets/mml/*; do files+=("${f#"$install/$rel/"}"); done
files+=("build/$name.nes" "build/$name.sym" "build/$name.lst" "build/$name.map")
if grep -rl "$install" "$install/$rel" >/dev/null; then
  echo "a generated file names the build directory: $(grep -rl "$install" "$install/$rel")" >&2
  exit 1
fi

stale=0
for f in "${files[@]}"; do
  if ((check)); then
    if ! cmp -s "$install/$rel/$f" "$root/$rel/$f"; then echo "stale: $rel/$f"; stale=1; fi
  else
    mkdir -p "$(dirname "$root/$rel/$f")"
    cp "$install/$rel/$f" "$root/$rel/$f"
  fi
done
if ((check)); then
  # nothing in the example that this script does not make (bg and chr: regen-assets.sh)
  # (a lookup table, not "printf | grep -q": under pipefail that fails
  # whenever grep stops reading before printf has written everything)
  declare -A made=()
  for f in "${files[@]}"; do made[$f]=1; done
  while IFS= read -r f; do
    f=${f#"$root/$rel/"}
    case "$f" in assets/bg/*|assets/chr/*) continue ;; esac
    [[ -n ${made[$f]-} ]] || { echo "unexpected: $rel/$f"; stale=1; }
  done < <(find "$root/$rel" -type f)
  ((stale == 0)) || { echo "run scripts/regen-reversi-example.sh to regenerate" >&2; exit 1; }
  echo "the reversi example project is current"
fi
