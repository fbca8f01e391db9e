# Helpers for end-to-end tests in a real terminal: a private tmux server with
# one detached session of a given size, a UTF-8 locale and
# TERM=xterm-256color (or $E2E_TERM); commands are typed into the session's shell and the
# screen is read back with capture-pane.
#
#   source "$(dirname "$0")/lib.sh"
#   e2e_start 100 30            # skips (exit 77) without tmux
#   e2e_run "$1 -x"             # types the command, then echo EXIT=$?
#   e2e_wait_for "Melodrift"    # waits until the text is on the screen
#   e2e_wait_gone "Melodrift"   # waits until it is not
#   e2e_until COMMAND ARG...    # waits until the command succeeds
#   e2e_wait_for_file PATH      # waits until the file is there, not empty
#   code=$(e2e_exit_code)       # waits for EXIT=n and prints n
#   e2e_keys Down F10 / e2e_escape   # keys (tmux send-keys names), Esc alone
#   e2e_screen / e2e_screen_escapes / e2e_history
#   e2e_fail "message"          # shows the screen and ends with 1
#
# The tmux server is stopped when the script ends.

E2E_SOCKET=""
E2E_SESSIONS=0
E2E_SESSION="e2e"
E2E_TIMEOUT="${E2E_TIMEOUT:-20}"
E2E_WORK=""

e2e_tmux() {
  tmux -L "$E2E_SOCKET" -f /dev/null "$@"
}

e2e_cleanup() {
  if [ -n "$E2E_SOCKET" ]; then e2e_tmux kill-server >/dev/null 2>&1 || true; fi
  if [ -n "$E2E_WORK" ]; then rm -rf "$E2E_WORK"; fi
}
trap e2e_cleanup EXIT

# A UTF-8 locale for the session, generated when missing and possible.
e2e_utf8_locale() {
  local name
  for name in C.UTF-8 C.utf8 en_US.UTF-8 en_US.utf8; do
    if locale -a 2>/dev/null | grep -qix "$name"; then
      echo "$name"
      return 0
    fi
  done
  if command -v localedef >/dev/null 2>&1 && localedef -i POSIX -f UTF-8 C.UTF-8 >/dev/null 2>&1; then
    echo C.UTF-8
    return 0
  fi
  return 1
}

# e2e_start COLS ROWS: a fresh session running a plain shell in a scratch
# directory ($E2E_WORK), with a TMPDIR of its own ($E2E_WORK/tmp): the
# program's private directory there (sonapick-UID) is this run's alone,
# while other runs play at the same time.
e2e_start() {
  local cols="${1:-100}" rows="${2:-30}" locale
  if ! command -v tmux >/dev/null 2>&1; then
    echo "SKIP: tmux is not installed"
    exit 77
  fi
  if ! locale=$(e2e_utf8_locale); then
    echo "SKIP: no UTF-8 locale"
    exit 77
  fi
  E2E_WORK=$(mktemp -d)
  # A server of its own for each session: one that was just told to end
  # may still hold the last one's socket.
  E2E_SESSIONS=$((E2E_SESSIONS + 1))
  E2E_SOCKET="sonapick-e2e-$$-$E2E_SESSIONS"
  mkdir "$E2E_WORK/tmp"
  e2e_tmux new-session -d -s "$E2E_SESSION" -x "$cols" -y "$rows" -c "$E2E_WORK" \
    env -i HOME="$E2E_WORK" PATH="$PATH" TMPDIR="$E2E_WORK/tmp" \
    TERM="${E2E_TERM:-xterm-256color}" LANG="$locale" LC_ALL="$locale" \
    ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    SONAPICK_SHARED_DIR="${SONAPICK_SHARED_DIR:-}" PS1='$ ' HISTFILE=/dev/null \
    bash --norc --noprofile
  e2e_tmux set-option -t "$E2E_SESSION" escape-time 0 >/dev/null
  e2e_tmux set-option -t "$E2E_SESSION" history-limit 2000 >/dev/null
  e2e_wait_for '$' || e2e_fail "the shell did not start"
}

# e2e_keys KEY...: tmux send-keys (Enter, Escape, Up, F10, C-z, literal text).
e2e_keys() {
  e2e_tmux send-keys -t "$E2E_SESSION" "$@"
}

# e2e_escape: the Esc key alone. The program takes ESC followed quickly by
# another key as Alt with that key, so this waits past its escape wait.
e2e_escape() {
  e2e_tmux send-keys -t "$E2E_SESSION" Escape
  sleep 0.2
}

# e2e_type TEXT: types TEXT literally, then Enter.
e2e_type() {
  e2e_tmux send-keys -t "$E2E_SESSION" -l "$1"
  e2e_tmux send-keys -t "$E2E_SESSION" Enter
}

# e2e_run COMMAND: types COMMAND; echo EXIT=$? (see e2e_exit_code).
e2e_run() {
  e2e_type "$1; echo EXIT=\$?"
}

