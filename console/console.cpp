// The console value, the current console, and the conio-style layer over it.
#include "console/console.h"

#include <cstdlib>

namespace sonapick {
namespace {

// The console whose cursor the program's end leaves in place, if any.
Console* exit_console = nullptr;

// std::atexit handlers take no argument, so the console is found through exit_console; null means
// it was destroyed earlier and nothing is done.
void screendone_at_exit() {
  if (exit_console) exit_console->screen().screendone();
}

// Current when no scope made another one current: a screen that shows
// nothing, so that output before any set-up goes nowhere instead of crashing.
Console& fallback_console() {
  // Created on first use and never deleted, so output from exit handlers or static destructors
  // still finds a live console.
  static Console& console = *new Console();
  return console;
}

Console* current = nullptr;

}  // namespace

// screen_ is declared before interpreter_, so it already exists when the interpreter is given it.
Console::Console(ScreenDevice* device) : interpreter_(screen_) {
  screen_.attach(device);
}

// Without this the exit handler would follow a pointer to a destroyed console. Another console's
// registration stays.
Console::~Console() {
  if (exit_console == this) exit_console = nullptr;
}

// Initialisation must come before the interpreter works on the screen. The tap takes the byte as
// handed in, so it holds the control codes too.
void Console::putch(int c) {
  if (screen_.needs_init()) screen_.consoleinit();
  if (tap_) tap_->push_back(static_cast<char>(c));
  interpreter_.put(static_cast<uint8_t>(c));
}

int Console::cputs(const char* s) {
  // A null s prints nothing but still syncs the cursor, as an empty string does.
  if (s) {
    while (*s) putch(static_cast<uint8_t>(*s++));
  }
  screen_.synccursor();
  return 0;
}

void Console::leave_cursor_at_exit() {
  // Shared by all consoles, so the handler is registered once per process; a later call only
  // replaces exit_console, and the last caller wins.
  static bool registered = false;
  if (!registered) {
    registered = true;
    std::atexit(screendone_at_exit);
  }
  exit_console = this;
}

// Scopes must end in reverse order of creation, since each one puts back the pointer it found
// here.
ConsoleScope::ConsoleScope(Console& console) : previous_(current) {
  current = &console;
}

ConsoleScope::~ConsoleScope() {
  current = previous_;
}

Console& current_console() {
  return current ? *current : fallback_console();
}

const ScreenInfoType& ScreenInfo() {
  return current_console().info();
}

namespace {
// Calls through here reach the driver without passing Console::putch, so a tap does not record
// what rawputch or rawcputs write.
Screen& the_screen() {
  return current_console().screen();
}
}  // namespace

void consoleinit() {
  the_screen().consoleinit();
}
int screeninit() {
  return the_screen().screeninit();
}
void screendone() {
  the_screen().screendone();
}
void setvideomode(uint8_t mode) {
  the_screen().setvideomode(mode);
}
void textmode(uint8_t mode) {
  the_screen().textmode(mode);
}
int gotoxy(int x, int y, bool sync) {
  return the_screen().gotoxy(x, y, sync);
}
int wherex() {
  return the_screen().wherex();
}
int wherey() {
  return the_screen().wherey();
}
void textattr(uint8_t attr) {
  the_screen().textattr(attr);
}
uint8_t getattr() {
  return the_screen().getattr();
}
void clreol() {
  the_screen().clreol();
}
void clrbol() {
  the_screen().clrbol();
}
void clrscr(uint8_t attr) {
  the_screen().clrscr(attr);
}
void rawputch(uint8_t c) {
  the_screen().rawputch(c);
}
void rawcputs(const char* s) {
  the_screen().rawcputs(s);
}
void delchar() {
  the_screen().delchar();
}
void setinsert(bool on) {
  the_screen().setinsert(on);
}
void scrollup(uint8_t n, uint8_t attr, uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
  the_screen().scrollup(n, attr, left, top, right, bottom);
}
void scrolldown(uint8_t n, uint8_t attr, uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
  the_screen().scrolldown(n, attr, left, top, right, bottom);
}
int movetext(int l, int t, int r, int b, int dl, int dt) {
  return the_screen().movetext(l, t, r, b, dl, dt);
}
int gettext(int l, int t, int r, int b, Cell* buf) {
  return the_screen().gettext(l, t, r, b, buf);
}
int puttext(int l, int t, int r, int b, const Cell* buf) {
  return the_screen().puttext(l, t, r, b, buf);
}
void synccursor() {
  the_screen().synccursor();
}
uint16_t getkey() {
  return the_screen().getkey();
}
uint16_t pollkey() {
  return the_screen().pollkey();
}

void putch(int c) {
  current_console().putch(c);
}

int cputs(const char* s) {
  return current_console().cputs(s);
}

}  // namespace sonapick
