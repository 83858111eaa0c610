#!/usr/bin/env bash
# Makes the Debian package with `cpack -G DEB` from the build tree, reads its
# control fields and file list, unpacks it with `dpkg-deb -x` into a temporary
# root and runs doctor, new and build from there. The unpacked program must
# print what the staged program prints (with its own paths) and build the
# same ROM.
#   deb_check.sh BUILD_DIR
# Exits 77 (skipped) where dpkg-deb or dpkg-shlibdeps is missing.
set -uo pipefail
build=$(cd "$1" && pwd)
stage=$build/stage
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIPPED: $tool is not installed"; exit 77; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/zavo-deb-XXXXXX")
work=$(cd "$work" && pwd -P)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
ok() { echo "ok   $*"; }

if ! (cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out") >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL cpack -G DEB"
  exit 1
fi
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
arch=$(dpkg --print-architecture)
deb=$work/out/zavo6502_${version}_${arch}.deb
if [ ! -f "$deb" ]; then
  ls -l "$work/out"
  echo "FAIL no package $deb"
  exit 1
fi
ok "made $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = zavo6502 ] && ok "Package: zavo6502" || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] && ok "Version: $version" || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] && ok "Architecture: $arch" || fail "Architecture: $(field Architecture)"
depends=$(field Depends)
for lib in libc6 libstdc++6 libgcc-s1 libfmt libutf8proc libpng; do
  case ", $depends" in
    *", $lib"*) ok "Depends names $lib" ;;
    *) fail "Depends lacks $lib: $depends" ;;
  esac
done
# The summary, then the long description: each line one blank and text, " ."
# between paragraphs.
description=$(field Description)
if [ "$(printf '%s\n' "$description" | head -1)" = "6502 assembler and project tool for NES/Famicom homebrew (NROM)" ] &&
   printf '%s\n' "$description" | grep -qx ' ZAVO6502 is a command-line development tool for NES/Famicom homebrew on the' &&
   printf '%s\n' "$description" | grep -qx ' \.' &&
   ! printf '%s\n' "$description" | sed 1d | grep -qv '^ [^ ]'; then
  ok "Description: summary and long description"
else
  fail "Description: $description"
fi

# The link in /usr/bin, and the installed layout under /usr/lib/zavo6502.
dpkg-deb -c "$deb" >"$work/contents.txt"
if grep -q ' \./usr/bin/zavo6502 -> \.\./lib/zavo6502/zavo6502$' "$work/contents.txt"; then
  ok "/usr/bin/zavo6502 -> ../lib/zavo6502/zavo6502"
else
  fail "no link /usr/bin/zavo6502 -> ../lib/zavo6502/zavo6502"
fi
dpkg-deb -x "$deb" "$work/root"
inst=$work/root/usr/lib/zavo6502
list() { (cd "$1" && find sdk lib templates examples examples_v2_1_7 contrib -type f | LC_ALL=C sort); }
if diff <(list "$stage") <(list "$inst") >"$work/layout.diff"; then
  ok "the data in /usr/lib/zavo6502 are the staged files ($(list "$inst" | wc -l) files)"
else
  fail "the data differ from the stage:"
  head -20 "$work/layout.diff"
fi
[ -x "$inst/zavo6502" ] && ok "/usr/lib/zavo6502/zavo6502 is executable" || fail "no program in /usr/lib/zavo6502"