e2e_screen() {
  e2e_tmux capture-pane -t "$E2E_SESSION" -p
}

e2e_screen_escapes() {
  e2e_tmux capture-pane -t "$E2E_SESSION" -p -e
}

# The screen and the scrolled-away lines above it.
e2e_history() {
  e2e_tmux capture-pane -t "$E2E_SESSION" -p -S -
}

# e2e_wait_for TEXT [SECONDS]: waits until TEXT (fixed string) is on the screen.
e2e_wait_for() {
  local text="$1" limit="${2:-$E2E_TIMEOUT}" waited=0
  while ! e2e_screen | grep -qF -- "$text"; do
    sleep 0.1
    waited=$((waited + 1))
    if [ "$waited" -ge $((limit * 10)) ]; then return 1; fi
  done
}

# e2e_wait_gone TEXT [SECONDS]: waits until TEXT is not on the screen.
e2e_wait_gone() {
  local text="$1" limit="${2:-$E2E_TIMEOUT}" waited=0
  while e2e_screen | grep -qF -- "$text"; do
    sleep 0.1
    waited=$((waited + 1))
    if [ "$waited" -ge $((limit * 10)) ]; then return 1; fi
  done
}

# e2e_until COMMAND [ARG...]: runs the command until it succeeds, for
# $E2E_TIMEOUT seconds at most (then gives 1): for a state that another
# process reaches in its own time.
e2e_until() {
  local waited=0
  until "$@"; do
    sleep 0.1
    waited=$((waited + 1))
    if [ "$waited" -ge $((E2E_TIMEOUT * 10)) ]; then return 1; fi
  done
}

# e2e_wait_for_file FILE: waits until FILE is there and not empty; fails
# the run otherwise.
e2e_wait_for_file() {
  e2e_until test -s "$1" || e2e_fail "no $1"
}

# e2e_leave_list: when the list screen is up, leaves it with Esc (for the
# runs that check the start-up and only end after the list), and waits a
# while for it to go: a second Esc while the program is still on its way
# out would reach the shell, and with the next command typed make a
# readline key of its first letter.
e2e_leave_list() {
  if e2e_screen | grep -qF "Search Spec:"; then
    e2e_escape
    e2e_wait_gone "Search Spec:" 5 || true
  fi
}

# e2e_exit_code [N]: waits for the Nth EXIT=n mark since the session began
# (default 1) and prints its code; leaves the list screen on the way.
e2e_exit_code() {
  local nth="${1:-1}" waited=0 marks
  while :; do
    e2e_leave_list
    marks=$(e2e_history | grep -oE '^EXIT=[0-9]+' || true)
    if [ "$(printf '%s\n' "$marks" | grep -c EXIT=)" -ge "$nth" ]; then
      printf '%s\n' "$marks" | sed -n "${nth}p" | cut -d= -f2
      return 0
    fi
    sleep 0.1
    waited=$((waited + 1))
    if [ "$waited" -ge $((E2E_TIMEOUT * 10)) ]; then
      e2e_fail "no exit code after ${E2E_TIMEOUT}s"
    fi
  done
}

