#!/bin/bash
# Catalogue build and refresh in a real terminal: the start-up log of a first
# run, of a reuse, of old and damaged data files, of the switches, of a
# changed collection, of one beyond 4096 files and of Esc during the pass; each
# with its exit code and the data file it leaves. Usage: catalogue_test.sh PROGRAM
set -u
source "$(dirname "$0")/lib.sh"
prog="${1:?usage: catalogue_test.sh PROGRAM}"

e2e_start 100 50
mods="$E2E_WORK/mods"
mkdir -p "$mods"
# Derived from cat.cfg: the extension follows the configuration's letter case.
data="$E2E_WORK/cat.dat"
cat >"$E2E_WORK/cat.cfg" <<CFG
Player /bin/true
Mask *.MOD
Dir $mods/
CFG
e2e_type "cd '$E2E_WORK'"

# A small module: 2 KB with the 31-instrument tag at offset 1080.
module() {
  head -c 2048 /dev/zero >"$1"
  printf 'M.K.' | dd of="$1" bs=1 seek=1080 conv=notrunc status=none
  printf '%s' "$2" | dd of="$1" bs=1 conv=notrunc status=none
}
module "$mods/alpha.mod" "alpha"
module "$mods/BETA.MOD" "beta"
module "$mods/Gamma Ray.mod" "gamma ray"

run() {  # run WANT ARGS...
  local want="$1"
  shift
  e2e_check "$want" "'$prog' -ccat.cfg $*"
}
# expect_data_file RECORDS: the data file holds one directory and RECORDS
# records of the current structure.
expect_data_file() {
  local size
  [ -f "$data" ] || e2e_fail "no data file"
  size=$(stat -c %s "$data")
  [ "$size" = $((14 + 260 + 80 * $1)) ] || e2e_fail "data file of $size bytes, want $1 records"
  [ "$(head -c 10 "$data" | od -An -tx1 | tr -d ' \n')" = "534e504b636174000201" ] ||
    e2e_fail "data file header is not SNPKcat 2.1"
}
# A data file of structure 3.0 that holds $1 records.
expect_open_data_file() {
  [ -f "$data" ] || e2e_fail "no data file"
  [ "$(head -c 10 "$data" | od -An -tx1 | tr -d ' \n')" = "534e504b636174000300" ] ||
    e2e_fail "data file header is not SNPKcat 3.0"
  [ "$(od -An -tu4 -j18 -N4 "$data" | tr -d ' ')" = "$1" ] || e2e_fail "want $1 records"
}
first_run_lines() {
  e2e_expect_line "Creating Data File: CAT.DAT"
  e2e_expect_line "Scanning $mods/*.MOD...Found: $1"
  e2e_expect_line "Reading File Information..."
  e2e_expect_line "Sorting File Information..."
}
reuse_lines() {
  e2e_expect_line "Using Data File: CAT.DAT"
  e2e_expect_line "Data File Version: ${1:-2.01}"
  e2e_expect_line "Checking File Count..."
  e2e_expect_no_text "Creating Data File"
}

# First run: scan, identify, sort, save; the log in its colours.
run 0
first_run_lines 3
expect_data_file 3
e2e_expect_colour "" "Creating Data File" 36
e2e_expect_colour "Creating Data File: " "CAT.DAT" 93
e2e_expect_colour "" "Scanning" 36

# Unchanged files: the data file is reused.
run 0
reuse_lines
expect_data_file 3

# Older structures are reused, read again and saved as 2.1.
current=$(od -An -tx1 -v "$data" | tr -d ' \n')
for version in "1 0 60" "2 0 61"; do
  set -- $version
  {
    head -c 8 "$data"
    printf "\\$(printf %03o "$1")\\$(printf %03o "$2")"
    dd if="$data" bs=1 skip=10 count=264 status=none
    for i in 0 1 2; do dd if="$data" bs=1 skip=$((274 + 80 * i)) count="$3" status=none; done
  } >"$E2E_WORK/old.dat"
  mv "$E2E_WORK/old.dat" "$data"
  run 0
  e2e_expect_line "Data File Version: $1.00"
  e2e_expect_line "New Data File Structure...Re-reading File Information..."
  e2e_expect_line "Sorting File Information..."
  expect_data_file 3
  [ "$(od -An -tx1 -v "$data" | tr -d ' \n')" = "$current" ] ||
    e2e_fail "version $1.$2 was not saved as the same current data file"
