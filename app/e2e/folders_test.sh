#!/bin/bash
# Folders on the command line in a real terminal: a user without any
# configuration file starts the program on a folder of nested folders and
# reaches the list with every file; the next start reuses the folder's own
# catalogue in the cache directory; with a configuration the folder takes
# the place of its Dir lines and its DataFile stays as it was; without
# folders and configuration the start still ends with the error and 255.
# Usage: folders_test.sh PROGRAM
set -u
source "$(dirname "$0")/lib.sh"
prog="${1:?usage: folders_test.sh PROGRAM}"

e2e_start 100 40
# A copy of its own, so that no configuration beside the program is found.
mkdir -p "$E2E_WORK/bin" "$E2E_WORK/work"
cp "$prog" "$E2E_WORK/bin/sonapick"
cache="$E2E_WORK/cache"
e2e_type "cd '$E2E_WORK/work'"
run() {  # run WANT ARGS...: with the cache of the test and no player on PATH
  e2e_check "$1" "XDG_CACHE_HOME='$cache' PATH=/nonexistent '$E2E_WORK/bin/sonapick' $2"
}

# A module: the 31-instrument tag at offset 1080 and a title.
module() {
  mkdir -p "$(dirname "$1")"
  head -c 2048 /dev/zero >"$1"
  printf 'M.K.' | dd of="$1" bs=1 seek=1080 conv=notrunc status=none
  printf '%s' "$2" | dd of="$1" bs=1 conv=notrunc status=none
}
mods="$E2E_WORK/music/mods"
module "$mods/Top Level Song.mod" "top level"
module "$mods/artist one/First Album/Opening Tune.mod" "opening"
module "$mods/artist one/First Album/closing.mod" "closing"
module "$mods/artist two/b.mod" "artist two"
module "$mods/.hidden/not listed.mod" "hidden"
printf 'notes\n' >"$mods/artist two/notes.txt"

# No configuration anywhere: built-in settings, the list with every file.
e2e_begin "XDG_CACHE_HOME='$cache' PATH=/nonexistent '$E2E_WORK/bin/sonapick' '$mods'"
e2e_wait_for "Search Spec:" || e2e_fail "no list screen without a configuration"
screen=$(e2e_screen)
grep -qE "Files: +4 " <<<"$screen" || e2e_fail "not every file is listed: $screen"
for title in "top level" "opening" "closing" "artist two"; do
  grep -qF "$title" <<<"$screen" || e2e_fail "no entry for $title"
done
e2e_escape
e2e_end 0
e2e_expect_line "No Configuration File: Using Built-in Settings..."
e2e_expect_line "Players Found: none"
e2e_expect_line "Scanning $mods/**/*.MOD...Found: 4"
data=$(ls "$cache/sonapick/"mods-*.dat 2>/dev/null)
[ -f "$data" ] || e2e_fail "no data file in $cache/sonapick: $(ls -R "$cache" 2>&1)"

# The same folder again: its catalogue is reused.
run 0 "'$mods/'"
e2e_expect_line "Checking File Count..."
e2e_expect_no_text "Creating Data File"

# Another folder keeps a catalogue of its own; the first one stays.
run 0 "'$mods/artist one'"
[ "$(ls "$cache/sonapick/" | wc -l)" = 2 ] || e2e_fail "no second catalogue: $(ls "$cache/sonapick")"
run 0 "'$mods'"
e2e_expect_line "Checking File Count..."

# With a configuration: its players and masks, the folder in place of its
# Dir lines, its own data file left as it was.
other="$E2E_WORK/other"
module "$other/elsewhere.mod" "elsewhere"
module "$mods/artist two/tune.s3m" "no s3m mask"
cat >"$E2E_WORK/work/my.cfg" <<CFG
Player /bin/true
Mask *.MOD
Dir $other
DataFile $E2E_WORK/work/my.dat
CFG
run 0 "-cmy.cfg"
e2e_expect_line "Scanning $other/*.MOD...Found: 1"
before=$(md5sum <"$E2E_WORK/work/my.dat")
run 0 "-cmy.cfg -r '$mods'"
e2e_expect_line "Scanning $mods/**/*.MOD...Found: 4"
e2e_expect_no_text "*.S3M"
e2e_expect_no_text "$other"
e2e_expect_no_text "Built-in"
[ "$(md5sum <"$E2E_WORK/work/my.dat")" = "$before" ] || e2e_fail "the configuration's data file changed"

# The switches as they were, and a "/..." that is no folder is a switch.
run 0 "-r '$mods'"
e2e_expect_line "User Forced DAT File Regeneration..."
e2e_expect_line "Creating Data File: $(printf '%s' "$data" | LC_ALL=C tr 'a-z' 'A-Z')"
run 0 "'/?' '$mods'"
e2e_expect_line "Help?!  Hmm...  Well, RTFM.  :)"

# Neither folders nor a configuration: the error and 255, as always.
run 255 ""
e2e_expect_no_text "Built-in"
grep -qF "Error!  Unable to open" <<<"$E2E_SCREEN" || e2e_fail "no error without configuration"
echo "PASS"
