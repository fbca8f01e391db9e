#!/usr/bin/env bash
# Counts the program's file calls (opens, stats, reads, closes, listings)
# with strace. Per music file, a first run (-r) and a run that reads every
# file again (-u) make at most 4.1 (open, measure, read the header, close),
# and one more for each WAVE file whose title lies past its data; a start
# that reuses the data file makes none per file (no stat, no open) and reads
# the data file once. Per file means the difference between two collections
# of different sizes, so that the fixed cost of a start drops out.
# Usage: file_calls_test.sh SONAPICK (skips, exit 77, without strace)
set -euo pipefail
sonapick=$1
if ! command -v strace >/dev/null 2>&1; then
  echo "SKIP: strace is not installed"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! strace -f -qq -o "$work/probe" true 2>/dev/null; then
  echo "SKIP: strace cannot trace here"
  exit 77
fi

# A module (title, tag), a WAVE file whose NAME chunk lies past its data (a
# read beyond the header) and an S3M file, in turn, in three directories six
# levels below the collection's root.
make_collection() {
  local root=$1 files=$2 n dir
  for d in 0 1 2; do mkdir -p "$root/a/b/c/d/e/d$d"; done
  for ((n = 0; n < files; ++n)); do
    dir="$root/a/b/c/d/e/d$((n % 3))"
    case $((n % 3)) in
      0)
        {
          printf 'song %d' "$n"
          head -c $((1080 - 6 - ${#n})) /dev/zero
          printf 'M.K.'
          head -c 3000 /dev/zero
        } >"$dir/song$n.mod"
        ;;
      1)
        {
          printf 'RIFF\0\0\0\0WAVEfmt \20\0\0\0\1\0\2\0\104\254\0\0\0\0\0\0\0\0\20\0'
          printf 'data\160\27\0\0'
          head -c 6000 /dev/zero
          printf 'NAME\4\0\0\0wave'
        } >"$dir/sound$n.wav"
        ;;
      2)
        {
          printf 'tune %d' "$n"
          head -c $((44 - 6 - ${#n})) /dev/zero
          printf 'SCRM'
          head -c 4000 /dev/zero
        } >"$dir/tune$n.s3m"
        ;;
    esac
  done
  {
    echo "Player /bin/true"
    echo "Mask *.MOD"
    echo "Mask *.WAV"
    echo "Mask *.S3M"
    for d in 0 1 2; do echo "Dir $root/a/b/c/d/e/d$d"; done
    echo "DataFile $root/cat.dat"
  } >"$root/sonapick.cfg"
}

# The file calls of one run: log file, then the program's arguments.
file_calls() {
  local log=$1
  shift
  strace -f -qq -o "$log" -e trace=%file,%desc,pread64 "$sonapick" "$@" </dev/null >/dev/null 2>&1 || true
  grep -cvE '^[0-9]+ +(write|writev|ioctl|poll|ppoll|select|pselect6|epoll_[a-z]+|mmap|dup[23]?)\(' "$log"
}

small=30
large=180
make_collection "$work/small" $small
make_collection "$work/large" $large
# A directory changed within the last moments is listed again at each use
# (its time stamps may not show a change yet); a collection is older.
sleep 0.2

status=0
for mode in -r -u; do
  a=$(file_calls "$work/s$mode.log" "-c$work/small/sonapick.cfg" "$mode")
  b=$(file_calls "$work/l$mode.log" "-c$work/large/sonapick.cfg" "$mode")
  per_file=$(awk -v a="$a" -v b="$b" -v n=$((large - small)) 'BEGIN { printf "%.2f", (b - a) / n }')
  echo "sonapick $mode: $per_file file calls per file ($a calls for $small files, $b for $large)"
  # A third of the files are WAVE files with their title past the data.
  if ! awk -v p="$per_file" 'BEGIN { exit !(p <= 4.1 + 1 / 3) }'; then
    echo "FAIL: more than 4.1 file calls per file, and one per WAVE file, with $mode"
    status=1
  fi
done

# The data file is there: a plain start lists the directories and reads the
# data file, whatever the number of files.
a=$(file_calls "$work/s-reuse.log" "-c$work/small/sonapick.cfg")
b=$(file_calls "$work/l-reuse.log" "-c$work/large/sonapick.cfg")
per_file=$(awk -v a="$a" -v b="$b" -v n=$((large - small)) 'BEGIN { printf "%.2f", (b - a) / n }')
echo "sonapick: $per_file file calls per file at a start that reuses the data file ($a, $b)"
if ! awk -v p="$per_file" 'BEGIN { exit !(p <= 0.05) }'; then
  echo "FAIL: a start that reuses the data file makes calls per file"
  status=1
fi
opened=$(grep -cE '^[0-9]+ +open(at)?\(.*cat\.dat"' "$work/l-reuse.log" || true)
if [ "$opened" != 1 ]; then
  echo "FAIL: the data file was opened $opened times"
  status=1
fi

# The data file is there now: a plain start reads it and opens no music file.
file_calls "$work/reuse.log" "-c$work/large/sonapick.cfg" >/dev/null
if grep -qiE '^[0-9]+ +open(at)?\(.*\.(mod|wav|s3m)"' "$work/reuse.log"; then
  echo "FAIL: a start that reuses the data file opened music files:"
  grep -iE '^[0-9]+ +open(at)?\(.*\.(mod|wav|s3m)"' "$work/reuse.log" | head -5
  status=1
fi
if ! grep -qE 'cat\.dat' "$work/reuse.log"; then
  echo "FAIL: the start did not read the data file"
  status=1
fi
exit $status
