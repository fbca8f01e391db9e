// The tracker module builders of the demo collection. Each lays out its
// format's header, the tune's patterns and the samples; the field layouts are
// described where they are written.
#include <algorithm>
#include <cmath>

#include "demo/demo_files.h"
#include "demo/demo_tune.h"

namespace sonapick::demo {

namespace {

// The Amiga period of a pitch: 856 for the lowest C, halving each octave.
uint16_t Period(int pitch) {
  return static_cast<uint16_t>(std::lround(856.0 / std::pow(2.0, pitch / 12.0)));
}

// Amiga modules: title (20), 15 or 31 sample headers of 30 bytes (name 22,
// length in words, finetune, volume, loop start and length in words; all
// big-endian), song length, restart byte, 128 orders, the tag (31 only),
// then the patterns (64 rows of 4-byte cells per channel) and the samples.
// A cell: sample high nibble and period (12 bits), sample low nibble,
// effect and parameter. FLT8 stores each 8-channel pattern as two
// 4-channel halves.
ByteImage AmigaModule(const std::string& title, const std::string& tag, int slots, int channels,
                      int instruments, int song_length) {
  const bool flt8 = tag == "FLT8";
  const size_t orders_at = slots == 15 ? 472 : 952;
  const size_t patterns_at = slots == 15 ? 600 : 1084;
  const int stored_channels = flt8 ? 4 : channels;
  const int stored_patterns = flt8 ? 2 * kTunePatterns : kTunePatterns;
  const size_t pattern_size = 64 * 4 * static_cast<size_t>(stored_channels);

  ByteImage b(patterns_at);
  b.text(0, title.substr(0, 20));
  std::vector<Sample> samples = Samples(instruments);
  for (int k = 0; k < instruments && k < slots; ++k) {
    const size_t at = 20 + 30 * static_cast<size_t>(k);
    const Sample& s = samples[k];
    const uint16_t words = static_cast<uint16_t>(s.data.size() / 2);
    b.text(at, s.name.substr(0, 22));
    b.u16be(at + 22, words);
    b.u8(at + 25, static_cast<uint8_t>(s.volume));
    b.u16be(at + 26, 0);
    b.u16be(at + 28, s.loops ? words : 1);
  }
  b.u8(orders_at - 2, static_cast<uint8_t>(song_length));
  b.u8(orders_at - 1, slots == 15 ? 0x78 : 0x7F);
  for (int i = 0; i < song_length; ++i)
    b.u8(orders_at + i, static_cast<uint8_t>(flt8 ? 2 * (i % 2) : i % 2));
  if (slots == 31) b.text(1080, tag);

  for (const TuneNote& n : TuneForChannels(channels)) {
    int pattern = n.pattern;
    int channel = n.voice;
    if (flt8) {
      pattern = 2 * n.pattern + channel / 4;
      channel %= 4;
    }
    const size_t at = patterns_at + pattern_size * static_cast<size_t>(pattern) +
                      4 * (static_cast<size_t>(n.row) * stored_channels + channel);
    const int sample = InstrumentOf(n.voice % kVoices);
    const uint16_t period = Period(n.pitch);
    b.u8(at, static_cast<uint8_t>((sample & 0xF0) | (period >> 8)));
    b.u8(at + 1, static_cast<uint8_t>(period & 0xFF));
    b.u8(at + 2, static_cast<uint8_t>((sample & 0x0F) << 4));
  }
  size_t at = patterns_at + pattern_size * stored_patterns;
  b.resize(at);
  for (int k = 0; k < instruments && k < slots; ++k) {
    WriteSigned(b, at, samples[k].data);
    at += samples[k].data.size();
  }
  return b;
}

}  // namespace

ByteImage Mod(const std::string& title, const std::string& tag, int channels, int instruments,
              int song_length) {
  return AmigaModule(title, tag, 31, channels, instruments, song_length);
}

ByteImage Mod15(const std::string& title, int instruments, int song_length, size_t missing_bytes) {
  ByteImage b = AmigaModule(title, "", 15, 4, instruments, song_length);
  return b.resize(b.size() - std::min(missing_bytes, b.size() - 600));
}

// ScreamTracker 3 (little-endian; positions of later parts in 16-byte
// paragraphs): title (28), 0x1A, type 16, order, instrument and pattern
// counts at 0x20, flags, tracker version, sample format 2 (unsigned),
// "SCRM" at 44, global volume, speed, tempo, master volume at 0x30, the 32
// channel settings at 0x40 (0-7 left, 8-15 right, 0xFF off), then the
// orders, the instrument and pattern parapointers. An instrument: type 1,
// DOS name, data paragraph (3 bytes), length, loop, volume, flags, C4 rate,
// name (28) and "SCRS" at 76. A pattern: its length, then per row cells of
// a channel byte (0x20: note and instrument follow), ended by 0.
ByteImage S3m(const std::string& title, int channels, int instruments, int song_length) {
  const int patterns = kTunePatterns;
  const int orders = (song_length + 2) / 2 * 2;  // an even count, ended by 0xFF
  ByteImage b(0x60);
  b.text(0, title.substr(0, 27));
  b.u8(0x1C, 0x1A).u8(0x1D, 16);
  b.u16le(0x20, static_cast<uint16_t>(orders));
  b.u16le(0x22, static_cast<uint16_t>(instruments));
  b.u16le(0x24, static_cast<uint16_t>(patterns));
  b.u16le(0x28, 0x1320).u16le(0x2A, 2);
  b.text(0x2C, "SCRM");
  b.u8(0x30, 64).u8(0x31, 6).u8(0x32, 125).u8(0x33, 0xB0);
  for (int c = 0; c < 32; ++c)
    b.u8(0x40 + c, c < channels ? static_cast<uint8_t>(c % 2 == 0 ? c / 2 : 8 + c / 2) : 0xFF);
  for (int i = 0; i < orders; ++i) b.u8(0x60 + i, i < song_length ? i % 2 : 0xFF);
  const size_t instrument_pointers = 0x60 + orders;
  const size_t pattern_pointers = instrument_pointers + 2 * instruments;
  size_t at = Align16(pattern_pointers + 2 * patterns);

  std::vector<Sample> samples = Samples(instruments);
  std::vector<size_t> headers;
  for (int k = 0; k < instruments; ++k) {
    headers.push_back(at);
    b.u16le(instrument_pointers + 2 * k, static_cast<uint16_t>(at / 16));
    at += 80;
  }
  const std::vector<TuneNote> notes = TuneForChannels(channels);
  for (int p = 0; p < patterns; ++p) {
    at = Align16(at);
    b.u16le(pattern_pointers + 2 * p, static_cast<uint16_t>(at / 16));
    const size_t start = at;
    at += 2;
    for (int row = 0; row < kRowsPerPattern; ++row) {
      for (const TuneNote& n : notes) {
        if (n.pattern != p || n.row != row) continue;
        b.u8(at++, static_cast<uint8_t>(0x20 | n.voice));
        b.u8(at++, static_cast<uint8_t>((3 + n.pitch / 12) << 4 | n.pitch % 12));
        b.u8(at++, static_cast<uint8_t>(InstrumentOf(n.voice % kVoices)));
      }
      b.u8(at++, 0);
    }
    b.u16le(start, static_cast<uint16_t>(at - start));
  }
  for (int k = 0; k < instruments; ++k) {
    at = Align16(at);
    const Sample& s = samples[k];
    const size_t h = headers[k];
    const uint32_t length = static_cast<uint32_t>(s.data.size());
    b.u8(h, 1);
    b.text(h + 1, "DEMO" + std::to_string(k + 1) + ".SMP");
    b.u8(h + 0x0D, static_cast<uint8_t>(at / 16 >> 16));
    b.u16le(h + 0x0E, static_cast<uint16_t>(at / 16));
    b.u32le(h + 0x10, length);
    b.u32le(h + 0x14, 0);
    b.u32le(h + 0x18, s.loops ? length : 0);
    b.u8(h + 0x1C, static_cast<uint8_t>(s.volume));
    b.u8(h + 0x1F, s.loops ? 1 : 0);
    b.u32le(h + 0x20, 8363);
    b.text(h + 0x30, s.name.substr(0, 27));
    b.text(h + 0x4C, "SCRS");
    WriteUnsigned(b, at, s.data);
    at += s.data.size();
  }
  return b.resize(at);
}

// ScreamTracker 2 (little-endian): title (20), "!Scream!", 0x1A, type 2,
// version 2.21, speed (high nibble), pattern count at 33, global volume;
// 31 instruments of 32 bytes from 48 (DOS name, data paragraph at 14,
// length at 16, loop start and end, volume, C3 rate at 24); 128 orders at
// 1040 (99 ends); patterns of 64 rows x 4 cells from 1168. A cell: octave
// and note, instrument and volume bits, volume bits and command, parameter;
// FF 01 80 00 is empty.
ByteImage Stm(const std::string& title, int instruments, int song_length) {
  ByteImage b(1168);
  b.text(0, title.substr(0, 20));
  b.text(20, "!Scream!");
  b.u8(28, 0x1A).u8(29, 2).u8(30, 2).u8(31, 21).u8(32, 0x60);
  b.u8(33, kTunePatterns).u8(34, 64);
  b.fill(1040, 128, 99);
  for (int i = 0; i < song_length; ++i) b.u8(1040 + i, static_cast<uint8_t>(i % 2));
  for (size_t cell = 0; cell < kTunePatterns * 64 * 4; ++cell)
    b.u8(1168 + 4 * cell, 0xFF).u8(1168 + 4 * cell + 1, 0x01).u8(1168 + 4 * cell + 2, 0x80);
  for (const TuneNote& n : TuneForChannels(4)) {
    const size_t at = 1168 + 1024 * n.pattern + 4 * (4 * n.row + n.voice);
    b.u8(at, static_cast<uint8_t>((1 + n.pitch / 12) << 4 | n.pitch % 12));
    b.u8(at + 1, static_cast<uint8_t>(InstrumentOf(n.voice) << 3 | (65 & 7)));
  }
  size_t at = 1168 + 1024 * kTunePatterns;
  std::vector<Sample> samples = Samples(instruments);
  for (int k = 0; k < instruments && k < 31; ++k) {
    at = Align16(at);
    const size_t h = 48 + 32 * static_cast<size_t>(k);
    const Sample& s = samples[k];
    const uint16_t length = static_cast<uint16_t>(s.data.size());
    std::string name = s.name.substr(0, 8);
    std::replace(name.begin(), name.end(), ' ', '_');
    b.text(h, name + ".SMP");
    b.u16le(h + 14, static_cast<uint16_t>(at / 16));
    b.u16le(h + 16, length);
    b.u16le(h + 18, 0);
    b.u16le(h + 20, s.loops ? length : 0xFFFF);
    b.u8(h + 22, static_cast<uint8_t>(s.volume));
    b.u16le(h + 24, 8448);
    WriteSigned(b, at, s.data);
    at += s.data.size();
  }
  return b.resize(at);
}

// Composer 669 (little-endian): "if", the message (3 lines of 36), sample
// and pattern counts, loop order, 128 orders (0xFF unused), 128 pattern
// speeds and 128 break rows; from 497 the 25-byte sample records (DOS name,
// length, loop start and end), then patterns of 64 rows x 8 three-byte
// cells (note and instrument, instrument and volume, command: FF 00 FF is
// empty), then the unsigned sample data.
ByteImage Composer669(const std::string& message, int instruments, int song_length) {
  ByteImage b(497);
  b.text(0, "if");
  b.text(2, message.substr(0, 108));
  b.u8(110, static_cast<uint8_t>(instruments)).u8(111, kTunePatterns).u8(112, 0);
  b.fill(113, 128, 0xFF);
  for (int i = 0; i < song_length; ++i) b.u8(113 + i, static_cast<uint8_t>(i % 2));
  b.fill(241, 128, 4);
  b.fill(369, 128, 63);
  std::vector<Sample> samples = Samples(instruments);
  for (int k = 0; k < instruments; ++k) {
    const size_t h = 497 + 25 * static_cast<size_t>(k);
    const Sample& s = samples[k];
    const uint32_t length = static_cast<uint32_t>(s.data.size());
    b.text(h, "DEMO" + std::to_string(k + 1) + ".SMP");
    b.u32le(h + 13, length);
    b.u32le(h + 17, 0);
    b.u32le(h + 21, s.loops ? length : 0xFFFFF);
  }
  const size_t patterns_at = 497 + 25 * static_cast<size_t>(instruments);
  for (size_t cell = 0; cell < kTunePatterns * 64 * 8; ++cell)
    b.u8(patterns_at + 3 * cell, 0xFF)
        .u8(patterns_at + 3 * cell + 1, 0)
        .u8(patterns_at + 3 * cell + 2, 0xFF);
  for (const TuneNote& n : TuneForChannels(8)) {
    const size_t at = patterns_at + 1536 * n.pattern + 3 * (8 * n.row + n.voice);
    const int instrument = InstrumentOf(n.voice % kVoices) - 1;
    b.u8(at, static_cast<uint8_t>((n.pitch + 12) << 2 | instrument >> 4));
    b.u8(at + 1, static_cast<uint8_t>((instrument & 0x0F) << 4 | 12));
  }
  size_t at = patterns_at + 1536 * kTunePatterns;
  for (const Sample& s : samples) {
    WriteUnsigned(b, at, s.data);
    at += s.data.size();
  }
  return b.resize(at);
}

}  // namespace sonapick::demo
