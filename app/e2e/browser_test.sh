#!/bin/bash
# The list screen in a real terminal: playing through a recording player
# (with tags, Alt-Enter, a player of its own for one format, hostile file
# names), the shell, Del into the trash, a resize, Ctrl-Z and fg, and a sane
# terminal after every child and at the end. Usage: browser_test.sh PROGRAM
set -u
source "$(dirname "$0")/lib.sh"
prog="${1:?usage: browser_test.sh PROGRAM}"
testdata="$(cd "$(dirname "$0")/../../identify/testdata" && pwd)"

e2e_start 80 25
W="$E2E_WORK"
music="$W/music"
# A private directory of this run's own: other runs use the shared one at
# the same time, and one of them checks what its play file holds.
mkdir -m 700 "$W/run"
e2e_type "export XDG_RUNTIME_DIR='$W/run'"
mkdir -p "$music"

# A recording player: every argument, NUL-terminated, one run a line; a
# player of its own for MIDI files, with options of its own.
cat >"$W/rec" <<'SCRIPT'
#!/bin/sh
for a in "$@"; do printf '%s\0' "$a"; done >>"$(dirname "$0")/played"
printf '\n' >>"$(dirname "$0")/played"
SCRIPT
sed 's/played/played-midi/' "$W/rec" >"$W/recmidi"
printf '#!/bin/sh\necho shell-ran >>"%s/shell-log"\n' "$W" >"$W/recshell"
chmod +x "$W/rec" "$W/recmidi" "$W/recshell"

cp "$testdata/mk.mod" "$music/plain.mod"
cp "$testdata/song.mid" "$music/tune.mid"
hostile=('$(touch x).mod' "a'b.mod" 'semi;colon.mod' '-rf.mod' $'new\nline.mod' $'esc\e[2J.mod')
for name in "${hostile[@]}"; do cp "$testdata/mk.mod" "$music/$name"; done

cat >"$W/test.cfg" <<CFG
Player $W/rec
Opts -q  --loud
Player =21 $W/recmidi
Opts =21 --midi
Mask *.*
Dir $music
DataFile $W/test.dat
CFG

# played_args FILE: the arguments of every run, one per line, sorted.
played_args() {
  tr '\0' '\n' <"$1" | sed '/^$/d' | sort
}

list_up() {
  e2e_wait_for "Search Spec:" || e2e_fail "the list screen did not come ${1:-}"
}

e2e_type "cd '$W' && COMSPEC='$W/recshell' '$prog' -c'$W/test.cfg'; echo EXIT=\$?"
list_up
e2e_expect_screen() { E2E_SCREEN=$(e2e_screen); }
e2e_expect_screen
e2e_expect_no_text "Creating"  # the log is on the normal screen, not here
grep -q "Files:    8" <<<"$E2E_SCREEN" || e2e_fail "want 8 files"

# Enter without tags plays the entry under the cursor (the first by
# extension: the MIDI file, with its own player and options). A file of the
# user's that differs from the play file only in case stays as it is.
printf 'mine\n' >"$W/snpkplay.bat"
e2e_keys Enter
e2e_wait_for_file "$W/played-midi"
list_up "after the play"
[ "$(played_args "$W/played-midi")" = "$(printf '%s\n' --midi "$music/tune.mid" | sort)" ] ||
  e2e_fail "midi play: $(tr '\0' '|' <"$W/played-midi")"

# Tag every entry (Space moves down), then Enter: all play, in tag order,
# each name as one unchanged argument, nothing of them run.
for _ in 1 2 3 4 5 6 7 8; do e2e_keys Space; done
sleep 0.3
rm -f "$W/played" "$W/played-midi"
e2e_keys Enter
e2e_wait_for_file "$W/played"
list_up "after playing the tags"
sleep 0.3
want=$( {
  for name in plain.mod "${hostile[@]}"; do printf '%s\n' -q --loud "$music/$name"; done
} | sort)
# Newlines inside names split lines the same way on both sides.
[ "$(played_args "$W/played")" = "$want" ] || e2e_fail "played: $(tr '\0' '|' <"$W/played")"
# Seven runs of three arguments each.
[ "$(tr -cd '\0' <"$W/played" | wc -c)" = 21 ] || e2e_fail "want 21 arguments: $(cat -v "$W/played")"
[ ! -e "$W/x" ] && [ ! -e "$music/x" ] || e2e_fail "a file name ran as a command"
e2e_expect_screen
e2e_expect_no_text "    1 "  # Enter dropped the tags
grep -q "SNPKPLAY.BAT" <<<"$(ls "$W")" || e2e_fail "the play file is not beside the player"
head -n 1 "$W/SNPKPLAY.BAT" | grep -qx "@echo off" || e2e_fail "play file: $(head -n 2 "$W/SNPKPLAY.BAT")"
[ "$(cat "$W/snpkplay.bat")" = mine ] || e2e_fail "the play file's case twin was touched"

