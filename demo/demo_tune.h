// The tune and the instruments that every generated module, MIDI and FM file
// of the demo collection plays: two 64-row patterns for four voices (lead,
// bass, chords, drum), and the waveforms the samples are made of.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "demo/byte_image.h"

namespace sonapick::demo {

inline constexpr int kRowsPerPattern = 64;
inline constexpr int kTunePatterns = 2;
inline constexpr int kVoices = 4;

// One note: its pattern (0 or 1), row, voice (0 lead, 1 bass, 2 chords,
// 3 drum) and pitch in semitones above the lowest C of a three-octave range
// (0 to 35; C of the middle octave is 12).
struct TuneNote {
  int pattern;
  int row;
  int voice;
  int pitch;
};

// Every note of the tune, in pattern and row order.
const std::vector<TuneNote>& Tune();

// The notes a module of `channels` channels plays: the four voices on the
// first four channels, and from a fifth channel on the same voices an
// octave higher and two rows later, up to eight channels.
std::vector<TuneNote> TuneForChannels(int channels);

// The waveforms of the samples. Tonal ones repeat a 32-sample cycle and are
// meant to loop; the drum is decaying noise, played once.
enum class Waveform { kSquare, kSaw, kTriangle, kSine, kDrum };

struct Instrument {
  std::string name;
  Waveform wave;
  int volume;  // 0 to 64
};

// `count` instruments: the voices' four first, then more of the tonal ones,
// each with its own name.
std::vector<Instrument> Instruments(int count);

// The voice's instrument number, 1-based.
inline int InstrumentOf(int voice) {
  return voice + 1;
}

bool Loops(Waveform wave);
// Signed 8-bit sample data: `length` bytes of the wave.
std::vector<int8_t> WaveData(Waveform wave, size_t length);
// The length a sample of this wave gets.
size_t WaveLength(Waveform wave);

// An instrument as the modules store it: name, signed 8-bit data, whether
// it loops (over the whole sample), volume 0 to 64.
struct Sample {
  std::string name;
  std::vector<int8_t> data;
  bool loops;
  int volume;
};
// The samples of Instruments(count).
std::vector<Sample> Samples(int count);

// Helpers for laying out module files.
inline size_t Align16(size_t at) {
  return (at + 15) / 16 * 16;
}
void WriteSigned(ByteImage& b, size_t at, const std::vector<int8_t>& data);
void WriteUnsigned(ByteImage& b, size_t at, const std::vector<int8_t>& data);

}  // namespace sonapick::demo
