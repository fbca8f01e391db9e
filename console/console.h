// The console: one text screen driver, one control-code interpreter and the
// print functions over them, as one value that a program creates once (on
// the terminal) and hands to whatever prints, and that a test creates on a
// memory screen. The screen driver's operations (gotoxy, textattr, ...) are
// the methods of screen(); the print operations are the console's own.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/screen.h"
#include "console/term_emulator.h"
#include "platform/terminal/screen_device.h"

namespace sonapick {

class Console {
 public:
  // A console on device; null stands for an 80x25 screen that shows nothing
  // and has no keys. The screen is initialised by the first byte printed
  // (or consoleinit).
  explicit Console(ScreenDevice* device = nullptr);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  TermEmulator& interpreter() { return interpreter_; }
  // The geometry found by the last initialisation.
  const ScreenInfoType& info() const { return screen_.info(); }
  const Cell* cells() const { return screen_.cells(); }

  // One byte through the interpreter (the first one initialises the screen).
  void putch(int c);
  // The bytes of s through putch, then the hardware cursor follows.
  int cputs(const char* s);
  // Formats into a 512-byte buffer (longer text is cut) and prints it.
  int cprintf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  int vcprintf(const char* fmt, va_list args);
  void showbanner(const char* shortName, const char* longTitle, const char* version,
                  const char* year, const char* author);

  // While set, every byte handed to putch is also appended here.
  void set_tap(std::string* tap) { tap_ = tap; }
  // At the program's end (std::exit or a return from main), leave the
  // device's cursor where the driver's cursor is, as the console library
  // does on leaving. For the console that owns the real terminal.
  void leave_cursor_at_exit();

 private:
  Screen screen_;
  TermEmulator interpreter_;
  std::string* tap_ = nullptr;
};

}  // namespace sonapick
