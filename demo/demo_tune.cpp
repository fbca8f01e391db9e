/*
 * Holds the demo tune as a list of notes and makes the sounds that play it. Tune expands the note
 * tables once, and TuneForChannels spreads that list over a module's channels. Instruments chooses
 * a name, waveform and volume for each slot, from which Samples renders signed 8-bit data through
 * WaveData. The two Write functions then put such data into a file image in either sign
 * convention. Slots 0 to 3 must match voices 0 to 3.
 */
#include "demo/demo_tune.h"

#include <cmath>
#include <numbers>

namespace sonapick::demo {

namespace {

// The lead, one note every four rows (-1 rests), and the bass, one every
// eight, over the two patterns.
constexpr int kLead[2][16] = {
    {12, 16, 19, 16, 17, 21, 19, 16, 14, 17, 16, 14, 12, 16, 12, -1},
    {19, 21, 23, 24, 23, 21, 19, 17, 16, 17, 19, 16, 14, 11, 12, -1},
};
// Eight entries of eight rows span 64 rows, as do the lead and chord tables; a longer pattern
// would read past them.
constexpr int kBass[2][8] = {
    {0, 5, 2, 7, 0, 5, 7, 0},
    {4, 9, 5, 7, 0, 2, 7, 0},
};
// The chords' root, one every sixteen rows.
constexpr int kChord[2][4] = {{24, 29, 26, 24}, {28, 29, 31, 24}};
constexpr int kDrumPitch = 12;

constexpr const char* kNames[] = {
    "lead square", "bass saw",      "chord triangle", "drum noise",
    "sine flute",  "square organ",  "saw strings",    "triangle bell",
    "soft sine",   "bright square", "warm saw",       "hollow triangle",
    "pure sine",   "thin square",   "buzzy saw",      "round triangle",
};

}  // namespace

// Built on the first call and shared afterwards. Notes are in order of pattern, row and voice, and
// the ROL writer relies on that time order to work out its rests.
const std::vector<TuneNote>& Tune() {
  static const std::vector<TuneNote> tune = [] {
    std::vector<TuneNote> notes;
    for (int p = 0; p < kTunePatterns; ++p) {
      for (int row = 0; row < kRowsPerPattern; ++row) {
        if (row % 4 == 0 && kLead[p][row / 4] >= 0) notes.push_back({p, row, 0, kLead[p][row / 4]});
        if (row % 8 == 0) notes.push_back({p, row, 1, kBass[p][row / 8]});
        if (row % 16 == 0) notes.push_back({p, row, 2, kChord[p][row / 16]});
        if (row % 8 == 4) notes.push_back({p, row, 3, kDrumPitch});
      }
    }
    return notes;
  }();
  return tune;
}

// From channel 4 on, a voice is echoed two rows later and an octave up, unless that passes pitch
// 35: 12 becomes 24, but 24 stays. Drums keep their pitch. An echo directly follows its source, so
// the result is not sorted by row.
std::vector<TuneNote> TuneForChannels(int channels) {
  std::vector<TuneNote> notes;
  for (const TuneNote& n : Tune()) {
    if (n.voice < channels) notes.push_back(n);
    const int echo = n.voice + kVoices;
    if (echo < channels && echo < 2 * kVoices && n.row + 2 < kRowsPerPattern) {
      const int pitch = n.voice == 3 ? n.pitch : n.pitch + 12 <= 35 ? n.pitch + 12 : n.pitch;
      notes.push_back({n.pattern, n.row + 2, echo, pitch});
    }
  }
  return notes;
}

std::vector<Instrument> Instruments(int count) {
  std::vector<Instrument> list;
  constexpr Waveform kTonal[] = {Waveform::kSine, Waveform::kSquare, Waveform::kSaw,
                                 Waveform::kTriangle};
  for (int k = 0; k < count; ++k) {
    Waveform wave = k == 0   ? Waveform::kSquare
                    : k == 1 ? Waveform::kSaw
                    : k == 2 ? Waveform::kTriangle
                    : k == 3 ? Waveform::kDrum
                             : kTonal[k % 4];
    std::string name = kNames[k % std::size(kNames)];
    // Past the sixteen names the slot number keeps names distinct: slot 20 is "sine flute 21".
    if (k >= static_cast<int>(std::size(kNames))) name += " " + std::to_string(k + 1);
    list.push_back({name, wave, k == 3 ? 56 : 48});
  }
  return list;
}

bool Loops(Waveform wave) {
  return wave != Waveform::kDrum;
}

// 256 is eight whole cycles of 32 samples, so the loop joins without a step.
size_t WaveLength(Waveform wave) {
  return wave == Waveform::kDrum ? 3000 : 256;
}

std::vector<int8_t> WaveData(Waveform wave, size_t length) {
  std::vector<int8_t> data(length);
  uint32_t noise = 12345;
  for (size_t i = 0; i < length; ++i) {
    const int phase = static_cast<int>(i % 32);
    int v = 0;
    switch (wave) {
      case Waveform::kSquare:
        v = phase < 16 ? 90 : -90;
        break;
      case Waveform::kSaw:
        v = phase * 8 - 124;
        break;
      case Waveform::kTriangle:
        v = phase < 16 ? phase * 16 - 120 : (31 - phase) * 16 - 120;
        break;
      case Waveform::kSine:
        v = static_cast<int>(std::lround(110 * std::sin(2 * std::numbers::pi * phase / 32)));
        break;
      case Waveform::kDrum: {
        // The fixed seed and the unsigned wraparound give the same noise on every run.
        noise = noise * 1103515245u + 12345u;
        const double decay = std::exp(-5.0 * static_cast<double>(i) / static_cast<double>(length));
        v = static_cast<int>(static_cast<double>(static_cast<int>((noise >> 16) & 0xFF) - 128) *
                             decay);
        break;
      }
    }
    data[i] = static_cast<int8_t>(v < -128 ? -128 : v > 127 ? 127 : v);
  }
  return data;
}

std::vector<Sample> Samples(int count) {
  std::vector<Sample> samples;
  for (const Instrument& i : Instruments(count))
    samples.push_back({i.name, WaveData(i.wave, WaveLength(i.wave)), Loops(i.wave), i.volume});
  return samples;
}

void WriteSigned(ByteImage& b, size_t at, const std::vector<int8_t>& data) {
  for (size_t i = 0; i < data.size(); ++i) b.u8(at + i, static_cast<uint8_t>(data[i]));
}

// Shifts the zero line to 128: -128 becomes 0 and 127 becomes 255.
void WriteUnsigned(ByteImage& b, size_t at, const std::vector<int8_t>& data) {
  for (size_t i = 0; i < data.size(); ++i) b.u8(at + i, static_cast<uint8_t>(data[i] + 128));
}

}  // namespace sonapick::demo
