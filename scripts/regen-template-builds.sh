#!/usr/bin/env bash
# Rebuilds what the galaxy_shooter and shooter_sdk templates carry ready-made:
# the prebuilt build/{{PROJECT_NAME}}.nes with its .lst, .map and .sym, and the
# music include files assets/mml/*.inc that every build compiles.
#   scripts/regen-template-builds.sh [--zavo BIN] [--check]
# --zavo names the program (default: build/stage/zavo6502); --check writes
# nothing and fails when a committed file differs from what the program makes
# now.
# `new` copies a template's subdirectories unchanged, names included, so a new
# project holds these files under the literal name {{PROJECT_NAME}}. They are
# therefore made exactly as a user would make them, from a project that is
# literally named {{PROJECT_NAME}}: `new {{PROJECT_NAME}} --template T`, then
# `build --listing --map --symbols`, with a copy of the installation. The map
# files name their sources by absolute path; they are then written as if the
# installation were /opt/zavo6502 and the project /opt/{{PROJECT_NAME}}, so no
# build machine's path appears.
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
templates=(galaxy_shooter shooter_sdk)
name='{{PROJECT_NAME}}'
neutral=/opt
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
base=$(realpath "$scratch")
install="$base/zavo6502"
mkdir -p "$install/templates"
cp "$zavo" "$install/zavo6502"
cp -R "$root/sdk" "$root/lib" "$install/"
for t in "${templates[@]}"; do cp -R "$root/templates/$t" "$install/templates/"; done

stale=0
for t in "${templates[@]}"; do
  work="$base/$t"
  mkdir -p "$work"
  (cd "$work" && "$install/zavo6502" new "$name" --template "$t" >/dev/null &&
     "$install/zavo6502" build "$name" --listing --map --symbols >/dev/null) ||
    { echo "building a $t project failed" >&2; exit 1; }
  project="$work/$name"
  sed -i -e "s|$project/|$neutral/$name/|g" -e "s|$install/|$neutral/zavo6502/|g" \
    "$project/build/$name.map"
  files=()
  for ext in nes lst map sym; do files+=("build/$name.$ext"); done
  for f in "$project"/assets/mml/*.inc; do files+=("assets/mml/$(basename "$f")"); done
  for f in "${files[@]}"; do
    if ((check)); then
      if ! cmp -s "$project/$f" "$root/templates/$t/$f"; then echo "stale: templates/$t/$f"; stale=1; fi
    else
      mkdir -p "$(dirname "$root/templates/$t/$f")"
      cp "$project/$f" "$root/templates/$t/$f"
    fi
  done
  if grep -q "$base" "$project/build/$name.map" "$project/build/$name.lst" "$project/build/$name.sym"; then
    echo "a build path is left in the outputs of $t" >&2
    exit 1
  fi
done
if ((check)); then
  ((stale == 0)) || { echo "run scripts/regen-template-builds.sh to regenerate" >&2; exit 1; }
  echo "prebuilt template files are current"
fi
