#!/bin/bash
# The program's files on a real host, in a real terminal: a configuration
# that would be its own data file, a data file beside the music, case twins
# of the program's directory, dot files, a UTF-8 directory name and a link
# where the data file goes. Usage: host_files_test.sh PROGRAM
set -u
source "$(dirname "$0")/lib.sh"
prog="${1:?usage: host_files_test.sh PROGRAM}"

e2e_start 120 40
W="$E2E_WORK"
# The program upper-cases ASCII letters only.
upper() {
  # shellcheck disable=SC2018,SC2019
  printf '%s' "$1" | LC_ALL=C tr 'a-z' 'A-Z'
}

# A small module: 2 KB with the 31-instrument tag at offset 1080.
module() {
  head -c 2048 /dev/zero >"$1"
  printf 'M.K.' | dd of="$1" bs=1 seek=1080 conv=notrunc status=none
}
mkdir -p "$W/mods"
module "$W/mods/one.mod"
module "$W/mods/two.mod"
e2e_type "cd '$W'"

# 1. A configuration that would be its own data file: refused before
# anything is touched, by its name or by a DataFile line naming it.
printf 'Player /bin/true\nMask *.MOD\nDir %s\n' "$W/mods" >"$W/settings.dat"
cp "$W/settings.dat" "$W/settings.orig"
e2e_check 255 "'$prog' -csettings.dat"
e2e_expect_line "Error!  Data File SETTINGS.DAT is the configuration file!"
e2e_expect_colour "" "Error!  Data File" 31
e2e_expect_no_text "Using Data File"
cmp -s "$W/settings.dat" "$W/settings.orig" || e2e_fail "the configuration was changed"
printf 'Player /bin/true\nMask *.MOD\nDir %s\nDataFile %s\n' "$W/mods" "$W/./own.cfg" >"$W/own.cfg"
cp "$W/own.cfg" "$W/own.orig"
e2e_check 255 "'$prog' -cown.cfg"
e2e_expect_line "Error!  Data File $(upper "$W/./own.cfg") is the configuration file!"
cmp -s "$W/own.cfg" "$W/own.orig" || e2e_fail "the configuration named by DataFile was changed"

# 2. The data file beside the music (Dir ., Mask *.*) is reused by the
# second start, which opens no music file.
mkdir -p "$W/beside"
module "$W/beside/a.mod"
module "$W/beside/b.mod"
printf 'Player /bin/true\nMask *.*\nDir .\n' >"$W/beside/sonapick.cfg"
e2e_type "cd '$W/beside'"
e2e_check 0 "'$prog' -csonapick.cfg"
e2e_expect_line "Creating Data File: SONAPICK.DAT"
e2e_expect_line "Scanning ./*.*...Found: 3"
[ -f "$W/beside/sonapick.dat" ] || e2e_fail "no sonapick.dat beside the music: $(ls "$W/beside")"
if command -v strace >/dev/null 2>&1; then
  e2e_check 0 "strace -f -e trace=open,openat -o '$W/trace.txt' '$prog' -csonapick.cfg"
  grep -q 'sonapick\.dat"' "$W/trace.txt" || e2e_fail "strace did not see the data file read"
  if grep -E '"[^"]*\.mod"' "$W/trace.txt" >/dev/null; then
    e2e_fail "the second start opened a music file: $(grep -E '\.mod"' "$W/trace.txt")"
  fi
else
  e2e_check 0 "'$prog' -csonapick.cfg"
fi
e2e_expect_line "Using Data File: SONAPICK.DAT"
e2e_expect_line "Checking File Count..."
e2e_expect_no_text "Number of files"
e2e_expect_no_text "Creating Data File"
e2e_type "cd '$W'"

# 3. Case twins: the program started from bin/ reads bin/'s configuration
# and keeps its data file there; -c names are used as given.
mkdir -p "$W/bin" "$W/BIN" "$W/cfg" "$W/Cfg"
cp "$prog" "$W/bin/sonapick"
cp "$prog" "$W/BIN/SONAPICK"
printf 'Player /bin/true\nMask *.MOD\nDir %s\n' "$W/mods" >"$W/bin/sonapick.cfg"
printf '; no player here\nMask *.MOD\n' >"$W/BIN/SONAPICK.CFG"
e2e_check 0 "'$W/bin/sonapick'"
e2e_expect_line "Creating Data File: $(upper "$W/bin/sonapick.dat")"
[ -f "$W/bin/sonapick.dat" ] || e2e_fail "no data file in bin/: $(ls "$W/bin")"
[ "$(ls "$W/BIN")" = "SONAPICK
SONAPICK.CFG" ] || e2e_fail "BIN/ was written to: $(ls "$W/BIN")"
printf 'Player /bin/true\nMask *.MOD\nDir %s\nDataFile %s\n' "$W/mods" "$W/cfg/x.dat" >"$W/cfg/x.cfg"
printf '; no player here\nMask *.MOD\n' >"$W/Cfg/x.cfg"
e2e_check 0 "'$prog' '-c$W/cfg/x.cfg'"
e2e_expect_line "Using $(upper "$W/cfg/x.cfg")..."
[ -f "$W/cfg/x.dat" ] && [ ! -e "$W/Cfg/x.dat" ] || e2e_fail "x.dat is not in cfg/ alone"

# 4. A dot-file configuration and a dot-file data file.
mkdir -p "$W/.cache"
printf 'Player /bin/true\nMask *.MOD\nDir %s\nDataFile %s\n' "$W/mods" "$W/.cache/.sonapick.dat" \
  >"$W/.sonapickrc"
e2e_check 0 "'$prog' '-c$W/.sonapickrc'"
e2e_expect_line "Using $(upper "$W/.sonapickrc")..."
e2e_expect_line "Creating Data File: $W/.cache/.sonapick.dat"
e2e_check 0 "'$prog' '-c$W/.sonapickrc'"
e2e_expect_line "Using Data File: $(upper "$W/.cache/.sonapick.dat")"
e2e_expect_no_text "Creating Data File"

# 5. A UTF-8 directory name names that directory, and not the one its
# ASCII letters alone would name.
mkdir -p "$W/Müsic" "$W/Msic"
module "$W/Müsic/x.mod"
module "$W/Müsic/y.mod"
module "$W/Msic/z.mod"
printf 'Player /bin/true\nMask *.MOD\nDir %s\nDataFile %s\n' "$W/Müsic" "$W/utf8.dat" >"$W/utf8.cfg"
e2e_check 0 "'$prog' -cutf8.cfg"
e2e_expect_line "Scanning $W/Müsic/*.MOD...Found: 2"
[ "$(stat -c %s "$W/utf8.dat")" = $((14 + 260 + 80 * 2)) ] || e2e_fail "utf8.dat does not hold 2 files"

# 6. A dangling link as the data file is replaced; its target is not made.
mkdir -p "$W/outside"
ln -s "$W/outside/target.dat" "$W/link.dat"
printf 'Player /bin/true\nMask *.MOD\nDir %s\nDataFile link.dat\n' "$W/mods" >"$W/link.cfg"
e2e_check 0 "'$prog' -clink.cfg"
e2e_expect_line "Creating Data File: link.dat"
[ ! -e "$W/outside/target.dat" ] || e2e_fail "the link's target was created"
[ -f "$W/link.dat" ] && [ ! -L "$W/link.dat" ] || e2e_fail "link.dat is not a file of its own"
[ -z "$(ls -A "$W" | grep '\.new$')" ] || e2e_fail "a new file was left behind"
echo "PASS"
