#!/usr/bin/env bash
# Builds everything and runs every test: the normal build, then the same tests
# under the address and undefined-behaviour sanitizers, then a short run of
# each fuzz target.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
jobs=$(nproc)
for variant in build build-asan; do
  extra=(-DZAVO_TESTS=ON -DZAVO_SANITIZE=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo)
  [ "$variant" = build-asan ] && extra=(-DZAVO_TESTS=ON -DZAVO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
  cmake -S "$root" -B "$root/$variant" "${extra[@]}" >/dev/null
  cmake --build "$root/$variant" -j"$jobs"
  # The emulator checks judge the ROMs, which are the same from either build;
  # under the sanitizers the end-to-end tests still build every template.
  skip=()
  [ "$variant" = build-asan ] && skip=(-LE emulator)
  (cd "$root/$variant" && ctest --output-on-failure -j"$jobs" "${skip[@]}")
done
# A short coverage-guided run of every fuzz target, so that regressions in the
# input readers show on every change (scripts/fuzz.sh runs them longer).
"$root/scripts/fuzz.sh" --seconds 20
echo "all tests passed"
