#!/bin/bash
# The program's own files and the user's in a real terminal: a start in a
# directory that another user owns, with a player named without a
# directory (the play file goes to the private directory, not there); a
# case twin of the data file (left alone); Del on a bind mount, on a tmpfs
# and on a read-only mount (the trash at the top of each mount, or the file
# stays with a message). The parts that need root or mounts are skipped
# where they cannot run. Usage: own_files_test.sh PROGRAM
set -u
source "$(dirname "$0")/lib.sh"
prog="${1:?usage: own_files_test.sh PROGRAM}"

e2e_start 80 25
W="$E2E_WORK"
uid=$(id -u)

# Mounts made here are taken away before the work directory is.
mounted=()
unmount_all() {
  local m
  for m in "${mounted[@]}"; do umount -l "$m" 2>/dev/null; done
  e2e_cleanup
}
trap unmount_all EXIT

mounts=yes
mkdir -p "$W/source" "$W/bound" "$W/tmpfs" "$W/ro"
if mount --bind "$W/source" "$W/bound" 2>/dev/null; then
  mounted+=("$W/bound")
  mount -t tmpfs -o size=1m sonapick-e2e "$W/tmpfs" && mounted+=("$W/tmpfs")
  mount -t tmpfs -o size=1m sonapick-e2e "$W/ro" && mounted+=("$W/ro")
else
  echo "NOTE: mount is not permitted here; the Del parts are skipped"
  mounts=no
fi
e2e_mod_files "$W/bound" b.mod
e2e_mod_files "$W/tmpfs" t.mod
e2e_mod_files "$W/ro" r.mod
if [ "$mounts" = yes ]; then mount -o remount,ro "$W/ro" || e2e_fail "no read-only remount"; fi

# A recording player found through PATH.
mkdir -p "$W/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >>"%s/played"\n' "$W" >"$W/bin/rec"
chmod +x "$W/bin/rec"

# The data file's case twin: a file of the user's own.
printf 'my notes\n' >"$W/CAT.DAT"

cat >"$W/test.cfg" <<CFG
Player rec
Mask *.MOD
Dir $W/bound
Dir $W/ro
Dir $W/tmpfs
DataFile $W/cat.dat
CFG

# The start directory: another user's, where root too may write.
start="$W/theirs"
mkdir -p "$start"
if [ "$uid" = 0 ]; then chown 65534:65534 "$start"; fi

e2e_type "cd '$start' && PATH='$W/bin':\"\$PATH\" '$prog' -c'$W/test.cfg'; echo EXIT=\$?"
e2e_wait_for "Search Spec:" || e2e_fail "the list screen did not come"
[ "$(cat "$W/CAT.DAT")" = "my notes" ] || e2e_fail "the data file's case twin was touched"
[ -f "$W/cat.dat" ] || e2e_fail "no data file beside its twin"

# Enter plays the first entry (B.MOD) through the play file in the private
# directory; nothing is written in the start directory.
e2e_keys Enter
e2e_wait_for_file "$W/played"
grep -qx "$W/bound/b.mod" "$W/played" || e2e_fail "not played: $(cat "$W/played" 2>&1)"
e2e_wait_for "Search Spec:" || e2e_fail "the list did not come back after the play"
[ ! -e "$start/SNPKPLAY.BAT" ] || e2e_fail "the play file went to the start directory"
# No XDG_RUNTIME_DIR: the private directory is sonapick-UID in TMPDIR.
grep -qF "'$W/bound/b.mod'" "$W/tmp/sonapick-$uid/SNPKPLAY.BAT" 2>/dev/null ||
  e2e_fail "no play file in the private directory"

if [ "$mounts" = yes ]; then
  # Del on the bind mount: its own top trash, not the home trash (which
  # shares its device number).
  e2e_keys C-Home Delete
  e2e_wait_for "Files:    2" || e2e_fail "Del on the bind mount did not remove the entry"
  [ -f "$W/bound/.Trash-$uid/files/b.mod" ] || e2e_fail "not in the bind mount's trash: $(ls -aR "$W/bound")"
  grep -qx "Path=$W/bound/b.mod" "$W/bound/.Trash-$uid/info/b.mod.trashinfo" ||
    e2e_fail "trash info: $(cat "$W/bound/.Trash-$uid/info/b.mod.trashinfo")"
  [ ! -e "$W/.local/share/Trash" ] || e2e_fail "the home trash was made"

  # Del on the read-only mount: the file stays, its entry too, and the
  # message says why.
  e2e_keys Delete
  e2e_wait_for "r.mod stays: no trash could take it (Read-only file system)." ||
    e2e_fail "no message for the read-only mount"
  [ -f "$W/ro/r.mod" ] || e2e_fail "the file on the read-only mount is gone"
  e2e_keys Space
  e2e_wait_for "Files:    2" || e2e_fail "the entry did not stay"

  # Del on the tmpfs: the trash at its top.
  e2e_keys Down Delete
  e2e_wait_for "Files:    1" || e2e_fail "Del on the tmpfs did not remove the entry"
  [ -f "$W/tmpfs/.Trash-$uid/files/t.mod" ] || e2e_fail "not in the tmpfs's trash: $(ls -aR "$W/tmpfs")"
  [ ! -e "$W/tmpfs/t.mod" ] || e2e_fail "the file is still on the tmpfs"
fi

e2e_escape
[ "$(e2e_exit_code)" = 0 ] || e2e_fail "exit code"
[ "$(cat "$W/CAT.DAT")" = "my notes" ] || e2e_fail "the data file's case twin was overwritten"
echo "PASS"
