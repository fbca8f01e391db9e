// The process-wide console, in the conio manner: one screen driver and one
// control-code interpreter for the whole program. The app attaches the
// terminal device once at start; tests attach a MemoryScreenDevice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/screen_device.h"

namespace sonapick {

// Copy of the screen geometry that the rest of the program reads; refreshed
// by every consoleinit.
struct ScreenInfoType {
  int16_t cols = 80;
  int16_t rows = 25;
};
extern ScreenInfoType ScreenInfo;

// Selects the device that the console draws on and reads keys from, and puts
// the console back to its program-start state (NeedsInit set, interpreter
// idle). Must be called before any output.
void console_attach(ScreenDevice* device);
// Test support: while set, every byte handed to putch is also appended here.
void console_set_tap(std::string* tap);
// The driver's cells (ScreenInfo.cols x ScreenInfo.rows, row by row).
const Cell* console_cells();
// Test support: after console_attach, the driver draws in these cells instead
// of its own when they are enough for the geometry at the next initialisation
// (the fuzzer surrounds them with guard cells).
void console_use_cells(Cell* cells, std::size_t count);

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
