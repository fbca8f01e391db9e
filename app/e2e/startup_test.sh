#!/bin/bash
# Start-up in a real terminal: the switches and the configuration errors,
# with their colours and exit codes, and a terminal that still works after
# the program has ended. Usage: startup_test.sh PROGRAM
set -u
source "$(dirname "$0")/lib.sh"
prog="${1:?usage: startup_test.sh PROGRAM}"

e2e_start 80 25

# The program looks for its configuration beside itself, under its own name:
# a copy in a folder of our own keeps the test away from any real one.
mkdir -p "$E2E_WORK/bin" "$E2E_WORK/work"
cp "$prog" "$E2E_WORK/bin/sonapick"
own_cfg="$E2E_WORK/bin/sonapick.cfg"
# The program upper-cases ASCII letters only.
# shellcheck disable=SC2018,SC2019
own_cfg_dos=$(printf '%s' "$E2E_WORK/bin/SONAPICK.CFG" | LC_ALL=C tr 'a-z' 'A-Z')
e2e_type "cd '$E2E_WORK/work'"

# run WANT ARGS: the program with ARGS from the work folder on a clear screen.
run() {
  e2e_check "$1" "'$E2E_WORK/bin/sonapick' $2"
}

expect_banner() {
  e2e_expect_line "┬«Sonapick» - Melodrift v1.71α"
  e2e_expect_line "┴Written by Corvane."
}

# Help: after the banner, in cyan, exit code 0; later switches are not looked at.
# Quoted: the shell would expand /? against one-letter names in the root.
for sw in -h /? -H; do
  run 0 "'$sw' -x"
  expect_banner
  e2e_expect_line "Help?!  Hmm...  Well, RTFM.  :)"
  e2e_expect_colour "" "Help?!" 36
  e2e_expect_no_text "Unknown switch"
done

# A configuration without a player.
printf '; only a mask\nMask *.MOD\nDir %s\n' "$E2E_WORK/work" >"$own_cfg"
run 255 ""
expect_banner
e2e_expect_line "No Default Player Defined!"
e2e_expect_colour "" "No Default Player" 31

# An unknown switch is told and ignored: the configuration is read after it.
run 255 "-x song.mod -"
[ "$(grep -cxF "Unknown switch!  RTFM!" <<<"$E2E_SCREEN")" = 2 ] || e2e_fail "want two unknown-switch lines"
e2e_expect_colour "" "Unknown switch" 31
e2e_expect_line "No Default Player Defined!"

# A configuration without masks, named by -c in the current folder and found
# without regard to case; tabs and blanks in it do not matter.
printf 'Player /bin/true\n\tOpts  -q\r\n' >"$E2E_WORK/work/nomasks.cfg"
run 255 "-cNoMasks.CFG"
e2e_expect_line "Using NOMASKS.CFG..."
e2e_expect_colour "" "Using" 36
e2e_expect_colour "Using " "NOMASKS.CFG" 93
e2e_expect_line "No File Masks Defined!"
e2e_expect_colour "" "No File Masks" 31

# A missing -c file falls back to the program's own, silently, then to the
# configuration home; with none there either, the error names every place
# tried, in upper case.
rm -f "$own_cfg"
run 255 "-cmissing.cfg"
e2e_expect_line "Using MISSING.CFG..."
# shellcheck disable=SC2018,SC2019
home_cfg_dos=$(printf '%s' "$E2E_WORK/.config/sonapick/sonapick.cfg" | LC_ALL=C tr 'a-z' 'A-Z')
# (A long line goes on in the next row: the rows are joined for the check.)
tr -d '\n' <<<"$E2E_SCREEN" |
  grep -qF "Error!  Unable to open MISSING.CFG, $own_cfg_dos or $home_cfg_dos!" ||
  e2e_fail "the error does not name every place tried"
e2e_expect_colour "" "Error!  Unable" 31

# The messages stay readable and the terminal works after the program ended.
e2e_type "echo o""k"
e2e_wait_for "ok" || e2e_fail "typing after the program does not work"
E2E_SCREEN=$(e2e_screen)
e2e_expect_line "Using MISSING.CFG..."
e2e_expect_line "ok"

# The configuration home: found after the two beside the program.
mkdir -p "$E2E_WORK/.config/sonapick"
printf 'Player /bin/true\n' >"$E2E_WORK/.config/sonapick/sonapick.cfg"
run 255 ""
e2e_expect_line "No File Masks Defined!"

# --help and --version, as on any POSIX host.
run 0 "--help"
e2e_expect_line "Usage: sonapick [-cFILE] [-r] [-u] [-h] [FOLDER...]"
e2e_expect_line "  sonapick ~/music/mods   browse that folder with every folder below it"
e2e_expect_no_text "Unknown switch"
run 0 "--version"
e2e_expect_line "sonapick 1.71"
echo "PASS"
