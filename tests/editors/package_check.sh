#!/usr/bin/env bash
# Packages the VS Code extension with contrib/vscode/package.sh into WORKDIR
# and checks the .vsix. Exits 77 (skipped) where npm cannot reach its registry.
#   package_check.sh REPO WORKDIR
set -uo pipefail
repo=$1
work=$2
"$repo/contrib/vscode/package.sh" "$work"
status=$?
[ $status -eq 0 ] || exit $status
version=$(node -p 'require(process.argv[1]).version' "$repo/contrib/vscode/package.json")
exec node "$repo/tests/editors/vsix_check.mjs" --vsix "$work/zavo6502-$version.vsix" \
  --modules "$work/node_modules" --ext "$repo/contrib/vscode"
