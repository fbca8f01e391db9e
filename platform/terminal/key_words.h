// PC keyboard BIOS key words (scan code high, character low, US layout) that
// the program names: what the key decoder gives for a terminal's keys and what
// the browser's key table compares.
#pragma once

#include <cstdint>

namespace sonapick::keys {

constexpr uint16_t kEsc = 0x011B;
constexpr uint16_t kEnter = 0x1C0D;
constexpr uint16_t kCtrlEnter = 0x1C0A;
constexpr uint16_t kAltEnter = 0x1C00;
constexpr uint16_t kKeypadEnter = 0xE00D;
constexpr uint16_t kBackspace = 0x0E08;
constexpr uint16_t kTab = 0x0F09;
constexpr uint16_t kUp = 0x48E0;
constexpr uint16_t kDown = 0x50E0;
constexpr uint16_t kLeft = 0x4BE0;
constexpr uint16_t kRight = 0x4DE0;
constexpr uint16_t kHome = 0x47E0;
constexpr uint16_t kEnd = 0x4FE0;
constexpr uint16_t kPgUp = 0x49E0;
constexpr uint16_t kPgDn = 0x51E0;
constexpr uint16_t kIns = 0x52E0;
constexpr uint16_t kDel = 0x53E0;
constexpr uint16_t kCtrlHome = 0x77E0;
constexpr uint16_t kCtrlEnd = 0x75E0;
constexpr uint16_t kF1 = 0x3B00;
constexpr uint16_t kF10 = 0x4400;
constexpr uint16_t kF11 = 0x8500;
constexpr uint16_t kF12 = 0x8600;
constexpr uint16_t kAltF10 = 0x7100;
constexpr uint16_t kSpace = 0x3920;
constexpr uint16_t kAltS = 0x1F00;
constexpr uint16_t kAltJ = 0x2400;
constexpr uint16_t kAltN = 0x3100;
constexpr uint16_t kAltKeypadEnter = 0xA600;
constexpr uint16_t kCtrlKeypadEnter = 0xE00A;
constexpr uint16_t kCtrlBackspace = 0x0E7F;

// The numeric keypad's cursor keys with Num Lock off: the BIOS gives them
// with character 00h where the separate cursor block has E0h.
constexpr uint16_t kKeypadUp = 0x4800;
constexpr uint16_t kKeypadDown = 0x5000;
constexpr uint16_t kKeypadLeft = 0x4B00;
constexpr uint16_t kKeypadRight = 0x4D00;
constexpr uint16_t kKeypadHome = 0x4700;
constexpr uint16_t kKeypadEnd = 0x4F00;
constexpr uint16_t kKeypadPgUp = 0x4900;
constexpr uint16_t kKeypadPgDn = 0x5100;
constexpr uint16_t kKeypadDel = 0x5300;
constexpr uint16_t kCtrlKeypadHome = 0x7700;
constexpr uint16_t kCtrlKeypadEnd = 0x7500;

// Not a key: the screen's size changed (the full screen's devices give it
// from their key wait). No BIOS key word has scan code FFh.
constexpr uint16_t kResize = 0xFF00;

}  // namespace sonapick::keys
