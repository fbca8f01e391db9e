#!/bin/bash
# Players and the shell as jobs of the program in a real terminal: SIGTERM
# to a program that does not lead its process group ends the player and
# then the program; SIGHUP and SIGTERM end an interactive bash of F10 and
# then the program; Ctrl-Z during a player stops both and fg goes on; a
# player that the shell cannot run (missing, a directory) is told on the
# list screen until a key. Usage: children_test.sh PROGRAM
set -u
source "$(dirname "$0")/lib.sh"
prog="${1:?usage: children_test.sh PROGRAM}"

e2e_start 80 25
W="$E2E_WORK"
e2e_mod_files "$W/music" song.mod
# A private directory of this run's own: other runs use the shared one at
# the same time.
mkdir -m 700 "$W/run"
e2e_type "export XDG_RUNTIME_DIR='$W/run'"

# config PLAYER: a configuration with PLAYER as the default player.
config() {
  printf 'Player %s\nMask *.MOD\nDir %s\nDataFile %s\n' "$1" "$W/music" "$W/test.dat" >"$W/test.cfg"
}

list_up() {
  e2e_wait_for "Search Spec:" || e2e_fail "the list screen did not come ${1:-}"
}

# The field of /proc/PID/stat: 3 the state, 4 the parent, 5 the process group.
stat_field() {
  local fields
  read -r -a fields <"/proc/$1/stat" || return 1
  echo "${fields[$(($2 - 1))]}"
}
stopped() { [ "$(stat_field "$1" 3 2>/dev/null)" = T ]; }

# A player that writes its pid and its program's (its shell's parent) and
# waits, until told to end (it notes that) or until $W/gate exists.
cat >"$W/slow" <<SCRIPT
#!/bin/sh
trap 'echo told >"$W/slow-told"; exit 0' TERM
echo \$\$ >"$W/slow-pid"
read -r a b c program rest </proc/\$PPID/stat
echo "\$program" >"$W/program-pid"
until [ -e "$W/gate" ]; do sleep 0.05; done
SCRIPT
chmod +x "$W/slow"

# SIGTERM while a player runs, the program started by a script, so that it
# is not its process group's leader: the player is told and waited for,
# then the program ends by the signal with the terminal sane.
config "$W/slow"
e2e_type "clear; sh -c \"'$prog' -c'$W/test.cfg'; echo TERM=\\\$?\""
list_up "for the SIGTERM run"
e2e_keys Enter
e2e_wait_for_file "$W/program-pid"
program=$(cat "$W/program-pid")
[ "$(stat_field "$program" 5)" != "$program" ] || e2e_fail "the program leads its group"
kill -TERM "$program"
e2e_wait_for "TERM=" || e2e_fail "the program did not end on SIGTERM"
[ "$(e2e_screen | sed -n 's/^TERM=//p')" = 143 ] || e2e_fail "want the end by SIGTERM (143)"
[ -e "$W/slow-told" ] || e2e_fail "the player was not told"
! kill -0 "$(cat "$W/slow-pid")" 2>/dev/null || e2e_fail "the player was left running"
e2e_expect_sane_terminal "after SIGTERM: "

# Ctrl-Z while a player runs stops it and the program; fg goes on with the
# player, and the list comes back when it ends.
rm -f "$W/slow-pid" "$W/program-pid" "$W/slow-told"
e2e_type "clear; '$prog' -c'$W/test.cfg'; echo STOP=\$?"
list_up "for the Ctrl-Z run"
e2e_keys Enter
# The player's last note: both pids are there.
e2e_wait_for_file "$W/program-pid"
player=$(cat "$W/slow-pid")
program=$(cat "$W/program-pid")
e2e_keys C-z
e2e_wait_for "Stopped" || e2e_fail "Ctrl-Z did not stop the program"
# The shell tells of the stop once the program has stopped, and the program
# stops once the play file's shell has; the player, a process of the same
# group, stops when it next runs, which may come a moment later.
stopped "$program" || e2e_fail "the program is not stopped"
e2e_until stopped "$player" || e2e_fail "the player is not stopped"
touch "$W/gate"
sleep 0.3
stopped "$player" || e2e_fail "the player went on while stopped"
e2e_type "fg; echo FG=\$?"
list_up "after fg"
! kill -0 "$player" 2>/dev/null || e2e_fail "the player did not go on after fg"
e2e_escape
e2e_wait_for "FG=" || e2e_fail "no end after Esc"
[ "$(e2e_screen | sed -n 's/^FG=//p')" = 0 ] || e2e_fail "want exit code 0 after Esc"
e2e_expect_sane_terminal "after Ctrl-Z and fg: "
rm -f "$W/gate"

