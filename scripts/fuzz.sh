#!/usr/bin/env bash
# Coverage-guided fuzzing of the input readers with libFuzzer (clang), under
# the address and undefined-behaviour sanitizers.
#   scripts/fuzz.sh [--seconds N | --runs N] [--jobs J] [TARGET...]
# Targets: expr assembler text_stages mml project options chr_png lsp (default: all).
# Each target runs N seconds (default 60) or N inputs, at most 1 s and 512 MB
# per input. Seeds come from the source tree (test fixtures, SDK, templates,
# examples); the growing corpus stays in build-fuzz/corpus. An input that makes
# a target fail is copied to tests/fuzz/regressions/TARGET, which ordinary test
# runs replay, and the script fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
limit=(-max_total_time=60)
jobs=1
targets=()
while (($#)); do
  case "$1" in
    --seconds) limit=(-max_total_time="$2"); shift 2 ;;
    --runs) limit=(-runs="$2"); shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    -*) echo "usage: $0 [--seconds N | --runs N] [--jobs J] [TARGET...]" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
((${#targets[@]})) || targets=(expr assembler text_stages mml project options chr_png lsp)

out="$root/build-fuzz"
command -v clang++ >/dev/null || { echo "clang++ is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
# One build at a time: two runs started together must not build the same
# tree at once (an object made from older headers breaks the target).
mkdir -p "$out"
exec 9>"$out/.build.lock"
flock 9
cmake -S "$root" -B "$out" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DZAVO_FUZZ=ON -DZAVO_TESTS=OFF >/dev/null
cmake --build "$out" -j"$(nproc)" --target "${targets[@]/#/fuzz_}" >/dev/null
flock -u 9

# Seeds: copied into the corpus each run (names keep them apart from what the
# fuzzer adds).
seed() {  # target, files...
  local dir="$out/corpus/$1"
  shift
  mkdir -p "$dir"
  for f in "$@"; do
    [ -f "$f" ] && cp "$f" "$dir/seed-$(echo "${f#"$root"/}" | tr '/' '_')"
  done
  return 0
}
shopt -s nullglob globstar
asm_seeds=("$root"/examples/*.asm "$root"/sdk/**/*.inc "$root"/lib/*.inc "$root"/templates/**/*.asm
           "$root"/tests/emulator/nrom_program/*)
seed expr "$root"/tests/fuzz/seeds/expr/*
seed assembler "${asm_seeds[@]}"
seed text_stages "${asm_seeds[@]}"
seed mml "$root"/tests/fuzz/seeds/mml/* "$root"/templates/**/*.mml
seed project "$root"/tests/fuzz/seeds/project/* "$root"/templates/*/zavo_project.toml
seed options "$root"/tests/fuzz/seeds/options/*
seed chr_png "$root"/tests/fuzz/seeds/chr_png/* "$root"/tests/devtools/**/*.png
seed lsp "$root"/tests/fuzz/seeds/lsp/*

# A smaller quarantine than the default keeps long runs of the large targets
# under the memory limit; use-after-free is still caught for recent frees.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=64}
# The assembler targets write their small source trees and outputs for every
# input; on a memory file system that costs a fifth less time than on disk.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi

# A reported input that turned out fine when run alone: it goes, and with
# it the run's failure once no other input is left.
drop() {  # file, reason
  echo "  $2, dropped: $(basename "$1")"
  rm -f "$1"
  if [ -z "$(ls -A "$artifacts")" ]; then status=0; fi
}

failed=()
for t in "${targets[@]}"; do
  dict="$root/tests/fuzz/dict/$t.dict"
  [ "$t" = text_stages ] && dict="$root/tests/fuzz/dict/assembler.dict"
  artifacts="$out/artifacts/$t"
  mkdir -p "$artifacts"
  rm -f "$artifacts"/*
  log="$out/fuzz-$t.log"
  echo "fuzz_$t: ${limit[*]}"
  parallel=()
  ((jobs > 1)) && parallel=(-jobs="$jobs" -workers="$jobs")
  status=0
  (cd "$out" && "$out/fuzz/fuzz_$t" "$out/corpus/$t" -dict="$dict" "${limit[@]}" -timeout=1 \
      -rss_limit_mb=512 -max_len=8192 "${parallel[@]}" -print_final_stats=1 \
      -artifact_prefix="$artifacts/" >"$log" 2>&1) || status=$?
  # The last statistics line of libFuzzer: runs, coverage and features.
  grep -E '^stat::number_of_executed_units|^#[0-9]+.*(DONE|pulse)' "$log" | tail -n 2 | sed 's/^/  /' || true
  # libFuzzer's timeout counts wall time, so a starved process on a busy
  # machine can report one falsely (and a slow unit, which is only a
  # report): keep such an input only if it is still slow each time it is
  # run again alone (three tries, a few seconds apart, as the machine's other
  # work comes and goes). The time is the one libFuzzer reports for the run:
  # its own alarm looks only once a second, so a run of up to two seconds
  # may pass it. Leak detection stays off here: the first input of a fresh
  # process sets up the program's lasting tables, which libFuzzer takes for
  # a possible leak and answers by running the input again, inside the time
  # it reports, whereas its timeout applies to each run alone.
  for f in "$artifacts"/timeout-* "$artifacts"/slow-unit-*; do
    for try in 1 2 3; do
      ms=$(timeout 20 "$out/fuzz/fuzz_$t" -timeout=10 -detect_leaks=0 "$f" 2>&1 |
           sed -n 's/^Executed .* in \([0-9]*\) ms$/\1/p' || true)
      if [ -n "$ms" ] && ((ms < 1000)); then
        drop "$f" "not slow when run alone ($ms ms)"
        break
      fi
      ((try < 3)) && sleep 5
    done
  done
  # The memory limit is on the whole process, which in a long run holds
  # more than any one input needs: the sanitizer's quarantine scatters freed
  # blocks, so its heap keeps growing with the same inputs run again. Keep an
  # input reported over the limit only if it still goes over alone, by the
  # peak the process reaches (libFuzzer's own check looks only once a second).
  for f in "$artifacts"/oom-*; do
    mb=$(timeout 120 "$out/fuzz/fuzz_$t" -rss_limit_mb=512 -detect_leaks=0 -print_final_stats=1 \
         "$f" 2>&1 | sed -n 's/^stat::peak_rss_mb: *\([0-9]*\)$/\1/p' || true)
    if [ -n "$mb" ] && ((mb < 512)); then
      drop "$f" "not over the memory limit when run alone ($mb MB)"
    fi
  done
  found=("$artifacts"/*)
  if ((status != 0 || ${#found[@]})); then
    mkdir -p "$root/tests/fuzz/regressions/$t"
    for f in "${found[@]}"; do cp "$f" "$root/tests/fuzz/regressions/$t/"; done
    echo "  FAILED (status $status): see $log; inputs copied to tests/fuzz/regressions/$t"
    failed+=("$t")
  fi
done
((${#failed[@]} == 0)) || { echo "fuzzing found failures in: ${failed[*]}" >&2; exit 1; }
echo "fuzzing found nothing"
