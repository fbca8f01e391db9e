#!/bin/bash
# A collection as a collector keeps one, in a real terminal: more than 4096
# files in more than 15 nested folders under long names with blanks, given
# as a folder on the command line. Every file is catalogued and listed, the
# data file (of the structure beyond the old limits) is reused unchanged at
# the next start, the current entry's name on disk is on the screen and the
# name view switches and back; a collection inside the old limits is still
# written in structure 2.1. Usage: nested_collection_test.sh PROGRAM
set -u
source "$(dirname "$0")/lib.sh"
prog="${1:?usage: nested_collection_test.sh PROGRAM}"

e2e_start 100 40
mkdir -p "$E2E_WORK/bin"
cp "$prog" "$E2E_WORK/bin/sonapick"
cache="$E2E_WORK/cache"
run() {  # run WANT ARGS...: with the test's cache and no player on PATH
  e2e_check "$1" "XDG_CACHE_HOME='$cache' PATH=/nonexistent '$E2E_WORK/bin/sonapick' $2"
}

# 20 artists' folders of 2 albums each below one folder, 130 modules an
# album: 5200 files, every other under a long name with blanks.
root="$E2E_WORK/Music Collection"
template="$E2E_WORK/module.mod"
head -c 2048 /dev/zero >"$template"
printf 'M.K.' | dd of="$template" bs=1 seek=1080 conv=notrunc status=none
printf 'a title' | dd of="$template" bs=1 conv=notrunc status=none
# One tee an album writes its copies: a process a file would cost more
# than the rest of the test on a small machine.
files=0
for a in $(seq -w 1 20); do
  for b in 1 2; do
    dir="$root/Artist $a/Album $b"
    mkdir -p "$dir"
    names=()
    for n in $(seq -w 1 130); do
      if ((10#$n % 2)); then name="Track $n of album $b by artist $a.mod"; else name="T$a$b$n.MOD"; fi
      names+=("$dir/$name")
      files=$((files + 1))
    done
    tee "${names[@]}" <"$template" >/dev/null
  done
done

e2e_begin "XDG_CACHE_HOME='$cache' PATH=/nonexistent '$E2E_WORK/bin/sonapick' '$root'"
e2e_wait_for "Search Spec:" || e2e_fail "no list screen"
screen=$(e2e_screen)
grep -qE "Files: +$files " <<<"$screen" || e2e_fail "not $files files listed: $screen"
# 31 rows a page on 40 rows.
pages=$(((files + 30) / 31))
grep -qE "Page +1 of +$pages" <<<"$screen" || e2e_fail "not $pages pages: $screen"
# The last page holds the last files.
e2e_keys C-End
e2e_wait_for "$(printf 'Page %3d of %3d' "$pages" "$pages")" || e2e_fail "the last page is not reached"
# The current entry's name on disk, and the names in place of the titles
# with Alt-N, and back.
e2e_keys Home
name_on_disk() { e2e_screen | grep -qE "(Track [0-9]+ of album|T[0-9]+\.MOD)"; }
e2e_until name_on_disk || e2e_fail "no name on disk on the screen: $(e2e_screen)"
titles() { e2e_screen | grep -c "a title"; }
all=$(titles)
fewer_titles() { [ "$(titles)" -lt "$all" ]; }
all_titles() { [ "$(titles)" = "$all" ]; }
e2e_keys M-n
e2e_until fewer_titles || e2e_fail "Alt-N did not show the names"
e2e_keys M-n
e2e_until all_titles || e2e_fail "Alt-N did not show the titles again"
e2e_escape
e2e_end 0
e2e_expect_line "Scanning $root/**/*.MOD...Found: $files"
data=$(ls "$cache/sonapick/"*.dat)
[ "$(head -c 10 "$data" | od -An -tx1 | tr -d ' \n')" = "534e504b636174000300" ] ||
  e2e_fail "the data file is not of the structure beyond the old limits"
before=$(md5sum <"$data")

# The next start reuses it unchanged.
run 0 "'$root'"
e2e_expect_line "Checking File Count..."
e2e_expect_no_text "Creating Data File"
[ "$(md5sum <"$data")" = "$before" ] || e2e_fail "the data file changed"

# A collection inside the old limits is written as before.
small="$E2E_WORK/small"
mkdir -p "$small/a" "$small/b"
cp "$template" "$small/a/one.mod"
cp "$template" "$small/b/Two Tune.mod"
run 0 "'$small'"
e2e_expect_line "Scanning $small/**/*.MOD...Found: 2"
small_data=$(ls -t "$cache/sonapick/"small-*.dat | head -n 1)
[ "$(head -c 10 "$small_data" | od -An -tx1 | tr -d ' \n')" = "534e504b636174000201" ] ||
  e2e_fail "a small collection is not written as 2.1"
echo "PASS"
