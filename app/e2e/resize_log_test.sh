#!/bin/bash
# A resize of the terminal while the start-up log is printed: the reading of
# one file is held up (an LD_PRELOAD shim delays its open until a gate file
# exists), the window shrinks or grows meanwhile, and afterwards every line
# of the log is on the screen or in its scrollback, the last ones on the
# screen above the shell's prompt. Usage: resize_log_test.sh PROGRAM
set -u
source "$(dirname "$0")/lib.sh"
prog=$(realpath "${1:?usage: resize_log_test.sh PROGRAM}")
e2e_start 100 30
shim=$(e2e_hold_shim) || exit $?

e2e_mod_files "$E2E_WORK/mods" ALPHA.MOD BETA.MOD SLOW.MOD ZETA.MOD
printf 'Player /bin/true\nMask *.MOD\nDir %s/mods/\nDataFile %s/CAT.DAT\n' \
  "$E2E_WORK" "$E2E_WORK" >"$E2E_WORK/cat.cfg"
e2e_type "cd '$E2E_WORK'"

log_lines=(
  "┬«Sonapick» - Melodrift v1.71α"
  "┴Written by Corvane."
  "Using CAT.CFG..."
  "Creating Data File: $E2E_WORK/CAT.DAT"
  "Scanning $E2E_WORK/mods/*.MOD...Found: 4"
  "Reading File Information..."
  "Sorting File Information..."
)

# run_with_resize COLS ROWS [LATER_ROWS] [IN_LIST]: the window's new size in
# the middle of the log (or, with IN_LIST, while the list screen is up), and
# the rows it gets before the list screen (which needs 10).
run_with_resize() {
  local cols="$1" rows="$2" later="${3:-}" in_list="${4:-}" history
  rm -f "$E2E_WORK/CAT.DAT" "$E2E_WORK/gate"
  e2e_begin "SLOW_GATE='$E2E_WORK/gate' LD_PRELOAD='$shim' '$prog' -ccat.cfg"
  e2e_wait_for "Reading File Information" || e2e_fail "the log did not reach the reading"
  sleep 0.3
  if [ -z "$in_list" ]; then
    e2e_tmux resize-window -t "$E2E_SESSION" -x "$cols" -y "$rows"
    sleep 0.5
  fi
  touch "$E2E_WORK/gate"
  if [ -n "$later" ]; then
    sleep 1
    e2e_tmux resize-window -t "$E2E_SESSION" -x "$cols" -y "$later"
  fi
  if [ -n "$in_list" ]; then
    e2e_wait_for "Search Spec:" || e2e_fail "no list screen"
    e2e_tmux resize-window -t "$E2E_SESSION" -x "$cols" -y "$rows"
    sleep 0.5
  fi
  e2e_end 0
  history=$(e2e_history)
  for line in "${log_lines[@]}"; do
    # The reading line also carries the progress; the others stand alone.
    if [ "$line" = "Reading File Information..." ]; then
      grep -qF -- "$line" <<<"$history" || e2e_fail "${cols}x$rows: lost \"$line\""
    else
      grep -qxF -- "$line" <<<"$history" || e2e_fail "${cols}x$rows: lost \"$line\""
    fi
  done
  grep -A1 -xF "Sorting File Information..." <<<"$E2E_SCREEN" | tail -n 1 | grep -q "^RUN$E2E_RUNS=" ||
    e2e_fail "${cols}x$rows: the prompt is not below the log"
}

run_with_resize 100 12       # fewer rows: the top of the log goes into the scrollback
run_with_resize 100 30       # more rows again
run_with_resize 100 9 30     # fewer rows than the log has lines
run_with_resize 100 14 "" 1  # a resize under the list screen
echo "PASS"
