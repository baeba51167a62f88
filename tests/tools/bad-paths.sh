#!/bin/sh
# Every program given a path it can't use: a folder, a FIFO, a device, an
# empty, unreadable or missing file where it reads a file (and the like where
# it writes one, or wants a folder). Each must fail with status 1, print
# nothing on stdout and one line on stderr that names the path once and the
# reason, and leave nothing behind.
#
#   bad-paths.sh KESTRO-DB KESTRO-PICTURE KESTRO-MOVIE MAKE-TEST-TITLE KESTRO DESCRIPTION
#
# DESCRIPTION is the test title's description, which make-test-title reads
# where the path under test is not its own.
# Root reads and writes whatever it likes; the rows that need a file it may
# not read or write then run as the user nobody, or are skipped (and said so)
# where setpriv is missing.
set -u
db="$1" picture="$2" movie="$3" title="$4" kestro="$5" description_source="$6"

work=$(mktemp -d "${TMPDIR:-/tmp}/kestro-bad-paths.XXXXXX") || exit 1
trap 'chmod -R u+rwx "$work"; rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir "$work/folder" "$work/locked" "$work/data" "$work/config"
mkfifo "$work/fifo"
: > "$work/empty"
printf 'x' > "$work/file"
printf 'x' > "$work/unreadable"
printf 'x' > "$work/read-only"
chmod 000 "$work/unreadable" "$work/locked"
chmod 444 "$work/read-only"
ppmmake red 2 2 | ppmtobmp > "$work/good.bmp" 2>/dev/null || { echo "ppmmake/ppmtobmp failed"; exit 1; }
ffmpeg -v error -nostdin -f lavfi -i color=c=red:s=16x16:r=10:d=0.2 -c:v qtrle "$work/good.mov" ||
  { echo "ffmpeg failed"; exit 1; }
# make-test-title reads its description from a copy, as the programs below
# run from copies: the user switched to may not reach the checkout.
description="$work/test-title.ini"
cp "$description_source" "$description" || { echo "cannot copy $description_source"; exit 1; }
chmod 644 "$description"
# kestro keeps its own files here, not in the home folder.
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"

as_user=""
if [ "$(id -u)" -eq 0 ]; then
  if command -v setpriv > /dev/null; then
    as_user="setpriv --reuid=65534 --regid=65534 --clear-groups"
  else
    as_user="skip"
  fi
fi
# The user switched to may not reach the build (one under a private home
# folder): the programs then run from copies in the work folder, kestro with
# its resources beside it.
if [ -n "$as_user" ] && [ "$as_user" != skip ] && ! $as_user test -x "$kestro"; then
  mkdir "$work/bin"
  for program in "$db" "$picture" "$movie" "$title" "$kestro"; do
    cp "$program" "$work/bin/" || { echo "cannot copy $program"; exit 1; }
  done
  for resource in "$(dirname "$kestro")"/*.dll; do
    [ -e "$resource" ] && cp "$resource" "$work/bin/"
  done
  db="$work/bin/$(basename "$db")" picture="$work/bin/$(basename "$picture")"
  movie="$work/bin/$(basename "$movie")" title="$work/bin/$(basename "$title")"
  kestro="$work/bin/$(basename "$kestro")"
fi

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# check PATH REASON COMMAND...: COMMAND, which names PATH, fails as it must.
# Permissions are tried as another user where root would pass them.
check() {
  path="$1" reason="$2" prefix=""
  shift 2
  if [ "$reason" = "permission denied" ] && [ -n "$as_user" ]; then
    if [ "$as_user" = "skip" ]; then
      echo "skipped (root without setpriv): $*"
      return
    fi
    prefix="$as_user"
  fi
  timeout 60 $prefix "$@" > "$work/out" 2> "$work/err" < /dev/null
  code=$?
  shown="$*"
  [ "$code" -eq 1 ] || { fail "$shown: exit $code"; cat "$work/err"; return; }
  [ ! -s "$work/out" ] || fail "$shown: wrote on stdout"
  [ "$(wc -l < "$work/err")" -eq 1 ] || { fail "$shown: not one line on stderr"; cat "$work/err"; return; }
  grep -q -F -- "$path: $reason" "$work/err" || fail "$shown: says '$(cat "$work/err")', not '$path: $reason'"
  [ "$(grep -o -F -- "$path" "$work/err" | wc -l)" -eq 1 ] || fail "$shown: names the path more than once"
  for left in "$work/out.png" "$work/title"; do
    [ ! -e "$left" ] || { fail "$shown: left $left"; rm -rf "$left"; }
  done
}

# Files that are read.
while IFS='|' read -r name reason; do
  path="$work/$name"
  [ "$name" = "device" ] && path=/dev/null
  check "$path" "$reason" "$db" check "$path"
  check "$path" "$reason" "$db" dump "$path"
  check "$path" "$reason" "$db" recover "$path"
  check "$path" "$reason" "$picture" "$path" "$work/out.png"
  check "$path" "$reason" "$movie" info "$path"
  check "$path" "$reason" "$movie" frame "$path" 0 "$work/out.png"
  check "$path" "$reason" "$title" --description "$path" "$work/title"
done <<'TABLE'
folder|is a folder, not a file
fifo|is a FIFO, not a file
device|is a device, not a file
empty|is empty
unreadable|permission denied
missing|no such file
TABLE

# recover writes the file it reads.
check "$work/read-only" "permission denied" "$db" recover "$work/read-only"

# Files that are written.
while IFS='|' read -r name reason; do
  path="$work/$name"
  [ "$name" = "device" ] && path=/dev/null
  check "$path" "$reason" "$db" sample "$path"
  check "$path" "$reason" "$picture" "$work/good.bmp" "$path"
  check "$path" "$reason" "$movie" frame "$work/good.mov" 0 "$path"
done <<'TABLE'
folder|is a folder, not a file
fifo|is a FIFO, not a file
device|is a device, not a file
missing/out|its folder does not exist
file/out|a part of the path is not a folder
locked/out|permission denied
TABLE

# Folders: the title's output folder (made when missing) and kestro's.
while IFS='|' read -r name reason; do
  path="$work/$name"
  [ "$name" = "device" ] && path=/dev/null
  check "$path" "$reason" "$title" --description "$description" "$path"
  check "$path" "$reason" "$kestro" --headless --install "$path"
  check "$path" "$reason" "$kestro" --headless --install "$work/folder" --disc "$path"
done <<'TABLE'
file|is a file, not a folder
empty|is a file, not a folder
fifo|is a FIFO, not a folder
device|is a device, not a folder
file/below|a part of the path is not a folder
TABLE
# Only kestro wants folders that are there and may be read.
for row in "missing|no such folder" "locked|permission denied"; do
  path="$work/${row%%|*}"
  check "$path" "${row#*|}" "$kestro" --headless --install "$path"
  check "$path" "${row#*|}" "$kestro" --headless --install "$work/folder" --disc "$path"
done
# kestro's own folders must take its files: a data folder it may not make or
# write is refused with the reason. The data folder is kestro's under
# XDG_DATA_HOME.
mkdir "$work/no-write" "$work/no-write-below" "$work/no-write-below/kestro"
chmod 555 "$work/no-write" "$work/no-write-below/kestro"
for home in no-write no-write-below; do
  export XDG_DATA_HOME="$work/$home"
  check "$work/$home/kestro" "permission denied" "$kestro" --headless --install "$work/folder"
done
export XDG_DATA_HOME="$work/data"
check "$work/locked/title" "permission denied" "$title" --description "$description" "$work/locked/title"

[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
echo "all bad paths refused"
