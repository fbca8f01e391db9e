#!/bin/bash
# The demo collection on the 132-column list screen in a real terminal:
# titles, sizes and counts in every column, and Enter on a file whose player
# fails (openmpt123 on a file that it refuses, or on the missing sound
# device, and a player that is not on PATH): its messages stay on the
# screen until Enter, and the list comes back.
# Usage: demo_play_test.sh MAKE_DEMO PROGRAM
set -u
source "$(dirname "$0")/../e2e/lib.sh"
make_demo=$(realpath "$1")
prog=$(realpath "$2")

e2e_start 132 43
W="$E2E_WORK"
"$make_demo" "$W/demo" || e2e_fail "make_demo"

# The wide rows: name, title, size, instruments, patterns, channels.
e2e_type "cd '$W/demo'"
e2e_run "'$prog' -cdemo.cfg"
e2e_wait_for "Search Spec:" || e2e_fail "no list screen"
screen=$(e2e_screen)
for row in "║ NEBULA   S3M ║ Nebula Drift                              ║    5k ║   5 ║   6 ║   8 ║" \
  "║ OCTOPUS  MOD ║ octopus dance                             ║   12k ║  20 ║   6 ║   8 ║" \
  "║ COMPOSE  669 ║ A composition in six six nine, with a so  ║    7k ║   6 ║   4 ║   8 ║" \
  "║ RISIN~Y5 8SV ║ Rising Chime                              ║    6k ║   0 ║   0 ║ ??? ║"; do
  grep -qF -- "$row" <<<"$screen" || e2e_fail "no row: $row"
done
grep -q "Files:   29" <<<"$screen" || e2e_fail "not 29 files"
e2e_keys -l "TAKE16"
e2e_wait_for "File Type: TakeTracker 16 chn" || e2e_fail "the search did not reach TAKE16.MOD"

if command -v openmpt123 >/dev/null; then
  e2e_keys Enter
  e2e_wait_for "openmpt123 ended with exit code 1. Press Enter to go back to the list." ||
    e2e_fail "openmpt123's failure is not held on the screen"
  # Without a sound device it fails on opening the device, else on the file.
  grep -qE "error loading file|PulseAudio error|error" <<<"$(e2e_screen)" ||
    e2e_fail "openmpt123's message is gone"
  e2e_keys Enter
  e2e_wait_for "Search Spec:" || e2e_fail "the list did not come back"
else
  echo "openmpt123 is not installed: its refusal is not tried"
fi
e2e_escape
[ "$(e2e_exit_code 1)" = 0 ] || e2e_fail "the program did not end with 0"

# Without the players on PATH (only cat, which the play file's shell needs):
# run-player says what is missing, the list comes back. (clear empties the
# history, and with it the first EXIT mark.)
mkdir "$W/bin" && ln -s "$(command -v cat)" "$W/bin/cat"
e2e_type "clear"
e2e_run "PATH='$W/bin' '$prog' -cdemo.cfg"
e2e_wait_for "Search Spec:" || e2e_fail "no list screen without the players"
e2e_keys -l "PIANO"
e2e_wait_for "File Type: MIDI File" || e2e_fail "the search did not reach PIANO.MID"
e2e_keys Enter
e2e_wait_for "timidity is not installed (apt-get install timidity); it would play $W/demo/samples/PIANO.MID" ||
  e2e_fail "run-player did not say what is missing"
e2e_wait_for "timidity ended with exit code 127. Press Enter" || e2e_fail "the message is not held"
e2e_keys Enter
e2e_wait_for "Search Spec:" || e2e_fail "the list did not come back"
e2e_escape
[ "$(e2e_exit_code 1)" = 0 ] || e2e_fail "the program did not end with 0 without the players"
echo "ok"
