#!/bin/bash
# The installation and the Debian package: cmake --install into a temporary
# prefix, the installed manual page read with man, the installed program
# started with the installed example configuration in the user's
# configuration folder, then the package built with cpack and read back with
# dpkg-deb.
# Usage: install_test.sh CMAKE CPACK BUILD_DIR SOURCE_DIR
# Exit code 77: skipped, a tool is missing.
set -u
cmake="${1:?usage: install_test.sh CMAKE CPACK BUILD_DIR SOURCE_DIR}"
cpack="${2:?}"
build="${3:?}"
source_dir="${4:?}"

for tool in man dpkg-deb; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (scripts/setup-deps installs it)"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

# --- cmake --install -------------------------------------------------------
prefix="$work/prefix"
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "cmake --install failed"; }
program="$prefix/bin/sonapick"
page="$prefix/share/man/man1/sonapick.1"
example="$prefix/share/doc/sonapick/sonapick.cfg.example"
[ -x "$program" ] || fail "no executable $program"
[ -f "$page" ] || fail "no manual page $page"
[ -f "$example" ] || fail "no example configuration $example"

# --- the manual page -------------------------------------------------------
# Rendered as a user reads it; groff's warnings (a bad macro, a table too
# wide, a line that cannot be adjusted) count as faults.
MANWIDTH=80 man --warnings -l "$page" >"$work/man.txt" 2>"$work/man.err" ||
  fail "man -l failed: $(cat "$work/man.err")"
[ -s "$work/man.err" ] && fail "man warns: $(cat "$work/man.err")"
grep -q '^SONAPICK(1)' "$work/man.txt" || fail "no SONAPICK(1) header"
# The page names the version that the program gives for --version: both
# come from the project's one version.
version=$("$program" --version </dev/null | sed -n 's/^sonapick //p')
[ -n "$version" ] || fail "--version names no version"
grep -qF "Sonapick $version" "$work/man.txt" || fail "the manual does not name version $version"
# "man sonapick" finds it from the program's place on the PATH.
found=$(env -u MANPATH PATH="$prefix/bin:/usr/bin:/bin" man -w sonapick 2>&1)
[ "$found" = "$page" ] || fail "man -w sonapick gives \"$found\", not $page"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS "THE LIST SCREEN" "PLAYING AND THE PLAY FILE" \
  "THE CONFIGURATION FILE" "FILE NAMES" ENVIRONMENT FILES "EXIT STATUS"; do
  grep -qx "$section" "$work/man.txt" || fail "the manual has no section $section"
done
# shellcheck disable=SC2088 # the page's text, not a path
for text in -cFILE "-r     " "-u     " "-h, -?" SNPKPLAY.BAT SPACE~7O.MOD \
  "\$XDG_CONFIG_HOME/sonapick/sonapick.cfg" "~/.config/sonapick/sonapick.cfg"; do
  grep -qF -- "$text" "$work/man.txt" || fail "the manual does not mention $text"
done
# Every keyword the configuration reader knows has its entry, with an example
# line under it.
keywords=$(sed -n '/KeywordTable = {/,/};/p' "$source_dir/app/config.h" | grep -oE '"[A-Za-z]+"' | tr -d '"')
[ "$(wc -w <<<"$keywords")" -ge 12 ] || fail "cannot read the keywords from app/config.h"
for keyword in $keywords; do
  grep -qE "^       $keyword( |$)" "$work/man.txt" || fail "the manual has no entry for $keyword"
  grep -qE "^ {10,}$keyword( |$)" "$work/man.txt" || fail "the manual has no example of $keyword"
done

# --- the installed program -------------------------------------------------
# The example configuration with a collection of ours in place of its Dir
# lines, where a user keeps a configuration of their own: the program's own
# directory is a system one on an installed system.
music="$work/music"
config_dir="$work/xdg/sonapick"
mkdir -p "$music" "$config_dir" "$work/home" "$work/cwd"
printf 'MThd\0\0\0\6\0\0\0\1\0\140' >"$music/Tune.mid"
head -c 1084 /dev/zero >"$music/Space Debris.mod"
config="$config_dir/sonapick.cfg"
awk -v dir="$music" '/^Dir / { if (!done) print "Dir " dir; done = 1; next } { print }' \
  "$example" >"$config"
grep -qx "Dir $music" "$config" || fail "the example configuration has no Dir line"