# A play file that is a link to another file, or a directory, is never
# written through: the link goes, a fresh file is made; the directory stays
# and the play file goes to the private directory.
printf 'precious\n' >"$W/victim"
rm -f "$W/SNPKPLAY.BAT" "$W/played-midi"
ln -s "$W/victim" "$W/SNPKPLAY.BAT"
e2e_keys C-Home Enter
e2e_wait_for_file "$W/played-midi"
list_up "after playing through a linked play file"
[ "$(cat "$W/victim")" = precious ] || e2e_fail "the play file was written through its link"
[ ! -L "$W/SNPKPLAY.BAT" ] || e2e_fail "the link is still there"
rm -f "$W/SNPKPLAY.BAT" "$W/played-midi"
mkdir "$W/SNPKPLAY.BAT"
e2e_keys Enter
e2e_wait_for_file "$W/played-midi"
list_up "after playing with a directory in the play file's place"
[ -d "$W/SNPKPLAY.BAT" ] || e2e_fail "the directory in the play file's place is gone"
[ -f "$W/run/sonapick/SNPKPLAY.BAT" ] || e2e_fail "no play file in the private directory"
rmdir "$W/SNPKPLAY.BAT"

# Alt-Enter keeps the tag; Enter plays the same list again and drops it.
e2e_keys C-Home Space
rm -f "$W/played-midi"
e2e_keys M-Enter
e2e_wait_for_file "$W/played-midi"
list_up
e2e_wait_for "    1 " || e2e_fail "Alt-Enter dropped the tag"
rm -f "$W/played-midi"
e2e_keys Enter
e2e_wait_for_file "$W/played-midi"
list_up
sleep 0.3
e2e_expect_screen
e2e_expect_no_text "    1 "

# The shell (F10): COMSPEC runs; the terminal is cooked while it does.
e2e_keys F10
e2e_wait_for_file "$W/shell-log"
list_up "after the shell"

# Del moves the file under the cursor (the MIDI file) into the trash.
e2e_keys C-Home Delete
e2e_wait_for "Files:    7" || e2e_fail "Del did not remove the entry"
[ -e "$W/.local/share/Trash/files/tune.mid" ] || e2e_fail "not in the trash: $(ls -R "$W/.local" 2>&1)"
grep -q "^Path=$music/tune.mid$" "$W/.local/share/Trash/info/tune.mid.trashinfo" ||
  e2e_fail "trash info: $(cat "$W/.local/share/Trash/info/tune.mid.trashinfo")"
[ ! -e "$music/tune.mid" ] || e2e_fail "the file is still there"

# A resize to 132x43 draws the wide layout; back to 80x25 the narrow one.
e2e_tmux resize-window -t "$E2E_SESSION" -x 132 -y 43
e2e_wait_for "Size    Ins   Pat   Chn" || e2e_fail "no wide layout after the resize"
e2e_tmux resize-window -t "$E2E_SESSION" -x 80 -y 25
e2e_wait_gone "Size    Ins" || e2e_fail "the wide layout stayed at 80x25"
e2e_wait_for "Files:    7" || e2e_fail "the narrow list did not come back"

# Ctrl-Z gives the terminal back; fg draws the list again.
e2e_keys C-z
e2e_wait_for "Stopped" || e2e_fail "Ctrl-Z did not stop the program"
# (The shell went on to its "echo EXIT" at the stop: fg reports the end.)
e2e_type "fg; echo FG=\$?"
list_up "after fg"

# Esc: exit code 0, the log back on the normal screen, a sane terminal.
e2e_escape
e2e_wait_for "FG=" || e2e_fail "no end after Esc"
code=$(e2e_screen | sed -n 's/^FG=//p')
[ "$code" = 0 ] || e2e_fail "exit code $code"
e2e_expect_screen
grep -q "Checking File Count\|Creating Data File" <<<"$(e2e_history)" || e2e_fail "the log is gone"
e2e_expect_sane_terminal
# SIGTERM while a player runs: the player is told too and waited for, then
# the program ends by the signal with the terminal sane.
cat >"$W/slow" <<SCRIPT
#!/bin/sh
trap 'echo told >"$W/slow-told"; exit 0' TERM
echo \$\$ >"$W/slow-pid"
while :; do sleep 0.05; done
SCRIPT
chmod +x "$W/slow"
sed -i "s|^Player $W/rec\$|Player $W/slow|" "$W/test.cfg"
e2e_type "clear; '$prog' -c'$W/test.cfg'; echo TERM=\$?"
list_up "for the SIGTERM run"
e2e_keys End Enter
e2e_wait_for_file "$W/slow-pid"
pkill -TERM -f -- "-c$W/test.cfg" || e2e_fail "no program to signal"
e2e_wait_for "TERM=" || e2e_fail "the program did not end on SIGTERM"
[ "$(e2e_screen | sed -n 's/^TERM=//p')" = 143 ] || e2e_fail "want the end by SIGTERM (143)"
[ -e "$W/slow-told" ] || e2e_fail "the player was not told"
! kill -0 "$(cat "$W/slow-pid")" 2>/dev/null || e2e_fail "the player was left running"
e2e_expect_sane_terminal "after SIGTERM: "
echo "PASS"