# doctor, new and build through the link, against the staged program.
zavo=$work/root/usr/bin/zavo6502
run() {  # run NAME DIR PROGRAM ARGS...: stdout+status to NAME.out, stderr to NAME.err
  local name=$1 dir=$2
  shift 2
  (cd "$dir" && "$@" >"$work/$name.out" 2>"$work/$name.err"; echo "status $?" >>"$work/$name.out")
}
same() {  # same WHAT A B
  if cmp -s "$2" "$3"; then ok "$1"; else fail "$1"; diff "$2" "$3" | head -20; fi
}
mkdir -p "$work/deb" "$work/stage"
run doctor-deb "$work/deb" "$zavo" doctor
run doctor-stage "$work/stage" "$stage/zavo6502" doctor
sed "s|$stage|$inst|g" "$work/doctor-stage.out" >"$work/doctor-want.out"
same "doctor from the package prints what the staged program prints" "$work/doctor-want.out" "$work/doctor-deb.out"
grep -qx "  script     : $inst" "$work/doctor-deb.out" && ok "doctor: script is $inst" || fail "doctor: script line"
grep -qx "  status     : OK" "$work/doctor-deb.out" && ok "doctor: status OK" || fail "doctor: status"

run new-deb "$work/deb" "$zavo" new game --template hello
run new-stage "$work/stage" "$stage/zavo6502" new game --template hello
sed -e "s|$stage|$inst|g" -e "s|$work/stage|$work/deb|g" "$work/new-stage.out" >"$work/new-want.out"
same "new from the package prints what the staged program prints" "$work/new-want.out" "$work/new-deb.out"
grep -q "^status 0$" "$work/new-deb.out" && ok "new: status 0" || fail "new: $(cat "$work/new-deb.out" "$work/new-deb.err")"
if diff -r "$work/stage/game" "$work/deb/game" >/dev/null; then ok "new: the same project files"; else fail "new: project files differ"; fi

run build-deb "$work/deb" "$zavo" build game
run build-stage "$work/stage" "$stage/zavo6502" build game
printf 'OK: built %s\nstatus 0\n' "$work/deb/game/build/game.nes" >"$work/build-want.out"
same "build from the package: OK: built .../game/build/game.nes" "$work/build-want.out" "$work/build-deb.out"
[ -s "$work/build-deb.err" ] && fail "build wrote to stderr: $(cat "$work/build-deb.err")"
same "build from the package makes the ROM the staged program makes" "$work/stage/game/build/game.nes" \
  "$work/deb/game/build/game.nes"

# The language server from the package finds the installed SDK: definition
# of an SDK macro in the new project leads into /usr/lib/zavo6502/sdk.
if grep -q ' \./usr/bin/zavo6502-lsp -> \.\./lib/zavo6502/zavo6502-lsp$' "$work/contents.txt"; then
  ok "/usr/bin/zavo6502-lsp -> ../lib/zavo6502/zavo6502-lsp"
else
  fail "no link /usr/bin/zavo6502-lsp -> ../lib/zavo6502/zavo6502-lsp"
fi
frame() { LC_ALL=C; printf 'Content-Length: %d\r\n\r\n%s' "${#1}" "$1"; }
main=$work/deb/game/main.asm
line=$(($(grep -n -m1 '^    NES_INIT' "$main" | cut -d: -f1) - 1))
{
  frame '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}}'
  frame '{"jsonrpc":"2.0","id":2,"method":"textDocument/definition","params":{"textDocument":{"uri":"file://'"$main"'"},"position":{"line":'"$line"',"character":6}}}'
  frame '{"jsonrpc":"2.0","id":3,"method":"shutdown"}'
  frame '{"jsonrpc":"2.0","method":"exit"}'
} | "$work/root/usr/bin/zavo6502-lsp" >"$work/lsp.out" 2>"$work/lsp.err"
lsp_status=$?
[ "$lsp_status" -eq 0 ] && ok "zavo6502-lsp from the package: status 0" || fail "zavo6502-lsp: status $lsp_status"
if grep -q '"id":2,"jsonrpc":"2.0","result":{"range":{"end":{"character":14,"line":[0-9]*},"start":{"character":6,"line":[0-9]*}},"uri":"file://'"$inst"'/sdk/nes/ppu.inc"}' "$work/lsp.out"; then
  ok "zavo6502-lsp from the package: NES_INIT is defined in $inst/sdk/nes/ppu.inc"
else
  fail "zavo6502-lsp definition: $(cat "$work/lsp.out" "$work/lsp.err")"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "deb check passed"
