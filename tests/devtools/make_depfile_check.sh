#!/usr/bin/env bash
# A Makefile that includes the depfile of `build` rebuilds the ROM exactly
# once after any input changes (a music source, the project file, an SDK file
# the sources include, a binary file) and does nothing for an unchanged tree.
# Usage: make_depfile_check.sh STAGE_DIR MAKE
set -euo pipefail
stage=$1
make_prog=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A private installation, so editing its SDK touches no other test.
mkdir -p "$work/install"
cp "$stage/zavo6502" "$work/install/"
cp -r "$stage/sdk" "$stage/lib" "$stage/templates" "$work/install/"
zavo="$work/install/zavo6502"

cd "$work"
"$zavo" new game --template mml_sound >/dev/null
cd game
# The depfile names the ROM by its absolute path, as build reports it.
cat > Makefile <<MK
ROM := \$(CURDIR)/build/game.nes
all: \$(ROM)
\$(ROM):
	"$zavo" build --depfile build/game.d >/dev/null
	echo rebuilt >> builds.log
-include build/game.d
MK

fail() { echo "FAIL: $*" >&2; exit 1; }
builds() { [ -f builds.log ] && wc -l < builds.log || echo 0; }

# Runs make and checks how many builds it made.
expect_builds() {
  local what=$1 want=$2 before after
  before=$(builds)
  "$make_prog" -s >/dev/null
  after=$(builds)
  [ $((after - before)) -eq "$want" ] || fail "$what: $((after - before)) builds, expected $want"
  echo "ok: $what ($want build(s))"
}

# mtimes are compared in nanoseconds, but a coarse file system would need a
# tick between the build and the edit.
tick() { sleep 0.05; }

expect_builds "first make" 1
[ -f build/game.d ] || fail "no depfile written"
for dep in "$PWD/zavo_project.toml" "$PWD/assets/mml/test_song.mml" \
           "$work/install/sdk/nes/nes.inc" "$PWD/assets/chr/mml_sound.chr"; do
  grep -qF "$dep" build/game.d || fail "depfile does not list $dep: $(cat build/game.d)"
done
expect_builds "unchanged tree" 0

tick; printf '\n' >> assets/mml/test_song.mml
expect_builds "edited .mml" 1
expect_builds "unchanged after the .mml rebuild" 0

tick; printf '# edited\n' >> zavo_project.toml
expect_builds "edited project file" 1
expect_builds "unchanged after the project file rebuild" 0

tick; printf '\n; edited\n' >> "$work/install/sdk/nes/nes.inc"
expect_builds "edited SDK include" 1
expect_builds "unchanged after the SDK rebuild" 0

tick; printf '\x55' | dd of=assets/chr/mml_sound.chr bs=1 seek=100 conv=notrunc status=none
expect_builds "edited binary file" 1
expect_builds "unchanged after the binary rebuild" 0
[ "$(od -An -tx1 -j $((16 + 32768 + 100)) -N1 build/game.nes | tr -d ' ')" = 55 ] ||
  fail "the rebuilt ROM does not hold the edited CHR byte"
echo "PASS"
