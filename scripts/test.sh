#!/usr/bin/env bash
# Builds everything and runs every test: the normal build, then the same tests
# under the address and undefined-behaviour sanitizers.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
jobs=$(nproc)
for variant in build build-asan; do
  extra=(-DZAVO_TESTS=ON -DZAVO_SANITIZE=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo)
  [ "$variant" = build-asan ] && extra=(-DZAVO_TESTS=ON -DZAVO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
  cmake -S "$root" -B "$root/$variant" "${extra[@]}" >/dev/null
  cmake --build "$root/$variant" -j"$jobs"
  (cd "$root/$variant" && ctest --output-on-failure -j"$jobs")
done
echo "all tests passed"