done

# -r: the version line, then delete and rebuild.
run 0 -r
e2e_expect_line "User Forced DAT File Regeneration..."
e2e_expect_line "Data File Version: 2.01"
e2e_expect_line "Deleting Data File: CAT.DAT"
first_run_lines 3
e2e_expect_no_text "Checking File Count"

# -u: only the re-reading.
run 0 -u
e2e_expect_line "User Forced File Information Re-Scan..."
reuse_lines
e2e_expect_line "Re-reading File Information..."
e2e_expect_no_text "New Data File Structure"
expect_data_file 3

# One file added: the count differs and the catalogue is rebuilt.
module "$mods/delta.mod" "delta"
run 0
e2e_expect_line "Number of files in data file is different than actual files found."
e2e_expect_line "Forcing Data File Reconstruction..."
e2e_expect_line "Deleting Data File: CAT.DAT"
first_run_lines 4
expect_data_file 4

# A file nobody may write is a file like any other: it is counted, so the
# catalogue is rebuilt with it.
module "$mods/locked.mod" "locked"
chmod a-w "$mods/locked.mod"
run 0
e2e_expect_line "Number of files in data file is different than actual files found."
first_run_lines 5
expect_data_file 5

# A collection on a read-only medium, every file 0444 and the folder a
# read-only bind mount (where this host lets a private mount be made), is
# listed whole; its data file lies elsewhere.
shelf="$E2E_WORK/shelf"
mkdir -p "$shelf/src" "$shelf/ro"
for name in one two three; do module "$shelf/src/$name.mod" "$name"; done
chmod 0444 "$shelf/src/"*.mod
printf 'Player /bin/true\nMask *.MOD\nDir %s\nDataFile %s\n' "$shelf/ro" "$shelf/ro.dat" \
  >"$shelf/ro.cfg"
if unshare --mount --propagation private true 2>/dev/null; then
  ro_run() {
    unshare --mount --propagation private sh -c \
      'mount --bind -o ro "$1" "$2" && exec "$3" -c"$4"' sh "$shelf/src" "$shelf/ro" "$prog" \
      "$shelf/ro.cfg" </dev/null 2>&1
  }
else
  echo "note: no private mount here; the read-only files are read through a plain folder"
  rmdir "$shelf/ro"
  ln -s src "$shelf/ro"
  ro_run() { "$prog" -c"$shelf/ro.cfg" </dev/null 2>&1; }
fi
log=$(ro_run) || e2e_fail "the read-only collection ended with $?: $log"
grep -qxF "Scanning $shelf/ro/*.MOD...Found: 3" <<<"$log" ||
  e2e_fail "the read-only collection was not listed whole: $log"
log=$(ro_run) || e2e_fail "the read-only collection's second start ended with $?: $log"
grep -qxF "Checking File Count..." <<<"$log" && ! grep -qF "Creating Data File" <<<"$log" ||
  e2e_fail "the read-only collection's data file was not reused: $log"

# A corrupt magic: the reader says so, then the rebuild.
printf 'X' | dd of="$data" bs=1 seek=6 conv=notrunc status=none
run 0
e2e_expect_line "Invalid Data File Format!"
e2e_expect_line "Deleting Data File: CAT.DAT"
first_run_lines 5
expect_data_file 5

# A FIFO and a directory where catalogued files were, with as many new files
# added so that the count still matches: the data file is reused, and
# reading the information again opens neither, hangs on neither.
rm "$mods/alpha.mod" "$mods/BETA.MOD"
mkfifo "$mods/alpha.mod"
mkdir "$mods/BETA.MOD"
module "$mods/epsilon.mod" "epsilon"
module "$mods/zeta.mod" "zeta"
run 0 -u
reuse_lines
e2e_expect_line "Re-reading File Information..."
e2e_expect_line "Sorting File Information..."
expect_data_file 5
rm "$mods/alpha.mod"
rmdir "$mods/BETA.MOD"

