#!/usr/bin/env bash
# The demo configuration: a real player and its options for every format
# number, each run through run-player; run-player's messages when a player
# is missing or fails; and a start of the program on the configuration.
# Usage: config_test.sh MAKE_DEMO PROGRAM
set -uo pipefail
make_demo=$(realpath "$1")
prog=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

"$make_demo" "$work/demo" || fail "make_demo"
cfg="$work/demo/demo.cfg"
run="$work/demo/run-player"
grep -qxE "Player $run openmpt123" "$cfg" || fail "no default player"
grep -qxE "Opts [^=].*" "$cfg" || fail "no default options"
want_player() {  # want_player COMMAND FORMAT...
  local command=$1 n
  shift
  for n in "$@"; do
    grep -qxF "Player =$n $run $command" "$cfg" || fail "format $n is not played by $command"
    grep -qE "^Opts =$n [^ ]" "$cfg" || fail "no options for format $n"
  done
}
want_player openmpt123 $(seq 0 16) $(seq 23 31)
want_player play 17 18 19
want_player adplay 20 22
want_player timidity 21

# run-player: the player's arguments and exit code pass through; a failure
# waits for Enter after saying so; a missing player is named with its
# package.
said=$("$run" sh -c 'printf "[%s]" "$@"' sh "a b" "'c'" </dev/null) || fail "run-player failed"
[ "$said" = "[a b]['c']" ] || fail "run-player passed on: $said"
said=$(printf '\n' | "$run" sh -c 'echo no device; exit 3')
[ $? -eq 3 ] || fail "run-player changed the exit code"
[[ "$said" == *"no device"*"sh ended with exit code 3. Press Enter to go back to the list."* ]] ||
  fail "run-player said: $said"
said=$(printf '\n' | PATH="$work/none" "$run" play -q "/music/a b.voc")
[ $? -eq 127 ] || fail "a missing player is not exit code 127"
[[ "$said" == "play is not installed (apt-get install sox); it would play /music/a b.voc"*"Press Enter"* ]] ||
  fail "for a missing player run-player said: $said"

# The program reads the configuration and catalogues the whole collection:
# the modules with their nested folders, the samples with the instrument
# bank that the ROL player needs beside the song.
log=$(cd "$work/demo" && "$prog" -cdemo.cfg 2>&1) || fail "the program ended with $?: $log"
modules=$(find "$work/demo/modules" -type f | wc -l)
samples=$(find "$work/demo/samples" -type f | wc -l)
grep -qF "Scanning $work/demo/modules/**/*.*...Found: $modules" <<<"$log" || fail "modules: $log"
grep -qF "Scanning $work/demo/samples/*.*...Found: $samples" <<<"$log" || fail "samples: $log"
[ -f "$work/demo/samples/standard.bnk" ] || fail "the instrument bank is missing"
echo "ok"
