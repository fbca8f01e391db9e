// The console: one text screen driver, one control-code interpreter and the
// print functions over them, as one value that a program creates once (on
// the terminal) and hands down, and that a test creates on a memory screen.
//
// The conio-style free functions below (gotoxy, cputs, ...) act on the
// current console, the one made current by the innermost ConsoleScope (or,
// without one, a console on a screen that shows nothing). They are the thin
// layer for the code that mirrors the console library's interface; new code
// takes a Console&.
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

// Makes console the current one while the scope lives; the one before it is
// current again afterwards.
class ConsoleScope {
 public:
  explicit ConsoleScope(Console& console);
  ~ConsoleScope();
  ConsoleScope(const ConsoleScope&) = delete;
  ConsoleScope& operator=(const ConsoleScope&) = delete;

 private:
  Console* previous_;
};

Console& current_console();
// The current console's geometry, refreshed by every consoleinit.
const ScreenInfoType& ScreenInfo();

// Screen driver. Coordinates 1-based unless noted.
void consoleinit();
int screeninit();
void screendone();
void setvideomode(uint8_t mode);
void textmode(uint8_t mode);
int gotoxy(int x, int y, bool sync = false);
int wherex();
int wherey();
void textattr(uint8_t attr);
uint8_t getattr();
void clreol();
void clrbol();
void clrscr(uint8_t attr);
void rawputch(uint8_t c);
void rawcputs(const char* s);
void delchar();
void setinsert(bool on);
void scrollup(uint8_t n, uint8_t attr, uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
void scrolldown(uint8_t n, uint8_t attr, uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
int movetext(int l, int t, int r, int b, int dl, int dt);
int gettext(int l, int t, int r, int b, Cell* buf);
int puttext(int l, int t, int r, int b, const Cell* buf);
void synccursor();
uint16_t getkey();
uint16_t pollkey();

// Interpreter and print functions.
void putch(int c);
int cputs(const char* s);
int cprintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void showbanner(const char* shortName, const char* longTitle, const char* version, const char* year,
                const char* author);

}  // namespace sonapick
