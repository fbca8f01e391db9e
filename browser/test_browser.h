// Test helpers for the browser: a catalogue of made-up entries, and dumps of
// the list screen as readable text (code page 437 glyphs in UTF-8) with the
// attribute bytes beside it.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/formats.h"
#include "catalogue/ordering.h"
#include "console/cp437.h"
#include "platform/terminal/screen_device.h"

namespace sonapick::testing {

struct Entry {
  std::string name = "";       // the DOS name
  std::string host_name = "";  // the name on disk; empty: not known
  std::string description = "";
  uint16_t dir = 0;
  FormatId format = FormatId::Mod31;
  uint16_t size_kb = 12;
  uint8_t instruments = 31;
  uint8_t patterns = 8;
  uint8_t channels = 4;
};

// Adds the entries and sorts the list (extension order).
inline void Fill(Catalogue& catalogue, const std::vector<Entry>& entries) {
  for (const Entry& e : entries) {
    FileRecord* r = catalogue.AddRecord(e.dir, e.name, e.host_name);
    std::strncpy(r->Description, e.description.c_str(), sizeof r->Description - 1);
    r->Format = FormatByte(e.format);
    r->SizeKB = e.size_kb;
    r->Instruments = e.instruments;
    r->Patterns = e.patterns;
    r->Channels = e.channels;
  }
  SortCatalogue(catalogue);
}

// n entries SONG0001.MOD, SONG0002.MOD, ... with descriptions "Song n".
inline std::vector<Entry> Songs(int n) {
  std::vector<Entry> out;
  for (int i = 0; i < n; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "SONG%04d.MOD", i + 1);
    out.push_back({.name = name, .description = "Song " + std::to_string(i + 1)});
  }
  return out;
}

// Each row as UTF-8 text, then a line of its attributes (two hex digits a
// cell), so that a difference shows where and what.
inline std::string DumpScreen(const std::vector<Cell>& cells, int cols, int rows) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (int y = 0; y < rows; ++y) {
    std::string text;
    std::string attrs;
    for (int x = 0; x < cols; ++x) {
      const Cell c = cells[static_cast<size_t>(y * cols + x)];
      append_utf8(text, c.unicode != 0 ? c.unicode : c.ch == 0 ? U' ' : cp437_to_unicode(c.ch));
      attrs.push_back(kHex[c.attr >> 4]);
      attrs.push_back(kHex[c.attr & 15]);
    }
    char number[16];
    std::snprintf(number, sizeof number, "%02d", y + 1);
    out += std::string(number) + " |" + text + "|\n";
    out += std::string(number) + " " + attrs + "\n";
  }
  return out;
}

// Compares a dump with the golden file browser/testdata/NAME; with
// SONAPICK_UPDATE_GOLDEN=1 in the environment the file is written instead.
inline std::string GoldenPath(const std::string& name) {
  return std::string(SONAPICK_SOURCE_DIR) + "/browser/testdata/" + name;
}

inline std::string ReadGolden(const std::string& name) {
  std::ifstream in(GoldenPath(name), std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

inline void WriteGolden(const std::string& name, const std::string& dump) {
  std::ofstream out(GoldenPath(name), std::ios::binary);
  out << dump;
}

}  // namespace sonapick::testing
