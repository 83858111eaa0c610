#!/usr/bin/env bash
# Regenerates the templates' pattern tables and nametables from the drawings in
# tools/assets: the shared manifest (tools/assets/manifest.txt) and one
# manifest per game, tools/assets/GAME/manifest.txt, whose drawings are named
# relative to its own folder.
#   scripts/regen-assets.sh [--tools DIR] [--check]
# --tools names the directory holding chr_build, nametable_build and
# metatile_map_build (default: build/tools); --check writes nothing and fails
# when a committed file differs from what the drawings give.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tools="$root/build/tools"
check=0
while (($#)); do
  case "$1" in
    --tools) tools=$2; shift 2 ;;
    --check) check=1; shift ;;
    *) echo "usage: $0 [--tools DIR] [--check]" >&2; exit 2 ;;
  esac
done
for t in chr_build nametable_build metatile_map_build; do
  [ -x "$tools/$t" ] || { echo "missing $tools/$t (build the project first)" >&2; exit 1; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
stale=0
n=0
run_manifest() {  # manifest file; drawings are relative to its folder
  local manifest=$1 recipes
  recipes=$(dirname "$manifest")
  while read -r kind spec outs; do
    case "$kind" in ''|'#'*) continue ;; esac
    read -r -a files <<<"$outs"
    tmp=()
    for f in "${files[@]}"; do tmp+=("$scratch/$n-$(basename "$f")"); done
    case "$kind" in
      chr) "$tools/chr_build" "$recipes/$spec" "${tmp[0]}" ;;
      nam) "$tools/nametable_build" "$recipes/$spec" "${tmp[@]}" ;;
      map) "$tools/metatile_map_build" "$recipes/$spec" "${tmp[@]}" ;;
      *) echo "manifest: unknown kind $kind" >&2; exit 1 ;;
    esac
    for i in "${!files[@]}"; do
      dst="$root/${files[$i]}"
      if ((check)); then
        if ! cmp -s "${tmp[$i]}" "$dst"; then echo "stale: ${files[$i]} (from ${recipes#"$root/"}/$spec)"; stale=1; fi
      else
        mkdir -p "$(dirname "$dst")"
        cp "${tmp[$i]}" "$dst"
      fi
    done
    n=$((n + 1))
  done <"$manifest"
}
run_manifest "$root/tools/assets/manifest.txt"
for manifest in "$root"/tools/assets/*/manifest.txt; do
  [ -e "$manifest" ] && run_manifest "$manifest"
done
if ((check)); then
  ((stale == 0)) || { echo "run scripts/regen-assets.sh to regenerate" >&2; exit 1; }
  echo "assets are current"
fi