run() {
  (cd "$work/cwd" && env -i PATH="$PATH" HOME="$work/home" XDG_CONFIG_HOME="$work/xdg" TERM=dumb \
    ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" "$program" "$@" </dev/null 2>&1)
}
# Without a configuration anywhere the message tells where one may go.
mv "$config" "$work/sonapick.cfg"
out=$(run)
code=$?
[ "$code" = 255 ] || fail "start without a configuration: exit code $code: $out"
# Messages upper-case the names.
# shellcheck disable=SC2018,SC2019
grep -qF "$(LC_ALL=C tr 'a-z' 'A-Z' <<<"$config")" <<<"$out" ||
  fail "the error does not name $config: $out"
mv "$work/sonapick.cfg" "$config"

# Output to a pipe: the log as plain text, and the program ends once the
# catalogue is ready.
out=$(run)
code=$?
[ "$code" = 0 ] || fail "first start: exit code $code: $out"
for line in "Creating Data File" "Scanning $music/*.MOD...Found: 1" "Scanning $music/*.MID...Found: 1" \
  "Sorting File Information"; do
  grep -qF -- "$line" <<<"$out" || fail "first start: no \"$line\" in: $out"
done
[ -f "$config_dir/sonapick.dat" ] || fail "no sonapick.dat beside the configuration: $(ls "$config_dir")"
out=$(run)
code=$?
[ "$code" = 0 ] || fail "second start: exit code $code: $out"
grep -qF "Checking File Count" <<<"$out" || fail "second start does not reuse the data file: $out"
grep -qF "Creating Data File" <<<"$out" && fail "second start rebuilds: $out"

# --- the Debian package ----------------------------------------------------
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(find "$work/package" -maxdepth 1 -name 'sonapick_*.deb')
if [ -z "$deb" ] || [ "$(wc -l <<<"$deb")" != 1 ]; then
  fail "want one sonapick_*.deb, found: $deb"
fi

# The same files as the installation, under /usr.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/||' | sort >"$work/deb.files"
(cd "$prefix" && find . -type f | sed 's|^\./||' | sort) >"$work/installed.files"
diff "$work/installed.files" "$work/deb.files" >/dev/null ||
  fail "the package's files differ from the installation: $(diff "$work/installed.files" "$work/deb.files")"
for file in bin/sonapick share/man/man1/sonapick.1 share/doc/sonapick/sonapick.cfg.example; do
  grep -qx "$file" "$work/deb.files" || fail "the package lacks /usr/$file"
done

dpkg-deb -I "$deb" >"$work/info.txt" || fail "dpkg-deb -I failed"
grep -qx ' Package: sonapick' "$work/info.txt" || fail "no Package: sonapick in: $(cat "$work/info.txt")"
# names FIELD: the package names of a relation field, one a line.
names() {
  dpkg-deb -f "$deb" "$1" | tr ',|' '\n' | sed 's/^ *//; s/[ (].*//'
}
# The terminal code uses the terminfo part of ncurses, libtinfo (a link with
# --as-needed records no libncursesw); libstdc++ only where the program
# does not carry its own (SONAPICK_STATIC_CXX_RUNTIME, off with the
# sanitizers).
needs=(libc6 libtinfo6)
if objdump -p "$program" | grep -q 'NEEDED *libstdc++'; then needs+=(libstdc++6); fi
for need in "${needs[@]}"; do
  names Depends | grep -qxF "$need" || fail "Depends lacks $need: $(dpkg-deb -f "$deb" Depends)"
done
for player in openmpt123 timidity freepats adplay sox; do
  names Recommends | grep -qxF "$player" ||
    fail "Recommends lacks $player: $(dpkg-deb -f "$deb" Recommends)"
done

# The package's version starts with the one the program tells.
version=$(run --version | sed -n 's/^sonapick //p')
[ -n "$version" ] || fail "sonapick --version tells no version"
case "$(dpkg-deb -f "$deb" Version)" in
  "$version" | "$version"~*) ;;
  *) fail "package version $(dpkg-deb -f "$deb" Version), program version $version" ;;
esac

# The packaged (stripped) program runs, and its page is the installed one.
dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb -x failed"
cmp -s "$page" "$work/root/usr/share/man/man1/sonapick.1" || fail "the packaged page differs"
out=$(cd "$work/cwd" && env -i PATH="$PATH" TERM=dumb ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" \
  "$work/root/usr/bin/sonapick" -h </dev/null 2>&1)
code=$?
[ "$code" = 0 ] || fail "the packaged program: exit code $code: $out"
grep -qF "Help?!" <<<"$out" || fail "the packaged program printed: $out"
echo "PASS"