# F10 with SHELL=/bin/bash, an interactive bash (which ignores SIGTERM):
# SIGHUP, and SIGTERM too, to the program end the shell and then the
# program.
if [ -x /bin/bash ]; then
  config "$W/slow"
  # Read by that bash (HOME is the work folder), after the system's own.
  printf "PS1='F10-shell-ready '\n" >"$W/.bashrc"
  for signal in HUP TERM; do
    rm -f "$W/bash-pids"
    e2e_type "clear; env -u COMSPEC SHELL=/bin/bash '$prog' -c'$W/test.cfg'; echo ENDED=\$?"
    list_up "for F10 and SIG$signal"
    e2e_keys F10
    # Its prompt tells that it reads the terminal: what is typed before that
    # could still reach the program.
    e2e_wait_for "F10-shell-ready" || e2e_fail "no prompt of F10's bash"
    e2e_type "echo \$\$ \$PPID >'$W/bash-pids'"
    e2e_wait_for_file "$W/bash-pids"
    read -r bash program <"$W/bash-pids"
    kill -"$signal" "$program"
    e2e_wait_for "ENDED=" || e2e_fail "SIG$signal did not end the program under F10's bash"
    code=$(e2e_screen | grep -o 'ENDED=[0-9]*' | cut -d= -f2)
    want=$((128 + $(kill -l "$signal")))
    [ "$code" = "$want" ] || e2e_fail "SIG$signal: exit code $code, want $want"
    ! kill -0 "$bash" 2>/dev/null || e2e_fail "SIG$signal left F10's bash running"
    e2e_expect_sane_terminal "after F10 and SIG$signal: "
  done
fi

# A player that the shell cannot run: missing (by path and by name), or a
# directory. The list screen tells it and waits for a key.
mkdir "$W/a-directory"
for player in "$W/missing/openmpt1234" openmpt1234 "$W/a-directory"; do
  case $player in
    */a-directory) told="Player not executable (exit code 126): $player" ;;
    *) told="Player not found (exit code 127): $player" ;;
  esac
  told=${told:0:80}
  config "$player"
  e2e_type "clear; '$prog' -c'$W/test.cfg'; echo PLAYED=\$?"
  list_up "for $player"
  e2e_keys Enter
  e2e_wait_for "$told" || e2e_fail "no message for $player"
  E2E_SCREEN=$(e2e_screen)
  grep -qF "Search Spec:" <<<"$E2E_SCREEN" || e2e_fail "the message is not on the list screen"
  sleep 0.3
  e2e_wait_for "$told" 1 || e2e_fail "the message for $player did not wait for a key"
  e2e_keys x
  e2e_wait_gone "(exit code 12" || e2e_fail "the message for $player stayed after a key"
  E2E_SCREEN=$(e2e_screen)
  grep -qF "Search Spec:" <<<"$E2E_SCREEN" || e2e_fail "the list did not come back after $player"
  e2e_escape
  e2e_wait_for "PLAYED=0" || e2e_fail "no end after Esc for $player"
done
[ -f "$W/run/sonapick/SNPKPLAY.BAT" ] || e2e_fail "the play file is not in this run's private directory"
echo "PASS"
