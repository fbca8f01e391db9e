// Helpers of the catalogue preparation's tests: a request, its run, the
// printed log as plain text, and a small module to catalogue.
#pragma once

#include <string>

#include "app/prepare_catalogue.h"
#include "platform/files/memory_file_system.h"

namespace sonapick {

// What a preparation works from: the configuration, the configuration
// file's name and the switches.
struct Request {
  Configuration config;
  std::string ConfigFileName;
  Switches switches;
};

inline CataloguePreparation Prepare(Console& console, const Request& request, Catalogue& store,
                                    FileSystem& fs) {
  return prepare_catalogue(console, request.config, request.ConfigFileName, request.switches, store,
                           fs);
}

// The printed log without its colour codes, bells and spinner steps (a
// character and a backspace; the spinner's state outlives each test).
inline std::string Plain(const std::string& tap) {
  std::string out;
  for (size_t i = 0; i < tap.size(); ++i) {
    if (tap[i] == '\x16' && i + 3 < tap.size() && tap[i + 1] == '\x01' && tap[i + 2] == '\x10') {
      i += 3;
      continue;
    }
    if (i + 1 < tap.size() && tap[i + 1] == '\b') {
      ++i;
      continue;
    }
    if (tap[i] == '\x07') continue;
    out += tap[i];
  }
  return out;
}

// The printed log with its colour codes, bells and line ends, without the
// spinner steps.
inline std::string WithoutSpinner(const std::string& tap) {
  std::string out;
  for (size_t i = 0; i < tap.size(); ++i) {
    if (i + 1 < tap.size() && tap[i + 1] == '\b') {
      ++i;
      continue;
    }
    out += tap[i];
  }
  return out;
}

// A small module: "M.K." at 1080 makes it a 31-instrument module.
inline MemoryFileSystem::Bytes Module(const char* title) {
  MemoryFileSystem::Bytes bytes(2048, 0);
  for (size_t i = 0; title[i] && i < 20; ++i) bytes[i] = static_cast<uint8_t>(title[i]);
  bytes[1080] = 'M';
  bytes[1081] = '.';
  bytes[1082] = 'K';
  bytes[1083] = '.';
  return bytes;
}

}  // namespace sonapick
