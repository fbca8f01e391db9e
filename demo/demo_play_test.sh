#!/bin/bash
# The demo collection on the 132-column list screen in a real terminal:
# titles, sizes and counts in every column; Enter on a file whose player
# fails (openmpt123 on a file that it refuses, or on the missing sound
# device, and a player that is not on PATH): its messages stay on the
# screen until Enter, and the list comes back; and every file tagged and
# played through recording players: each reaches its format's player.
# Usage: demo_play_test.sh MAKE_DEMO PROGRAM
set -u
source "$(dirname "$0")/../app/e2e/lib.sh"
make_demo=$(realpath "$1")
prog=$(realpath "$2")

# The options demo.cfg gives COMMAND's formats (all of them the same).
player_options() {
  sed -n "s|^Player =\([0-9]*\) .* $1\$|\1|p" "$W/demo/demo.cfg" | head -n 1 |
    xargs -I{} sed -n "s/^Opts ={} //p" "$W/demo/demo.cfg"
}

# Clears the screen and waits until the last list is gone from it.
clear_screen() {
  local waited=0
  e2e_type "clear"
  while e2e_screen | grep -qF "Search Spec:"; do
    sleep 0.1
    waited=$((waited + 1))
    [ "$waited" -lt 100 ] || e2e_fail "the screen was not cleared"
  done
}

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
  "║ RISIN~Y5 8SV ║ Rising Chime                              ║    6k ║   0 ║   0 ║ ??? ║" \
  "║ IMPULSE  IT  ║ impulse drive                             ║    5k ║   7 ║   2 ║   8 ║"; do
  grep -qF -- "$row" <<<"$screen" || e2e_fail "no row: $row"
done
grep -q "Files:   32" <<<"$screen" || e2e_fail "not 32 files"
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

# Every file tagged and played at once, with recording players in place of
# the real ones: each file reaches its own player, with its options.
mkdir "$W/fake"
for command in openmpt123 timidity adplay play; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/played"\n' "$command" "$W" >"$W/fake/$command"
  chmod +x "$W/fake/$command"
done
"$make_demo" --list "$W/listed" >"$W/list" || e2e_fail "make_demo --list"
clear_screen
e2e_run "PATH='$W/fake':\$PATH '$prog' -cdemo.cfg"
e2e_wait_for "Search Spec:" || e2e_fail "no list screen with the recording players"
for _ in $(seq 32); do e2e_keys Space; done
e2e_wait_for "║   32 ║ CURRENT  XM  ║" || e2e_fail "not every file is tagged"
e2e_keys Enter
waited=0
played_count() { if [ -f "$W/played" ]; then wc -l <"$W/played"; else echo 0; fi; }
until [ "$(played_count)" -ge 32 ]; do
  sleep 0.1
  waited=$((waited + 1))
  [ "$waited" -lt 200 ] || e2e_fail "not every file was played: $(cat "$W/played" 2>/dev/null)"
done
e2e_wait_for "Search Spec:" || e2e_fail "the list did not come back after playing"
while IFS=$'\t' read -r command file _; do
  file=${file/\/listed\//\/demo\/}
  grep -qxF -- "$command $(player_options "$command") $file" "$W/played" ||
    e2e_fail "${file##*/} was not played by $command: $(grep -F -- "$file" "$W/played")"
done <"$W/list"
[ "$(played_count)" = 32 ] || e2e_fail "more than 32 files played: $(cat "$W/played")"
e2e_escape
[ "$(e2e_exit_code 1)" = 0 ] || e2e_fail "the program did not end with 0 after playing"

# Without the players on PATH (only cat, which the play file's shell needs):
# run-player says what is missing, the list comes back. (clear empties the
# history, and with it the first EXIT mark.)
mkdir "$W/bin" && ln -s "$(command -v cat)" "$W/bin/cat"
clear_screen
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
