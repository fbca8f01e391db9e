// The process-wide console: one driver, one interpreter, the tap, and the
// exit hook that leaves the hardware cursor where the driver's cursor was.
#include "console/console.h"

#include <cstdlib>

#include "console/screen.h"
#include "console/term_emulator.h"
#include "platform/memory_screen_device.h"

namespace sonapick {

ScreenInfoType ScreenInfo;

namespace {

void after_consoleinit();

Screen& make_screen() {
  static Screen screen;
  screen.publish_to(&ScreenInfo, after_consoleinit);
  return screen;
}

Screen& the_screen() {
  static Screen& screen = make_screen();
  return screen;
}

TermEmulator& the_emulator() {
  static TermEmulator emulator(the_screen());
  return emulator;
}

std::string* tap = nullptr;
// Whether the exit hook may call the device: an in-memory test device is
// usually gone by the time the process ends, and has no cursor to leave.
bool sync_at_exit = false;

void screendone_at_exit() {
  if (sync_at_exit) the_screen().screendone();
}

void after_consoleinit() {
  static bool registered = false;
  if (!registered) {
    registered = true;
    std::atexit(screendone_at_exit);
  }
}

}  // namespace

void console_attach(ScreenDevice* device) {
  the_screen().attach(device);
  the_emulator().reset();
  sync_at_exit = device && !dynamic_cast<MemoryScreenDevice*>(device);
}

void console_set_tap(std::string* t) {
  tap = t;
}

const Cell* console_cells() {
  return the_screen().cells();
}

void console_use_cells(Cell* cells, std::size_t count) {
  the_screen().use_cells(cells, count);
}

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
  Screen& s = the_screen();
  if (s.needs_init()) s.consoleinit();
  if (tap) tap->push_back(static_cast<char>(c));
  the_emulator().put(static_cast<uint8_t>(c));
}

int cputs(const char* s) {
  if (s) {
    while (*s) putch(static_cast<uint8_t>(*s++));
  }
  synccursor();
  return 0;
}

}  // namespace sonapick