# More than 4096 files: every one is catalogued, in a data file of structure
# 3.0, which the next start reuses.
for i in $(seq 1 4100); do : >"$mods/f$i.mod"; done
run 0
e2e_expect_line "Scanning $mods/*.MOD...Found: 4105"
expect_open_data_file 4105
run 0
reuse_lines 3.00
expect_open_data_file 4105

# Esc during the pass: the program ends at once with exit code 0 and saves
# nothing; the rebuild had already deleted the old data file. The pass is
# held at one file until Esc has been pressed, and the next file takes long
# enough for a lone ESC to be told from the start of a key's sequence.
shim=$(e2e_hold_shim) || exit $?
module "$mods/SLOW1.MOD" "slow"
module "$mods/SLOW2.MOD" "slow"
rm -f "$E2E_WORK/gate"
e2e_begin "SLOW_GATE='$E2E_WORK/gate' SLOW_DELAY_MS=200 LD_PRELOAD='$shim' '$prog' -ccat.cfg -r"
e2e_wait_for "Reading File Information" || e2e_fail "the rebuild did not reach the pass"
e2e_keys Escape
sleep 0.3
touch "$E2E_WORK/gate"
e2e_end 0
e2e_expect_line "Program Aborted!"
[ ! -e "$data" ] || e2e_fail "a data file was written after Esc"
rm "$mods/SLOW1.MOD" "$mods/SLOW2.MOD"

# A data file named in lower case keeps its name through a rebuild.
printf 'DataFile own.dat\n' >>"$E2E_WORK/cat.cfg"
run 0
run 0 -r
e2e_expect_line "Deleting Data File: OWN.DAT"
[ -f "$E2E_WORK/own.dat" ] && [ ! -e "$E2E_WORK/OWN.DAT" ] ||
  e2e_fail "the rebuild did not write own.dat under its own name: $(ls "$E2E_WORK")"
sed -i '/^DataFile/d' "$E2E_WORK/cat.cfg"

# Without a terminal the log is plain text, down to its last line.
rm -f "$data"
(cd "$E2E_WORK" && "$prog" -ccat.cfg >plain.txt 2>&1 </dev/null) ||
  e2e_fail "the run without a terminal failed"
[ "$(tail -n 1 "$E2E_WORK/plain.txt")" = "Sorting File Information..." ] ||
  e2e_fail "plain output ends with \"$(tail -n 1 "$E2E_WORK/plain.txt")\""

# With a video mode set, plain text still ends with its last line; lines
# longer than 80 columns stay whole.
long="$E2E_WORK/$(printf 'long%.0s' $(seq 1 25))"
mkdir -p "$long"
module "$long/x.mod" "x"
printf 'Player /bin/true\nMask *.MOD\nDir %s\nVMode 0x55\nDataFile plain.dat\n' "$long" \
  >"$E2E_WORK/plain.cfg"
(cd "$E2E_WORK" && "$prog" -cplain.cfg >plain.txt 2>&1 </dev/null) ||
  e2e_fail "the run with a video mode without a terminal failed"
[ "$(tail -n 1 "$E2E_WORK/plain.txt")" = "Sorting File Information..." ] ||
  e2e_fail "plain output with a video mode ends with \"$(tail -n 1 "$E2E_WORK/plain.txt")\""
grep -qxF "Scanning $long/*.MOD...Found: 1" "$E2E_WORK/plain.txt" ||
  e2e_fail "a long line was cut: $(cat "$E2E_WORK/plain.txt")"

# The terminal still works afterwards.
e2e_type "clear"
e2e_type "echo still-usable"
e2e_wait_for "still-usable" || e2e_fail "the terminal is not usable after the program"
echo "PASS"
