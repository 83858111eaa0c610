#!/usr/bin/env bash
# Packages the extension into WORKDIR/zavo6502-<version>.vsix with @vscode/vsce,
# in a copy of this folder so that the source stays free of node_modules:
#   contrib/vscode/package.sh [--install-only] WORKDIR
# The npm packages come from package-lock.json (npm ci) and are installed again
# only when the lock file changed. Exits 77 when the npm registry cannot be
# reached, so that tests report themselves skipped there.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
install_only=0
if [ "${1:-}" = --install-only ]; then install_only=1; shift; fi
if [ $# -ne 1 ]; then
  echo "usage: $0 [--install-only] WORKDIR" >&2
  exit 2
fi
work=$1
mkdir -p "$work"
work=$(cd "$work" && pwd)

# Mirror the sources (everything but installed modules and built packages).
find "$work" -mindepth 1 -maxdepth 1 ! -name node_modules -exec rm -rf {} +
(cd "$here" && find . -mindepth 1 -maxdepth 1 ! -name node_modules ! -name '*.vsix' -exec cp -R {} "$work"/ \;)

stamp=$work/node_modules/.zavo-installed-lock
if ! cmp -s "$work/package-lock.json" "$stamp" 2>/dev/null; then
  rm -rf "$work/node_modules"
  if ! (cd "$work" && npm ci --no-audit --no-fund --loglevel error); then
    if ! timeout 60 npm ping >/dev/null 2>&1; then
      echo "SKIPPED: the npm registry cannot be reached"
      exit 77
    fi
    echo "npm ci failed in $work" >&2
    exit 1
  fi
  cp "$work/package-lock.json" "$stamp"
fi
[ "$install_only" = 1 ] && { echo "npm packages installed in $work/node_modules"; exit 0; }

version=$(node -p 'require(process.argv[1]).version' "$work/package.json")
out=$work/zavo6502-$version.vsix
rm -f "$out"
(cd "$work" && npx --no-install vsce package --skip-license --allow-missing-repository -o "$out")
echo "packaged $out"
