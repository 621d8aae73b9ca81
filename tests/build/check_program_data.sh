#!/usr/bin/env bash
# A fresh tree asked for one program alone (as `scripts/run demo` asks for
# the translator) must build the voice data that program loads at start: the
# recorded voice and the Marel voice's files. Checked on the commands the
# build would run for that program in a new tree, so nothing is compiled.
set -euo pipefail
source_dir="$1"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
cmake -S "$source_dir" -B "$tree" -G Ninja -DMORVENTA_TESTS=OFF >/dev/null
status=0
for program in morventa-light quintera; do
  plan="$(ninja -C "$tree" -t commands "$program")"
  for step in bin/build_voice_data share/morventa-light/marel/portug.nrl; do
    if ! grep -qF "$step" <<<"$plan"; then
      echo "building $program alone in a fresh tree leaves out: $step" >&2
      status=1
    fi
  done
done
exit "$status"
