#!/bin/sh
# The program over a damaged test title: "Kestro.hdb" and "Kestro.gam" each cut
# at 64 evenly spaced lengths (0 up to just short of the whole file) and with
# 64 single bytes flipped (every bit of the byte), at positions drawn from a
# fixed seed, so that every run can be replayed. Each run plays the
# end-to-end script; it must either play it to the end (exit 0, and
# whatever it says on stderr is the program's own "kestro: " lines) or stop
# with exit 1 and one line on stderr. An abort, a sanitizer's report or a run
# past the time limit fails the sweep. Three damages of "Kestro.hdb" that once
# ended with two lines run every time: byte 11324 set to 0xe9, its 4096-byte
# page 13 copied over page 3, and page 1 over page 9.
#
#   damage-sweep.sh KESTRO MAKE-TEST-TITLE SCRIPT LIBRARY...
#
# By default every 8th case of each set runs (32 runs, and the three); KESTRO_DAMAGE_SWEEP=full
# runs all 256 and the three. KESTRO_DAMAGE_JOBS sets how many runs go at once (default 2),
# KESTRO_DAMAGE_SEED the seed of the flipped positions (default 66) and
# KESTRO_DAMAGE_LIMIT the seconds a run may take (default 60).
set -u
if [ "${1:-}" = "--run" ]; then
  # One case: --run KESTRO TITLE SCRIPT WORK FILE KIND VALUE
  kestro="$2" title="$3" script="$4" work="$5" file="$6" kind="$7" value="$8"
  run="$work/$file-$kind-$value"
  mkdir -p "$run/data" "$run/config" "$run/shots" || exit 1
  # Hard links for what stays whole; the damaged file is a copy of its own.
  cp -l "$title"/* "$run/" 2> /dev/null || cp "$title"/* "$run/"
  rm -f "$run/$file"
  cp "$title/$file" "$run/$file"
  if [ "$kind" = cut ]; then
    truncate -s "$value" "$run/$file"
  elif [ "$kind" = set ]; then
    # OFFSET:BYTE, the byte in decimal.
    printf "\\$(printf '%03o' "${value#*:}")" |
      dd of="$run/$file" bs=1 seek="${value%%:*}" conv=notrunc 2> /dev/null
  elif [ "$kind" = page ]; then
    # FROM:TO, 4096-byte pages of the whole file.
    dd if="$title/$file" of="$run/$file" bs=4096 skip="${value%%:*}" seek="${value#*:}" count=1 conv=notrunc \
      2> /dev/null
  else
    byte=$(od -An -tu1 -j "$value" -N1 "$run/$file" | tr -d ' ')
    printf "\\$(printf '%03o' $((255 - byte)))" |
      dd of="$run/$file" bs=1 seek="$value" conv=notrunc 2> /dev/null
  fi
  XDG_DATA_HOME="$run/data" XDG_CONFIG_HOME="$run/config" timeout -k 5 "${KESTRO_DAMAGE_LIMIT:-60}" \
    "$kestro" --headless --install "$run" --script "$script" --shots "$run/shots" \
    > "$run/out" 2> "$run/err" < /dev/null
  code=$?
  said="$file $kind $value"
  verdict=""
  if [ "$code" -eq 0 ]; then
    if grep -v -q '^kestro: ' "$run/err"; then verdict="played, but said more than its own messages"; fi
  elif [ "$code" -eq 1 ]; then
    [ "$(wc -l < "$run/err")" -eq 1 ] || verdict="exit 1 with $(wc -l < "$run/err") lines on stderr"
  elif [ "$code" -eq 124 ] || [ "$code" -eq 137 ]; then
    verdict="did not end within the time limit"
  else
    verdict="exit $code"
  fi
  if [ -n "$verdict" ]; then
    echo "FAILED: $said: $verdict"
    head -n 20 "$run/err"
    exit 1
  fi
  rm -rf "$run"
  exit 0
fi

kestro="$1" maker="$2" script="$3"
shift 3
work=$(mktemp -d "${TMPDIR:-/tmp}/kestro-damage.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
"$maker" "$work/title" > /dev/null || { echo "make-test-title failed"; exit 1; }
cp "$@" "$work/title/" || exit 1

step=8
[ "${KESTRO_DAMAGE_SWEEP:-}" = full ] && step=1
seed=${KESTRO_DAMAGE_SEED:-66}
for file in Kestro.hdb Kestro.gam; do
  length=$(wc -c < "$work/title/$file")
  # Park-Miller steps stay exact in awk's doubles.
  awk -v length_="$length" -v seed="$seed" -v step="$step" -v file="$file" 'BEGIN {
    x = seed % 2147483647
    if (x <= 0) x = 1
    for (i = 0; i < 64; i++) {
      x = (x * 48271) % 2147483647
      if (i % step != 0) continue
      print file, "cut", int(i * length_ / 64)
      print file, "flip", x % length_
    }
  }'
done > "$work/cases"
printf '%s\n' "Kestro.hdb set 11324:233" "Kestro.hdb page 13:3" "Kestro.hdb page 1:9" >> "$work/cases"
echo "$(wc -l < "$work/cases") runs, seed $seed"
xargs -P "${KESTRO_DAMAGE_JOBS:-2}" -L 1 sh "$0" --run "$kestro" "$work/title" "$script" "$work" \
  < "$work/cases" > "$work/report"
status=$?
cat "$work/report"
[ "$status" -eq 0 ] || { echo "$(grep -c '^FAILED' "$work/report") runs failed"; exit 1; }
echo "every damaged title played or stopped with one message"
