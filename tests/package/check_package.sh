#!/usr/bin/env bash
# The Debian package as a user gets it: made by scripts/package from a built
# tree, clean under lintian, and its programs run from the files it installs
# alone. The package is unpacked into a temporary root and both programs run
# there under strace, with no configuration, no LD_LIBRARY_PATH and a home
# of their own: the check fails when either opens, or even looks for, a file
# of the source or build tree, and when they do not find the voice data the
# package put beside them.
#
#   tests/package/check_package.sh [BUILD_DIR]     (default build/)
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "check_package: $*" >&2
  failed=1
}

deb="$(MORVENTA_BUILD_DIR="$build" "$here/scripts/package" "$work/deb")"
echo "pacote: $deb"
lintian --fail-on error,warning "$deb" 2> >(grep -v "running with root privileges" >&2) ||
  fail "lintian finds errors or warnings in the package"

root="$work/raiz"
dpkg-deb -x "$deb" "$root"
home="$work/casa"
mkdir -p "$home"
# The script is copied out of the source tree, which the run must not touch.
cp "$here/tests/package/conta.q" "$work/conta.q"

# Runs PROGRAM ARGS... from the unpacked root, keys on standard input, in the
# plain console, recording the files it touched in $work/NAME.strace.
run() {
  local name="$1"
  shift
  (cd "$work" && env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    MORVENTA_CONSOLE=plain MORVENTA_AUDIO=null MORVENTA_TRANSCRIPT="$work/$name.fala" \
    timeout 60 strace -f -qq -s 4096 -e trace=file -o "$work/$name.strace" "$@" >"$work/$name.out" 2>&1)
}
# Every call in which the program named a path of the source or build tree.
tree_paths() {
  grep -F -e "\"$here/" -e "\"$here\"" -e "\"$build/" -e "\"$build\"" "$work/$1.strace" | head -20 || true
}

status=0
run quintera "$root/usr/bin/quintera" conta.q </dev/null || status=$?
[ "$status" -eq 0 ] || fail "quintera ended with status $status: $(cat "$work/quintera.out")"
expected=$'Dois mais três: 5\nContei: 123'
[ "$(cat "$work/quintera.out")" = "$expected" ] ||
  fail "quintera wrote"$'\n'"$(cat "$work/quintera.out")"$'\n'"instead of"$'\n'"$expected"
grep -qx "som: _cinco" "$work/quintera.fala" || fail "quintera did not speak the number 5 from its recordings"

status=0
printf '\033' | run morventa-light "$root/usr/bin/morventa-light" || status=$?
[ "$status" -eq 0 ] || fail "morventa-light ended with status $status: $(cat "$work/morventa-light.out")"
for line in "A sua pasta de trabalho foi criada em $home/morventa-light" "Selecione o idioma de origem:" \
  "Desistiu"; do
  grep -qxF "$line" "$work/morventa-light.out" || fail "morventa-light did not write \"$line\": $(cat "$work/morventa-light.out")"
done
[ -d "$home/morventa-light" ] || fail "morventa-light did not make its working folder"

for name in quintera morventa-light; do
  grep -qF "\"$root/usr/share/morventa-light/som/difones/DIFONES2.IND\"" "$work/$name.strace" ||
    fail "$name did not read the installed diphone voice"
  touched="$(tree_paths "$name")"
  [ -z "$touched" ] || fail "$name used the source or build tree:"$'\n'"$touched"
done

if [ "$failed" -ne 0 ]; then
  exit 1
fi
echo "o pacote instala e roda sozinho"