# e2e_sgr_between TEXT_BEFORE TEXT: the SGR parameters (one per line) of the
# escapes between TEXT_BEFORE (empty: the line start) and TEXT, on the first
# escaped screen line that holds TEXT.
e2e_sgr_between() {
  local before="$1" text="$2" line pre
  line=$(e2e_screen_escapes | grep -F -- "$text" | head -n 1)
  pre=${line%%"$text"*}
  if [ -n "$before" ]; then pre=${pre##*"$before"}; fi
  printf '%s' "$pre" | grep -oE $'\e\\[[0-9;]*m' | tr -d '\033[m' | tr ';' '\n'
}

# e2e_begin COMMAND: types COMMAND on a cleared screen and marks its end with
# a mark of its own (clear also empties the history, so marks are not counted).
E2E_RUNS=0
E2E_SCREEN=""
e2e_begin() {
  E2E_RUNS=$((E2E_RUNS + 1))
  e2e_type "clear"
  e2e_type "$1; echo RUN$E2E_RUNS''=\$?"
}

# e2e_end WANT: waits for the command of the last e2e_begin to end (leaving
# the list screen on the way), checks its exit code, and keeps the screen in
# $E2E_SCREEN.
e2e_end() {
  local code waited=0
  until e2e_screen | grep -qF -- "RUN$E2E_RUNS="; do
    e2e_leave_list
    sleep 0.1
    waited=$((waited + 1))
    [ "$waited" -lt $((E2E_TIMEOUT * 10)) ] || e2e_fail "run $E2E_RUNS did not end"
  done
  E2E_SCREEN=$(e2e_screen)
  code=$(sed -n "s/^RUN$E2E_RUNS=//p" <<<"$E2E_SCREEN")
  [ "$code" = "$1" ] || e2e_fail "run $E2E_RUNS: exit code $code, want $1"
}

# e2e_check WANT COMMAND: e2e_begin COMMAND, then e2e_end WANT.
e2e_check() {
  e2e_begin "$2"
  e2e_end "$1"
}

# e2e_expect_line TEXT: a line of $E2E_SCREEN is exactly TEXT.
e2e_expect_line() {
  grep -qxF -- "$1" <<<"$E2E_SCREEN" || e2e_fail "no line \"$1\""
}

# e2e_expect_no_text TEXT: TEXT is nowhere in $E2E_SCREEN.
e2e_expect_no_text() {
  if grep -qF -- "$1" <<<"$E2E_SCREEN"; then e2e_fail "unexpected \"$1\""; fi
}

# e2e_expect_colour BEFORE TEXT SGR: TEXT, coming after BEFORE on its line, is
# drawn with the SGR parameter (36 cyan, 31 red, 93 yellow, ...).
e2e_expect_colour() {
  local params
  params=$(e2e_sgr_between "$1" "$2")
  grep -qx -- "$3" <<<"$params" || e2e_fail "\"$2\" is not in colour $3: [$params]"
}
# e2e_expect_sane_terminal [WHAT]: the terminal is in its normal state: echo
# and canonical input on, as stty reports them.
E2E_STTY_RUNS=0
e2e_expect_sane_terminal() {
  local mark line
  E2E_STTY_RUNS=$((E2E_STTY_RUNS + 1))
  mark="STTY$E2E_STTY_RUNS"
  e2e_type "stty -a | tr ' ;' '\n\n' | grep -xE -- '-?(echo|icanon)' | sort | tr '\n' ' ' | sed 's/^/$mark: /'; echo"
  # The command line holds the mark too: wait for the line that starts so.
  for _ in $(seq $((E2E_TIMEOUT * 10))); do
    line=$(e2e_screen | grep "^$mark: " || true)
    [ -n "$line" ] && break
    sleep 0.1
  done
  [ "${line% }" = "$mark: echo icanon" ] || e2e_fail "${1:-}terminal modes not restored: $line"
}

# e2e_mod_files DIR NAME...: small files with a 31-instrument MOD's tag.
e2e_mod_files() {
  local dir=$1 name
  shift
  mkdir -p "$dir"
  for name in "$@"; do
    head -c 2048 /dev/zero >"$dir/$name"
    printf 'M.K.' | dd of="$dir/$name" bs=1 seek=1080 conv=notrunc status=none
  done
}

# e2e_hold_shim: builds an LD_PRELOAD shim under which opening a file whose
# name holds SLOW waits until the file $SLOW_GATE exists (30 s at most), and
# then $SLOW_DELAY_MS more milliseconds where that is set, and prints its path. Gives 77 (a skip) where no C compiler is found, 1 where
# the shim does not build: shim=$(e2e_hold_shim) || exit $?
e2e_hold_shim() {
  local compiler
  compiler=$(command -v cc || command -v gcc || command -v clang || true)
  if [ -z "$compiler" ]; then
    echo "SKIP: no C compiler for the shim" >&2
    return 77
  fi
  cat >"$E2E_WORK/hold.c" <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void hold(const char* path) {
  const char* gate = getenv("SLOW_GATE");
  if (!gate || !strstr(path, "SLOW")) return;
  for (int i = 0; i < 300 && access(gate, F_OK) != 0; ++i) usleep(100000);
  const char* delay = getenv("SLOW_DELAY_MS");
  if (delay) usleep(1000 * atoi(delay));
}

#define SHIM(name)                                                      \
  int name(const char* path, int flags, ...) {                          \
    static int (*real)(const char*, int, ...);                          \
    if (!real) real = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, #name); \
    va_list args;                                                       \
    va_start(args, flags);                                              \
    int mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, int) : 0; \
    va_end(args);                                                       \
    hold(path);                                                         \
    return real(path, flags, mode);                                     \
  }
SHIM(open)
SHIM(open64)

/* The same for a name opened relative to a directory descriptor. */
#define SHIM_AT(name)                                                   \
  int name(int dir, const char* path, int flags, ...) {                 \
    static int (*real)(int, const char*, int, ...);                     \
    if (!real) real = (int (*)(int, const char*, int, ...))dlsym(RTLD_NEXT, #name); \
    va_list args;                                                       \
    va_start(args, flags);                                              \
    int mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, int) : 0; \
    va_end(args);                                                       \
    hold(path);                                                         \
    return real(dir, path, flags, mode);                                \
  }
SHIM_AT(openat)
SHIM_AT(openat64)
C
  if ! "$compiler" -shared -fPIC -o "$E2E_WORK/hold.so" "$E2E_WORK/hold.c" -ldl; then
    echo "FAIL: the shim does not build" >&2
    return 1
  fi
  echo "$E2E_WORK/hold.so"
}

e2e_fail() {
  echo "FAIL: $*"
  echo "----- screen -----"
  e2e_screen_escapes | cat -v
  echo "------------------"
  exit 1
}
