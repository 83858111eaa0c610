#!/usr/bin/env bash
# The example directory examples_v2_1_7 in a real installation: installs the
# build tree with cmake --install into a temporary prefix, then asks the
# installed program (through its bin/ link) for doctor and list examples and
# builds a copy of the installed reversi_famicom_demo, whose image must equal
# the prebuilt one.
#   install_check.sh CMAKE BINARY_DIR
set -euo pipefail
cmake=$1
binary_dir=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$binary_dir" --prefix "$prefix" >/dev/null
zavo="$prefix/bin/zavo6502"
fail=0
ok() { echo "ok   $1"; }
bad() { echo "FAIL $1"; fail=1; }

doctor=$("$zavo" doctor) && ok "doctor passes in the installation" || bad "doctor fails: $doctor"
grep -q '^  examples   : 2$' <<<"$doctor" && ok "doctor counts two example directories" || bad "doctor: $doctor"
list=$("$zavo" list examples)
[ "$list" = $'EXAMPLES / SAMPLE SETS\n  examples\n  examples_v2_1_7' ] \
  && ok "list examples shows examples and examples_v2_1_7" || bad "list examples: $list"
demo="$prefix/lib/zavo6502/examples_v2_1_7/reversi_famicom_demo"
for f in zavo_project.toml src/main.asm assets/mml/reversi_theme.inc assets/mml/place_sfx.inc \
         build/reversi_famicom_demo.nes build/reversi_famicom_demo.sym \
         build/reversi_famicom_demo.lst build/reversi_famicom_demo.map; do
  [ -f "$demo/$f" ] || bad "installed example lacks $f"
done
cp -R "$demo" "$prefix/copy"
if "$zavo" build "$prefix/copy" >/dev/null; then
  cmp -s "$prefix/copy/build/reversi_famicom_demo.nes" "$demo/build/reversi_famicom_demo.nes" \
    && ok "a copy of the installed example builds the prebuilt image" || bad "the rebuilt image differs"
else
  bad "the installed example does not build"
fi
exit $fail
