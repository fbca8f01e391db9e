// The program as a whole: start-up, configuration, catalogue, browser.
#pragma once

#include "platform/file_system.h"
#include "platform/process.h"

namespace sonapick {

// The host services the program runs on; main() wires the real ones, tests
// in-memory ones.
struct Host {
  FileSystem* files = nullptr;
  Environment* environment = nullptr;
  ProcessRunner* processes = nullptr;
  TerminalOwner* terminal = nullptr;
};

// Runs the whole program; gives its exit code.
int RunProgram(int argc, char** argv, Host& host);

}  // namespace sonapick
