#!/bin/sh
# Runs kestro with no display at all: it must fail with one line that says no
# display was found and names --headless.
kestro="$1"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$kestro" 2>&1 < /dev/null)
code=$?
printf '%s\n' "$out"
[ "$code" -ne 0 ] || { echo "exit code 0"; exit 1; }
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || { echo "more than one line"; exit 1; }
printf '%s' "$out" | grep -q 'no display found' || exit 1
printf '%s' "$out" | grep -q -e '--headless' || exit 1
