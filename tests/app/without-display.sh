#!/bin/sh
# Runs kestro where no window can be shown: with no display named at all, and
# with DISPLAY naming one that does not answer. Each must fail with one line
# that says which it was and names --headless.
kestro="$1"
failures=0
# The Wayland library, tried after X, complains in a line of its own where
# XDG_RUNTIME_DIR is unset, as a desktop session never leaves it.
runtime=$(mktemp -d "${TMPDIR:-/tmp}/kestro-runtime.XXXXXX") || exit 1
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime"
# expect TEXT [VARIABLE=VALUE]: runs kestro with only that display named.
expect() {
  text="$1"
  shift
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$@" "$kestro" 2>&1 < /dev/null)
  code=$?
  printf '%s\n' "$out"
  if [ "$code" -eq 0 ] || [ "$(printf '%s\n' "$out" | wc -l)" -ne 1 ] ||
     ! printf '%s' "$out" | grep -q -F -e "$text" || ! printf '%s' "$out" | grep -q -e '--headless'; then
    echo "FAILED: wanted one line with '$text' and --headless, and a failure"
    failures=$((failures + 1))
  fi
}
expect 'no display found'
# A display number nothing listens on.
expect 'could not open the X display :4711' DISPLAY=:4711
[ "$failures" -eq 0 ]
