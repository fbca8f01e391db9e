#!/bin/bash
# The window's size is read again whenever the program takes the terminal
# back: after Ctrl-Z, a resize and fg, and after a resize while the shell
# (F10) had the terminal, the list screen (or the notice that the screen is
# too small) is drawn for the new size at once. Usage: size_back_test.sh PROGRAM
set -u
source "$(dirname "$0")/lib.sh"
prog=$(realpath "${1:?usage: size_back_test.sh PROGRAM}")
e2e_start 80 25
W="$E2E_WORK"
e2e_mod_files "$W/mods" ONE.MOD TWO.MOD THREE.MOD
# A shell that notes its start and holds the terminal until the gate file
# exists.
printf '#!/bin/sh\n: >"%s/shell-started"\nwhile [ ! -e "%s/gate" ]; do sleep 0.05; done\necho shell-ran >"%s/shell-log"\n' \
  "$W" "$W" "$W" >"$W/gateshell"
chmod +x "$W/gateshell"
printf 'Player /bin/true\nMask *.MOD\nDir %s/mods/\nDataFile %s/CAT.DAT\n' "$W" "$W" >"$W/cat.cfg"

resize() {
  e2e_tmux resize-window -t "$E2E_SESSION" -x "$1" -y "$2"
}
wide_layout() {
  e2e_wait_for "Size    Ins   Pat   Chn" || e2e_fail "no wide layout $1"
}
# stop_resize_fg COLS ROWS: Ctrl-Z, the window's new size while stopped, fg.
stop_resize_fg() {
  e2e_keys C-z
  e2e_wait_for "Stopped" || e2e_fail "Ctrl-Z did not stop the program"
  resize "$1" "$2"
  sleep 0.3
  # (The shell went on at the stop: the fg that the program ends under
  # reports its end.)
  e2e_type "clear; fg; echo FG=\$?"
}

e2e_type "cd '$W' && COMSPEC='$W/gateshell' '$prog' -ccat.cfg"
e2e_wait_for "Search Spec:" || e2e_fail "no list screen"

stop_resize_fg 132 43
wide_layout "after a stop and a resize to 132x43"

# Smaller than the list was drawn for: its status line must be on the screen.
stop_resize_fg 72 12
narrow_list() {
  E2E_SCREEN=$(e2e_screen)
  grep -qF "Search Spec:" <<<"$E2E_SCREEN" && ! grep -qF "Size    Ins" <<<"$E2E_SCREEN"
}
e2e_until narrow_list || e2e_fail "the list is not drawn for 72x12"

stop_resize_fg 60 8
e2e_wait_for "Screen too small:" || e2e_fail "no notice at 60x8"
resize 80 25
e2e_wait_for "Search Spec:" || e2e_fail "no list after the window grew again"

# A resize while the shell has the terminal.
e2e_keys F10
e2e_until test -e "$W/shell-started" || e2e_fail "the shell did not start"
resize 132 43
sleep 0.3
touch "$W/gate"
wide_layout "after a resize during the shell"
[ -e "$W/shell-log" ] || e2e_fail "the shell did not run"

e2e_escape
e2e_wait_for "FG=0" || e2e_fail "no end after Esc"
e2e_expect_sane_terminal
echo "PASS"
