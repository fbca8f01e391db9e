#!/bin/bash
# The banner in a real terminal: its glyphs and colours, and a terminal fit
# for use once the program has ended.
set -u
source "$(dirname "$0")/lib.sh"
prog=$(realpath "$1")

e2e_start 100 30
e2e_type "echo shell-before"
e2e_run "$prog"
e2e_wait_for "Written by Corvane." || e2e_fail "no banner"
code=$(e2e_exit_code)
case "$code" in
  0 | 255) ;;
  *) e2e_fail "exit code $code" ;;
esac

screen=$(e2e_screen)
for line in "┬«Sonapick» - Melodrift v1.71α" "┴Written by Corvane."; do
  grep -qxF -- "$line" <<<"$screen" || e2e_fail "missing line: $line"
done
grep -qE '^│.*1995' <<<"$screen" || e2e_fail "missing the notice line with the year"
grep -qxF "shell-before" <<<"$screen" || e2e_fail "the shell's earlier output was overwritten"
# The banner ends with an empty line; the program's next output starts at column 1.
grep -A1 -xF "┴Written by Corvane." <<<"$screen" | tail -n 1 | grep -qx '' ||
  e2e_fail "no empty line after the banner"

has_param() {  # has_param PARAM: one of the SGR parameters read on stdin
  grep -qx -- "$1"
}
# White (bright, 97) on blue (44) around the short name.
params=$(e2e_sgr_between "┬" "«Sonapick»")
has_param 97 <<<"$params" || e2e_fail "the short name is not white: [$params]"
has_param 44 <<<"$params" || e2e_fail "the short name is not on blue: [$params]"
# The bar down the left in dark grey (bright black, 90).
for glyph in "┬" "│" "┴"; do
  params=$(e2e_sgr_between "" "$glyph")
  has_param 90 <<<"$params" || e2e_fail "$glyph is not dark grey: [$params]"
done

# The terminal is usable afterwards: typed text echoes, lines are cooked.
e2e_type "echo o""k"
e2e_wait_for "ok" || e2e_fail "typing after the program does not work"
grep -qx "ok" <<<"$(e2e_screen)" || e2e_fail "echo ok did not print ok on its own line"
e2e_expect_sane_terminal
echo "PASS"
