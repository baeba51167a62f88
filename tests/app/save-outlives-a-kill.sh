#!/bin/sh
# A save outlives the program's end without its exit: kestro plays
# save-then-killed.script on a fresh test title and is killed once the save
# is shot; a second run on the same data and settings folders plays
# load-after-kill.script, and the app test named last checks that its load
# screen lists the save and that the save loads.
# Arguments: kestro, make-test-title, app_tests, the work folder, the folder
# of the scripts, then the files the title needs beside it.
kestro="$1" make="$2" tests="$3" work="$4" scripts="$5"
shift 5
rm -rf "$work" && mkdir -p "$work/killed" "$work/shots" || exit 1
"$make" "$work/title" || exit 1
cp "$@" "$work/title/" || exit 1
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"

"$kestro" --headless --install "$work/title" --script "$scripts/save-then-killed.script" --shots "$work/killed" &
pid=$!
# The shot comes once the save is done; the run goes on waiting after it.
tries=0
while [ ! -e "$work/killed/after-save.png" ]; do
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    echo "FAILED: the first run ended ($?) before its save was shot"
    exit 1
  fi
  tries=$((tries + 1))
  if [ "$tries" -gt 3000 ]; then
    kill -9 "$pid"
    echo "FAILED: no save was shot within 150 s"
    exit 1
  fi
  sleep 0.05
done
kill -9 "$pid"
wait "$pid"
code=$?
if [ "$code" -ne 137 ]; then
  echo "FAILED: the first run was to be killed, but it ended with $code"
  exit 1
fi

"$kestro" --headless --install "$work/title" --script "$scripts/load-after-kill.script" --shots "$work/shots" || exit 1
KESTRO_KILLED_SAVE_RUN="$work" "$tests" --gtest_filter=EndToEndTest.ASaveOutlivesAKilledRun
