#!/usr/bin/env bash
# Renders every demo file of one player to a file, as that player does
# without a sound device, and fails unless the player accepts the file and
# the audio is not silence (sox's RMS amplitude above 0.001).
# Usage: render_test.sh PLAYER MAKE_DEMO; exit code 77 means skipped.
set -uo pipefail
player=$1
make_demo=$2

skip() {
  echo "SKIPPED: $*"
  exit 77
}
command -v sox >/dev/null || skip "sox is not installed (apt-get install sox): nothing measures the audio"
command -v "$player" >/dev/null || skip "$player is not installed"
freepats=/etc/timidity/freepats.cfg
if [ "$player" = timidity ] && [ ! -f "$freepats" ]; then
  skip "freepats is not installed (apt-get install freepats): timidity has no instruments"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$make_demo" --list "$work/demo" >"$work/list" || {
  echo "FAIL: make_demo"
  exit 1
}

# The RMS amplitude of an audio file, or nothing when sox cannot read it.
rms() { sox "$1" -n stat 2>&1 | awk '/^RMS +amplitude/ { print $3 }'; }

status=0
count=0
while IFS=$'\t' read -r command file refused; do
  [ "$command" = "$player" ] || continue
  if [ -n "$refused" ]; then
    echo "not rendered: ${file##*/} ($refused)"
    continue
  fi
  out="$work/out.wav"
  rm -f "$out"
  case "$player" in
    openmpt123)
      openmpt123 --quiet --render --force -- "$file" >"$work/log" 2>&1
      mv -f "$file.wav" "$out" 2>/dev/null
      ;;
    timidity) timidity -c "$freepats" -idq -Ow -o "$out" "$file" >"$work/log" 2>&1 ;;
    adplay) adplay -q -O disk -d "$out" -o "$file" >"$work/log" 2>&1 ;;
    play) sox "$file" -n >"$work/log" 2>&1 && out=$file ;;
    *) skip "no render mode known for $player" ;;
  esac
  result=$?
  level=$( [ -f "$out" ] && rms "$out")
  count=$((count + 1))
  if [ "$result" -ne 0 ] || [ -z "$level" ] || ! awk -v l="$level" 'BEGIN { exit !(l > 0.001) }'; then
    echo "FAIL: ${file##*/}: exit code $result, RMS amplitude '${level}'"
    sed 's/^/  /' "$work/log"
    status=1
  else
    echo "ok: ${file##*/}: RMS amplitude $level"
  fi
done <"$work/list"
[ "$count" -gt 0 ] || {
  echo "FAIL: no file for $player"
  exit 1
}
exit $status
