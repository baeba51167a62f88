#!/bin/sh
# Every program reads its command line alike: --help prints the usage on
# stdout and exits 0, --version prints "PROGRAM VERSION" and exits 0, bad
# usage prints "PROGRAM: REASON" and the usage on stderr and exits 2; values
# are taken as "--option=value" too, and "--" ends the options.
#
#   command-line.sh VERSION KESTRO-DB KESTRO-PICTURE KESTRO-MOVIE MAKE-TEST-TITLE KESTRO RANDOM-RUN
set -u
version="$1"
shift

work=$(mktemp -d "${TMPDIR:-/tmp}/kestro-command-line.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# run EXIT COMMAND...: runs it in $work, where "-lead" names no file, and
# checks the status.
run() {
  want="$1"
  shift
  (cd "$work" && timeout 60 "$@" > "$work/out" 2> "$work/err" < /dev/null)
  code=$?
  shown="$*"
  [ "$code" -eq "$want" ] || { fail "$shown: exit $code, not $want"; cat "$work/err"; return 1; }
  return 0
}

for program in "$@"; do
  name=$(basename "$program")
  if run 0 "$program" --help; then
    head -n 1 "$work/out" | grep -q "^usage: $name" || fail "$name --help: no usage on stdout"
    [ ! -s "$work/err" ] || fail "$name --help: wrote on stderr"
  fi
  if run 0 "$program" --version; then
    [ "$(cat "$work/out")" = "$name $version" ] || fail "$name --version: '$(cat "$work/out")'"
  fi
  # Bad usage: an unknown option, a value for an option that takes none, and
  # more operands than any program takes.
  for bad in "--no-such-option" "--help=yes" "a b c d e f"; do
    if run 2 "$program" $bad; then
      [ ! -s "$work/out" ] || fail "$name $bad: wrote on stdout"
      head -n 1 "$work/err" | grep -q "^$name: " || fail "$name $bad: no reason first on stderr"
      grep -q "^usage: $name" "$work/err" || fail "$name $bad: no usage on stderr"
    fi
  done
done

# "--option=value", and a path that looks like an option after "--".
db="$1" picture="$2" movie="$3" title="$4"
run 1 "$title" --description="$work/nothing.ini" "$work/title" &&
  grep -q -F "$work/nothing.ini: no such file" "$work/err" || fail "make-test-title --description=FILE"
run 1 "$db" check -- -lead && grep -q -F -- "-lead: no such file" "$work/err" || fail "kestro-db check -- -lead"
run 1 "$db" --database-only dump -- -lead || fail "kestro-db --database-only dump -- -lead"
run 1 "$picture" -- -lead out.png && grep -q -F -- "-lead: no such file" "$work/err" || fail "kestro-picture -- -lead"
run 1 "$movie" info -- -lead && grep -q -F -- "-lead: no such file" "$work/err" || fail "kestro-movie info -- -lead"
run 2 "$movie" frame -- -lead -5 out.png || fail "kestro-movie frame: a negative time is bad usage"
run 2 "$db" unknown "$work/x.hdb" || fail "kestro-db: an unknown command is bad usage"

[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
echo "every command line read alike"
