// The signal side of the terminal: whatever a signal handler may need to put
// the terminal back, prepared in advance, and the flags the handlers raise for
// the main thread. One terminal per process is watched.
//
// The handlers only use async-signal-safe calls: write(2) of a text prepared
// by the main thread, tcsetattr, sigaction, raise. They restore and then end
// by the signal (SIGTERM, SIGHUP, SIGINT, SIGQUIT, and SIGABRT, which also
// covers an uncaught exception and std::bad_alloc), restore and stop
// (SIGTSTP), or note the event and wake the main thread through a pipe
// (SIGCONT, SIGWINCH). While a child owns the terminal (handed over), SIGINT
// and SIGQUIT are the child's business and are let pass, and SIGTSTP stops
// without touching the terminal.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <cstddef>

namespace sonapick::terminal_signals {

// Starts watching: tty_fd is the terminal, saved its modes to restore.
// Installs the handlers and the wake-up pipe.
void watch(int tty_fd, const termios& saved);
// Stops watching and puts the previous handlers back.
void unwatch();

// The text written to the terminal before it is restored by a signal (leave
// the full screen, reset colours, go to a fresh line).
void set_restore_text(const char* text, size_t length);
// The modes put back after a stop, before the main thread redraws.
void set_resume_modes(const termios& modes);
void set_handed_over(bool on);
// The child that runs meanwhile, the leader of a process group of its own
// (0: none). A SIGTERM or SIGHUP that comes meanwhile is passed on to that
// group (a player under the play file's shell hears it too), the child itself
// also gets SIGHUP (an interactive shell ignores SIGTERM and ends on SIGHUP,
// as when its terminal goes away), and the group gets SIGCONT (a stopped job
// hears nothing until it goes on); the program ends by the signal once the
// child has been waited for (end_if_asked) instead of at once.
void set_child(pid_t child);
// When such a signal came: restores the terminal (after a child, only its
// modes) and ends by it.
void end_if_asked();

// The read end of the wake-up pipe (readable after SIGCONT or SIGWINCH), or -1.
int wake_fd();
// Empties the wake-up pipe.
void drain_wake();
// Whether SIGWINCH / SIGCONT came since the last call.
bool take_resized();
bool take_continued();

}  // namespace sonapick::terminal_signals
