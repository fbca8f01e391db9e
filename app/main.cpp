// The executable: the terminal as the console's screen, the host services,
// then the program.
#include "app/program.h"
#include "console/console.h"
#include "platform/files/dos_fs_posix.h"
#include "platform/terminal/error_output_posix.h"
#include "platform/terminal/process_posix.h"
#include "platform/terminal/terminal.h"

int main(int argc, char** argv) {
  using namespace sonapick;
  // Never destroyed: the console's exit hook still draws after main returns,
  // and the terminal puts itself back at exit on its own.
  static Terminal& terminal = *new Terminal();
  static Console& console = *new Console(&terminal);
  console.leave_cursor_at_exit();

  // The host services. A new one is created here and set in host.
  PosixFileSystem files;
  PosixEnvironment environment(argc > 0 ? argv[0] : "sonapick");
  PosixProcessRunner processes(&terminal);
  Host host;
  host.terminal = &terminal;
  host.files = &files;
  host.environment = &environment;
  host.processes = &processes;
  host.full_screen = &terminal;
  PosixErrorOutput errors;
  host.errors = &errors;

  return run_program(argc, argv, console, host);
}
