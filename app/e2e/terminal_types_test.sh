#!/bin/bash
# The start-up log and the list screen on terminal types other than xterm's:
# the Linux console's (no alternate screen, keys of its own) and the VT100's
# (padding in nearly every capability, no alternate screen either). The
# banner and the log are readable, no capability text
# shows, and the terminal is fit for use afterwards; in the C locale no
# UTF-8 goes out. Usage:
# terminal_types_test.sh PROGRAM
set -u
source "$(dirname "$0")/lib.sh"
prog=$(realpath "${1:?usage: terminal_types_test.sh PROGRAM}")

for type in linux vt100; do
  if ! infocmp "$type" >/dev/null 2>&1; then
    echo "SKIP: no terminfo entry for $type"
    exit 77
  fi
done

for type in linux vt100; do
  E2E_TERM=$type e2e_start 80 25
  e2e_mod_files "$E2E_WORK/mods" ONE.MOD TWO.MOD
  printf 'Player /bin/true\nMask *.MOD\nDir %s/mods/\nDataFile %s/CAT.DAT\n' \
    "$E2E_WORK" "$E2E_WORK" >"$E2E_WORK/cat.cfg"
  e2e_type "cd '$E2E_WORK'"
  e2e_type "echo shell-before"
  e2e_check 0 "'$prog' -ccat.cfg"
  e2e_expect_line "┬«Sonapick» - Melodrift v1.71α"
  e2e_expect_line "┴Written by Corvane."
  e2e_expect_line "Scanning $E2E_WORK/mods/*.MOD...Found: 2"
  e2e_expect_line "Sorting File Information..."
  e2e_expect_no_text '$<'
  # The list screen came and went (on linux and vt100 over the normal
  # screen): none of it stays.
  e2e_expect_no_text "Search Spec:"
  # The shell's prompt comes on a line of its own below the log.
  grep -A1 -xF "Sorting File Information..." <<<"$E2E_SCREEN" | tail -n 1 | grep -q '^RUN' ||
    e2e_fail "$type: the shell does not continue below the log"

  e2e_expect_sane_terminal "$type: "
  if [ "$type" = linux ]; then
    # The C locale: no UTF-8 goes out; the bar down the left is drawn with
    # the terminal's line drawing (which tmux keeps as the VT100 letter in
    # the alternate set), « and » are < and >, and α has no equivalent.
    e2e_check 0 "LC_ALL=C '$prog' -ccat.cfg"
    e2e_expect_line "w<Sonapick> - Melodrift v1.71?"
    e2e_expect_line "vWritten by Corvane."
    e2e_expect_line "Checking File Count..."
    if LC_ALL=C grep -q $'[\x80-\xFF]' <<<"$E2E_SCREEN"; then e2e_fail "UTF-8 in the C locale"; fi
    e2e_screen_escapes | grep -qF $'\x0ew' || e2e_fail "the bar is not in the alternate set"
  fi
  e2e_cleanup
  E2E_WORK=""
done
echo "PASS"
