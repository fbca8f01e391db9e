// The program as a whole: start-up, configuration, catalogue, browser.
#pragma once

#include "console/console.h"
#include "platform/files/file_system.h"
#include "platform/terminal/error_output.h"
#include "platform/terminal/full_screen.h"
#include "platform/terminal/process.h"

namespace sonapick {

// The host services the program runs on; main() wires the real ones, tests
// in-memory ones.
struct Host {
  FileSystem* files = nullptr;
  Environment* environment = nullptr;
  ProcessRunner* processes = nullptr;
  TerminalOwner* terminal = nullptr;
  FullScreen* full_screen = nullptr;
  ErrorOutput* errors = nullptr;
};

// Runs the whole program on the console; gives its exit code.
int run_program(int argc, char** argv, Console& console, Host& host);

}  // namespace sonapick
