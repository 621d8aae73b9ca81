#!/usr/bin/env bash
# Fails when the code leaves its layer: a file including a header of a folder
# above its own, a library's header (SDL, OpenSSL, X11, ...) outside
# platform/, or the environment read below app/. The layers, lowest first,
# and the folders each may use; the README's Architecture section draws the
# same.
set -u
cd "${1:-$(dirname "$0")/../..}" || exit 2

declare -A may_use=(
  [base]="base"
  [platform]="base platform"
  [system]="base platform system"
  [net]="base platform system net"
  [speech]="base platform system speech"
  [console]="base platform system speech console"
  [interpreter]="base platform system net speech console interpreter"
  [commands]="base platform system net speech console interpreter commands"
  [app]="base platform system net speech console interpreter commands app script"
  [tools]="base platform system speech interpreter tools script"
)
# Headers of the libraries that platform/ keeps behind its own interfaces (the
# voice-data builder in tools/ records with espeak-ng itself).
platform_headers='SDL|openssl/|X11/|fontconfig/|xdo\.h|brlapi|gst/|fluidsynth|atspi|espeak|libspeechd|speech-dispatcher/|jpeglib'

status=0
for layer in "${!may_use[@]}"; do
  [ -d "$layer" ] || continue
  allowed=" ${may_use[$layer]} "
  while IFS=: read -r file line text; do
    folder=$(sed -E 's/^#include "([^/"]+)\/.*/\1/' <<<"$text")
    if [[ "$allowed" != *" $folder "* ]]; then
      echo "$file:$line: $layer/ may not use $folder/: $text"
      status=1
    fi
  done < <(grep -rnE --include='*.cc' --include='*.h' '^#include "[^/"]+/' "$layer")
  if [ "$layer" != platform ] && [ "$layer" != tools ]; then
    while IFS= read -r hit; do
      echo "$hit: a library header outside platform/"
      status=1
    done < <(grep -rnE --include='*.cc' --include='*.h' "^#include <($platform_headers)" "$layer")
  fi
  if [ "$layer" != app ] && [ "$layer" != tools ]; then
    while IFS= read -r hit; do
      echo "$hit: the environment is read in app/ alone"
      status=1
    done < <(grep -rnE --include='*.cc' --include='*.h' '\b(secure_)?getenv\(' "$layer")
  fi
done
# Every folder of code has a place in the layers.
for dir in */; do
  dir=${dir%/}
  if ls "$dir"/*.cc "$dir"/*.h >/dev/null 2>&1 && [ -z "${may_use[$dir]+x}" ] &&
     [[ " script tests bench " != *" $dir "* ]]; then
    echo "$dir/: a folder of code with no place in the layers"
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "every include stays within its layer"
exit "$status"
