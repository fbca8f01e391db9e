// The AdLib ROL song of the demo collection and the instrument bank that
// an AdLib player looks for beside it.
#include <algorithm>
#include <bit>

#include "demo/demo_files.h"
#include "demo/demo_tune.h"

namespace sonapick::demo {

namespace {

struct FmInstrument {
  const char* name;  // up to 8 characters, lower case
  // Modulator and carrier: key scale level, multiplier, feedback, attack,
  // sustain level, sustaining (1), decay, release, output level (0 is
  // loudest), amplitude and frequency vibrato, envelope scaling, FM (0).
  uint8_t modulator[13];
  uint8_t carrier[13];
};

// In name order: the bank's name list is searched as sorted.
constexpr FmInstrument kBank[] = {
    {"bass", {0, 1, 4, 15, 4, 0, 6, 6, 16, 0, 0, 0, 0}, {0, 1, 0, 15, 4, 0, 5, 6, 0, 0, 0, 0, 0}},
    {"chords", {0, 2, 2, 10, 2, 1, 2, 4, 28, 0, 1, 0, 0}, {0, 1, 0, 10, 2, 1, 2, 5, 4, 0, 1, 0, 0}},
    {"drum",
     {0, 15, 7, 15, 15, 0, 8, 15, 0, 0, 0, 0, 0},
     {0, 0, 7, 15, 15, 0, 8, 15, 0, 0, 0, 0, 0}},
    {"lead", {0, 1, 3, 15, 2, 1, 3, 3, 26, 0, 0, 0, 0}, {0, 1, 0, 15, 2, 1, 3, 4, 0, 0, 0, 0, 0}},
};

uint32_t FloatBits(float v) {
  return std::bit_cast<uint32_t>(v);
}

void Name(ByteImage& b, size_t at, size_t width, const std::string& text) {
  b.fill(at, width, 0);
  b.text(at, text.substr(0, width - 1));
}

}  // namespace

// AdLib instrument bank 1.0 (little-endian): version 1.0, "ADLIB-", used
// and total entry counts, offsets of the name list and the data, 8 spare
// bytes; name entries of 12 bytes (data index, used flag, name 9); data
// entries of 30 bytes (percussive flag, voice, 13 modulator and 13 carrier
// parameters, the two wave selects).
ByteImage AdlibBank() {
  const uint16_t count = static_cast<uint16_t>(std::size(kBank));
  const size_t names = 28;
  const size_t data = names + 12 * count;
  ByteImage b(28);
  b.u8(0, 1).u8(1, 0).text(2, "ADLIB-");
  b.u16le(8, count).u16le(10, count);
  b.u32le(12, static_cast<uint32_t>(names)).u32le(16, static_cast<uint32_t>(data));
  for (uint16_t i = 0; i < count; ++i) {
    const size_t n = names + 12 * static_cast<size_t>(i);
    b.u16le(n, i).u8(n + 2, 1);
    Name(b, n + 3, 9, kBank[i].name);
    const size_t d = data + 30 * static_cast<size_t>(i);
    b.u8(d, 0).u8(d + 1, 0);
    for (size_t p = 0; p < 13; ++p) b.u8(d + 2 + p, kBank[i].modulator[p]);
    for (size_t p = 0; p < 13; ++p) b.u8(d + 15 + p, kBank[i].carrier[p]);
    b.u8(d + 28, 0).u8(d + 29, 0);
  }
  return b;
}

// AdLib ROL 0.4 (little-endian): version, 40 spare bytes, ticks per beat,
// beats per measure, two editor scales, a spare byte, mode (1 melodic),
// 90 + 38 spare bytes, the tempo track's name ("Tempo", 15 bytes, at 182),
// the basic tempo (float) and the tempo events; then for each of 11 voices
// four named tracks: notes (the track's length in ticks, then note number
// and duration pairs, 0 a rest), instruments (count, then time, name 9,
// two spare words... 14 bytes each), volumes and pitches (count, then time
// and a float each).
ByteImage Rol() {
  constexpr int kRolVoices = 11;
  constexpr uint16_t kTicksPerRow = 1;
  constexpr int kDurations[kVoices] = {4, 8, 16, 2};
  constexpr const char* kInstrumentOf[kVoices] = {"lead", "bass", "chords", "drum"};
  ByteImage b(201);
  b.u16le(0, 0).u16le(2, 4);
  b.text(4, "\\roll\\default");
  b.u16le(44, 4).u16le(46, 4).u16le(48, 48).u16le(50, 56);
  b.u8(53, 1);
  Name(b, 182, 15, "Tempo");
  b.u32le(197, FloatBits(120.0f));
  b.u16le(201, 0);

  // Voice v plays the tune's voice v; voices 4 and 5 add the chords'
  // third and fifth.
  for (int voice = 0; voice < kRolVoices; ++voice) {
    const int source = voice < kVoices ? voice : voice < 6 ? 2 : -1;
    const int offset = voice == 4 ? 4 : voice == 5 ? 7 : 0;
    std::vector<std::pair<uint16_t, uint16_t>> notes;
    uint16_t now = 0;
    if (source >= 0) {
      for (int repeat = 0; repeat < 2; ++repeat) {
        for (const TuneNote& n : Tune()) {
          if (n.voice != source) continue;
          const uint16_t start = static_cast<uint16_t>(
              kTicksPerRow * ((repeat * kTunePatterns + n.pattern) * kRowsPerPattern + n.row));
          if (start > now) notes.push_back({0, static_cast<uint16_t>(start - now)});
          const uint16_t length = static_cast<uint16_t>(kTicksPerRow * kDurations[source]);
          const int key = source == 3 ? 48 : source == 2 ? 36 + n.pitch + offset : 48 + n.pitch;
          notes.push_back({static_cast<uint16_t>(key), length});
          now = static_cast<uint16_t>(start + length);
        }
      }
    }
    size_t at = b.size();
    Name(b, at, 15, "Voix " + std::to_string(voice));
    b.u16le(at + 15, now);
    at += 17;
    for (const auto& [key, length] : notes) {
      b.u16le(at, key).u16le(at + 2, length);
      at += 4;
    }
    Name(b, at, 15, "Timbre " + std::to_string(voice));
    b.u16le(at + 15, source >= 0 ? 1 : 0);
    at += 17;
    if (source >= 0) {
      b.u16le(at, 0);
      Name(b, at + 2, 9, kInstrumentOf[source]);
      b.u8(at + 11, 0).u16le(at + 12, 0);
      at += 14;
    }
    Name(b, at, 15, "Volume " + std::to_string(voice));
    b.u16le(at + 15, 1).u16le(at + 17, 0).u32le(at + 19, FloatBits(1.0f));
    at += 23;
    Name(b, at, 15, "Pitch " + std::to_string(voice));
    b.u16le(at + 15, 1).u16le(at + 17, 0).u32le(at + 19, FloatBits(1.0f));
  }
  return b;
}

}  // namespace sonapick::demo
