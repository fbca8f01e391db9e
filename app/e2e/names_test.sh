#!/bin/bash
# The names on disk in a real terminal: the current entry's host name under
# the status lines (long, beyond ASCII, cut in the middle), Alt-N's name view
# and back, the name view's search, and a case twin made while the list is
# up, which Enter and Del leave alone, also when the data file is reused.
# Usage: names_test.sh PROGRAM
set -u
source "$(dirname "$0")/lib.sh"
prog="${1:?usage: names_test.sh PROGRAM}"
testdata="$(cd "$(dirname "$0")/../../identify/testdata" && pwd)"

e2e_start 80 25
W="$E2E_WORK"
music="$W/music"
mkdir -p "$music"

cat >"$W/rec" <<'SCRIPT'
#!/bin/sh
for a in "$@"; do printf '%s\n' "$a"; done >>"$(dirname "$0")/played"
SCRIPT
chmod +x "$W/rec"

long="A very long name that goes on past the title column and the status row - final mix.mod"
# Łódź's letters and the dash are no glyphs of code page 437: they stand as
# themselves.
for name in "Space Debris.mod" "twin.mod" "Müsik für Alle.mod" "Łódź – Zima.mod" "$long"; do
  cp "$testdata/mk.mod" "$music/$name"
done
printf 'mine' >>"$music/twin.mod"

cat >"$W/test.cfg" <<CFG
Player $W/rec
Mask *.*
Dir $music
DataFile $W/test.dat
CFG

list_up() {
  e2e_wait_for "Search Spec:" || e2e_fail "the list screen did not come ${1:-}"
}
# name_row: the row under the status lines, without the blanks around it.
name_row() { e2e_screen | grep "File Name: " | sed 's/^ *//; s/ *$//'; }
expect_name() {
  local want="File Name: $1" n=0
  until [ "$(name_row)" = "$want" ]; do
    sleep 0.1
    n=$((n + 1))
    [ $n -lt 50 ] || e2e_fail "want the row \"$want\", not \"$(name_row)\""
  done
}
e2e_type "cd '$W' && '$prog' -c'$W/test.cfg'; echo EXIT=\$?"
list_up
# Extension order by DOS name: the long one's alias first.
expect_name "A very long name that goes on past the tit... row - final mix.mod"
e2e_keys Down
expect_name "Łódź – Zima.mod"
e2e_keys Down
expect_name "Müsik für Alle.mod"

# The name view and back; its search goes by the names on disk.
e2e_keys M-n
e2e_wait_for "Name on Disk" || e2e_fail "Alt-N did not show the names on disk"
e2e_wait_for "Space Debris.mod   " || e2e_fail "no name on disk in the title column"
e2e_keys s p
expect_name "Space Debris.mod"
e2e_wait_for "Search Spec: SP " || e2e_fail "the search text is not shown"
e2e_keys M-n
e2e_wait_for "File Description" || e2e_fail "Alt-N did not switch back"
e2e_wait_for "Search Spec:              " || e2e_fail "the search text stayed"

# The entry acts on twin.mod, whatever twin made since stands beside it.
e2e_keys t w i n
expect_name "twin.mod"
printf "someone else's" >"$music/TWIN.MOD"
e2e_keys Enter
e2e_wait_for_file "$W/played"
list_up "after the play"
[ "$(cat "$W/played")" = "$music/twin.mod" ] || e2e_fail "played: $(cat "$W/played")"
rm "$W/played" "$music/twin.mod"
e2e_keys Enter
e2e_wait_for "twin.mod is not on disk any more: not played." ||
  e2e_fail "no word of the file that is gone"
# The next key only once Esc has been taken as a key of its own.
e2e_escape
e2e_wait_gone "not on disk any more" || e2e_fail "the message stayed after Esc"
expect_name "twin.mod"
e2e_keys Delete
e2e_wait_for "twin.mod is not on disk any more: its entry is taken off the list." ||
  e2e_fail "Del did not say the file was gone"
e2e_escape
e2e_wait_for "Files:    4" || e2e_fail "the entry of the file that is gone stayed"
[ ! -e "$W/played" ] || e2e_fail "a twin was played: $(cat "$W/played")"
[ "$(cat "$music/TWIN.MOD")" = "someone else's" ] || e2e_fail "the twin was touched"

# At 132 columns the row is there too, with room for the whole long name.
e2e_tmux resize-window -t "$E2E_SESSION" -x 132 -y 43
e2e_wait_for "Size    Ins   Pat   Chn" || e2e_fail "no wide layout after the resize"
e2e_keys C-Home
e2e_wait_for "File Name: $long" || e2e_fail "the wide row does not show the whole name"

e2e_escape
e2e_wait_for "EXIT=" || e2e_fail "no end after Esc"

# A start that reuses the data file knows the names on disk as well, and
# acts on them exactly.
e2e_type "clear; '$prog' -c'$W/test.cfg'; echo EXIT=\$?"
list_up "when the data file is reused"
e2e_wait_for "File Name: $long" || e2e_fail "no name on disk after the reuse"
e2e_keys M-n s p
expect_name "Space Debris.mod"
printf "someone else's" >"$music/SPACE DEBRIS.MOD"
e2e_keys Enter
e2e_wait_for_file "$W/played"
list_up "after the play"
[ "$(cat "$W/played")" = "$music/Space Debris.mod" ] || e2e_fail "played: $(cat "$W/played")"
e2e_escape
e2e_wait_for "EXIT=0" || e2e_fail "no end after Esc"
e2e_expect_sane_terminal
echo "PASS"
