#!/usr/bin/env bash
# Whole-process cost of a start that reads every file again (sonapick -u),
# of a rebuild (sonapick -r) and of a start that reuses an unchanged data
# file (sonapick), each against a floor program (bench/floor_loop.cpp) that
# does the least work any such start must, in bare system calls: for -u and
# -r, list the directories and open (relative to its directory), lseek to the
# end of, pread 2048 bytes of and close each file; for the plain start, list
# the directories and read the data file. The runs alternate (floor,
# sonapick, floor, sonapick ...), each ratio is taken within its pair, and
# the medians are printed. With tree, the collection lies in DIRS folders by
# artist and album below one Tree line, and the floors walk that tree; the
# peak resident memory of a first start and of a reuse is printed too.
# Usage: bench/whole_process.sh BUILD_DIR [RUNS] [FILES] [DIRS] [tree]
set -euo pipefail
build=${1:?usage: whole_process.sh BUILD_DIR [RUNS] [FILES] [DIRS] [tree]}
runs=${2:-21}
files=${3:-4096}
dirs=${4:-15}
tree=${5:-}
sonapick=$build/app/sonapick
floor=$build/bench/floor_loop
work=$(mktemp -d "${TMPDIR:-/tmp}/sonapick-whole-process.XXXXXX")
trap 'rm -rf "$work"' EXIT

"$build/bench/make_collection" "$work/c" "$files" "$dirs" /bin/true $tree
config=$work/c/sonapick.cfg
list=$work/c/dirs.txt
if [[ -n "$tree" ]]; then
  files_floor=("$floor" tree-files "$work/c/music")
  list_floor=("$floor" tree-list "$work/c/music" "$work/c/sonapick.dat")
else
  files_floor=("$floor" files "$list")
  list_floor=("$floor" list "$list" "$work/c/sonapick.dat")
fi

# Seconds that one run of the command takes, as a decimal.
elapsed() {
  local start=$EPOCHREALTIME
  "$@" </dev/null >/dev/null 2>&1 || true
  local end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# A first rebuild writes the data file that -u reuses; it also warms the cache.
"$sonapick" -c"$config" -r </dev/null >/dev/null 2>&1
"${files_floor[@]}" >/dev/null

for mode in -u -r unchanged; do
  ratios=() floors=() ours=()
  for ((i = 0; i < runs; ++i)); do
    if [[ "$mode" == unchanged ]]; then
      f=$(elapsed "${list_floor[@]}")
      s=$(elapsed "$sonapick" -c"$config")
    else
      f=$(elapsed "${files_floor[@]}")
      s=$(elapsed "$sonapick" -c"$config" "$mode")
    fi
    floors+=("$f") ours+=("$s")
    ratios+=("$(awk -v s="$s" -v f="$f" 'BEGIN { printf "%.4f\n", s / f }')")
  done
  printf 'sonapick %s: median %.3f ms, floor median %.3f ms, median ratio %.2f (%d pairs, %d files)\n' \
    "$mode" \
    "$(printf '%s\n' "${ours[@]}" | median | awk '{ print $1 * 1000 }')" \
    "$(printf '%s\n' "${floors[@]}" | median | awk '{ print $1 * 1000 }')" \
    "$(printf '%s\n' "${ratios[@]}" | median)" "$runs" "$files"
done

# The peak resident memory of a first start and of a reuse.
for mode in -r unchanged; do
  args=(-c"$config")
  [[ "$mode" == unchanged ]] || args+=("$mode")
  peak=$("$build/bench/peak_memory" "$sonapick" "${args[@]}" </dev/null 2>&1 >/dev/null | sed -n 's/^peak //p')
  echo "sonapick $mode: peak resident memory $peak ($files files)"
done
