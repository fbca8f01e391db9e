// The formats the program tells apart: FormatId, the value of a record's
// Format byte, and the display name of each.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sonapick {

enum class FormatId : uint8_t {
  Mod15 = 0,  // also every file that matches no signature
  Mod31 = 1,
  StarTrekker4 = 2,
  StarTrekker8 = 3,
  FastTracker4 = 4,
  FastTracker6 = 5,
  FastTracker8 = 6,
  TakeTracker16 = 7,
  TakeTracker32 = 8,
  Composer669 = 9,
  Amf = 10,
  Farandole = 11,
  Med = 12,
  MultiTracker = 13,
  Psm = 14,
  S3m = 15,
  Stm = 16,
  CreativeVoice = 17,
  Amiga8svx = 18,
  Wave = 19,
  CreativeMusic = 20,
  Midi = 21,
  AdlibRol = 22,
  // Later tracker formats, each a file that matches none of the signatures
  // above.
  FastTracker2 = 23,
  ImpulseTracker = 24,
  Digitrakker = 25,
  DigiBoosterPro = 26,
  UltraTracker = 27,
  GeneralDigiMusic = 28,
  ImagoOrpheus = 29,
  PolyTracker = 30,
  Oktalyzer = 31,
};

inline constexpr int FormatCount = 32;
inline constexpr size_t FormatNameLength = 23;

constexpr uint8_t FormatByte(FormatId format) {
  return static_cast<uint8_t>(format);
}

// Whether a record's Format byte names one of the formats.
constexpr bool IsFormatId(uint8_t format) {
  return format < FormatCount;
}

// Display names by FormatId, each exactly 23 characters (space padded) and NUL.
inline constexpr char FormatNameTable[FormatCount][FormatNameLength + 1] = {
    "Generic 15 Ins Fmt MOD ",  // Mod15
    "Generic 31 Ins Fmt MOD ",  // Mod31
    "StarTrekker 4 chn      ",  // StarTrekker4
    "StarTrekker 8 chn      ",  // StarTrekker8
    "FastTracker 4 chn      ",  // FastTracker4
    "Take/FastTracker 6 chn ",  // FastTracker6
    "Take/FastTracker 8 chn ",  // FastTracker8
    "TakeTracker 16 chn     ",  // TakeTracker16
    "TakeTracker 32 chn     ",  // TakeTracker32
    "Composer 669           ",  // Composer669
    "Kalvindrop's AMF       ",  // Amf
    "Farandole's Composer   ",  // Farandole
    "MED/OctaMED            ",  // Med
    "MultiTracker           ",  // MultiTracker
    "ProTracker Studio 16   ",  // Psm
    "ScreamTracker v3.xx    ",  // S3m
    "ScreamTracker v2.xx    ",  // Stm
    "Creative Voice File    ",  // CreativeVoice
    "Amiga Audio IFF        ",  // Amiga8svx
    "WAVE Format            ",  // Wave
    "Creative Music File    ",  // CreativeMusic
    "MIDI File              ",  // Midi
    "Adlib ROL File         ",  // AdlibRol
    "FastTracker 2 XM       ",  // FastTracker2
    "Impulse Tracker IT     ",  // ImpulseTracker
    "Digitrakker MDL        ",  // Digitrakker
    "DigiBooster Pro DBM    ",  // DigiBoosterPro
    "UltraTracker ULT       ",  // UltraTracker
    "General DigiMusic GDM  ",  // GeneralDigiMusic
    "Imago Orpheus IMF      ",  // ImagoOrpheus
    "PolyTracker PTM        ",  // PolyTracker
    "Oktalyzer OKT          ",  // Oktalyzer
};

// Every format has its name, and every name its full width.
constexpr bool EveryFormatIsNamed() {
  for (const auto& name : FormatNameTable) {
    for (size_t i = 0; i < FormatNameLength; ++i)
      if (name[i] == '\0') return false;
    if (name[FormatNameLength] != '\0') return false;
  }
  return true;
}
static_assert(EveryFormatIsNamed());
static_assert(FormatByte(FormatId::Oktalyzer) == FormatCount - 1);

// The display name of a Format byte, or nothing for a value outside the table.
constexpr const char* FormatName(uint8_t format) {
  return IsFormatId(format) ? FormatNameTable[format] : nullptr;
}

}  // namespace sonapick
