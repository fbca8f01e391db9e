// The module builders of the demo collection for FastTracker 2 (XM) and
// Impulse Tracker (IT).
#include "demo/demo_files.h"
#include "demo/demo_tune.h"

namespace sonapick::demo {

namespace {

// The tune's notes of one row of a pattern.
std::vector<TuneNote> RowNotes(const std::vector<TuneNote>& notes, int pattern, int row) {
  std::vector<TuneNote> out;
  for (const TuneNote& n : notes)
    if (n.pattern == pattern && n.row == row) out.push_back(n);
  return out;
}

}  // namespace

// FastTracker 2 (little-endian): "Extended Module: ", name (20), 0x1A,
// tracker name (20), version 0x0104, header size 276 (from 60), song length,
// restart, channel, pattern and instrument counts, flags (1: linear
// frequencies), speed, tempo, 256 orders. A pattern: header size 9, packing
// 0, rows, packed size, then per row one cell per channel: 0x80 alone is
// empty, 0x83 is followed by the note (49 is C-4, which a sample of relative
// note 0 plays at 8363 Hz) and the instrument. An instrument: header size
// 263, name (22), type, sample count 1, sample header size 40, 96 key map
// bytes (all the one sample), envelopes unused, fade-out; its sample
// header: length, loop start and length, volume, finetune, type (1: forward
// loop), panning, relative note, name (22); the sample data as deltas.
ByteImage FastTracker2(const std::string& title, int channels, int instruments, int song_length) {
  ByteImage b(80);
  b.text(0, "Extended Module: ").text(17, title.substr(0, 20)).u8(37, 0x1A);
  b.text(38, "Sonapick demo       ");
  b.u16le(58, 0x0104).u32le(60, 276).u16le(64, static_cast<uint16_t>(song_length));
  b.u16le(68, static_cast<uint16_t>(channels)).u16le(70, kTunePatterns);
  b.u16le(72, static_cast<uint16_t>(instruments)).u16le(74, 1).u16le(76, 6).u16le(78, 125);
  for (int i = 0; i < song_length; ++i) b.u8(80 + i, static_cast<uint8_t>(i % 2));
  size_t at = 80 + 256;
  b.resize(at);

  const std::vector<TuneNote> notes = TuneForChannels(channels);
  for (int p = 0; p < kTunePatterns; ++p) {
    const size_t header = at;
    b.u32le(header, 9).u8(header + 4, 0).u16le(header + 5, kRowsPerPattern);
    at = header + 9;
    for (int row = 0; row < kRowsPerPattern; ++row) {
      const std::vector<TuneNote> cells = RowNotes(notes, p, row);
      for (int c = 0; c < channels; ++c) {
        const TuneNote* note = nullptr;
        for (const TuneNote& n : cells)
          if (n.voice == c) note = &n;
        if (note == nullptr) {
          b.u8(at++, 0x80);
          continue;
        }
        b.u8(at, 0x83).u8(at + 1, static_cast<uint8_t>(37 + note->pitch));
        b.u8(at + 2, static_cast<uint8_t>(InstrumentOf(note->voice % kVoices)));
        at += 3;
      }
    }
    b.u16le(header + 7, static_cast<uint16_t>(at - header - 9));
  }

  for (const Sample& s : Samples(instruments)) {
    const size_t header = at;
    const auto length = static_cast<uint32_t>(s.data.size());
    b.u32le(header, 263).text(header + 4, s.name.substr(0, 22)).u8(header + 26, 0);
    b.u16le(header + 27, 1).u32le(header + 29, 40);
    b.resize(header + 263);
    const size_t sample = header + 263;
    b.u32le(sample, length).u32le(sample + 4, 0).u32le(sample + 8, s.loops ? length : 0);
    b.u8(sample + 12, static_cast<uint8_t>(s.volume)).u8(sample + 14, s.loops ? 1 : 0);
    b.u8(sample + 15, 128).text(sample + 18, s.name.substr(0, 22));
    at = sample + 40;
    int8_t last = 0;
    for (int8_t v : s.data) {
      b.u8(at++, static_cast<uint8_t>(v - last));
      last = v;
    }
  }
  return b.resize(at);
}

// Impulse Tracker (little-endian): "IMPM", name (26), highlight, order,
// instrument, sample and pattern counts, made with and for version 2.14,
// flags 0x09 (stereo, linear slides; samples, no instruments), global and
// mix volume, speed, tempo, separation; 64 channel pans (32 the middle) and
// volumes; the orders (255 ends them); the sample and pattern offsets. A
// sample header: "IMPS", DOS name (12), global volume, flags (1: data, 16:
// loop), volume, name (26), conversion 1 (signed data), pan, length, loop
// start and end, C-5 rate 8363 (note 60), the data's offset. A pattern:
// data length, rows, 4 unused bytes, then per row one cell per note: the
// channel + 1 with 0x80 (a mask follows), mask 3 (note and instrument), the
// note and the sample, and 0 at the row's end.
ByteImage ImpulseTracker(const std::string& title, int channels, int instruments, int song_length) {
  const int orders = song_length + 1;
  ByteImage b(192);
  b.text(0, "IMPM").text(4, title.substr(0, 25)).u16le(30, 0x1004);
  b.u16le(32, static_cast<uint16_t>(orders)).u16le(34, 0);
  b.u16le(36, static_cast<uint16_t>(instruments)).u16le(38, kTunePatterns);
  b.u16le(40, 0x0214).u16le(42, 0x0214).u16le(44, 0x09);
  b.u8(48, 128).u8(49, 48).u8(50, 6).u8(51, 125).u8(52, 128);
  for (int c = 0; c < 64; ++c) b.u8(64 + c, c % 2 == 0 ? 16 : 48).u8(128 + c, 64);
  for (int i = 0; i < song_length; ++i) b.u8(192 + i, static_cast<uint8_t>(i % 2));
  b.u8(192 + song_length, 255);
  const size_t sample_offsets = 192 + static_cast<size_t>(orders);
  const size_t pattern_offsets = sample_offsets + 4 * static_cast<size_t>(instruments);
  size_t at = pattern_offsets + 4 * kTunePatterns;
  b.resize(at);

  const std::vector<Sample> samples = Samples(instruments);
  std::vector<size_t> headers;
  for (size_t k = 0; k < samples.size(); ++k) {
    b.u32le(sample_offsets + 4 * k, static_cast<uint32_t>(at));
    headers.push_back(at);
    at += 80;
  }
  b.resize(at);
  const std::vector<TuneNote> notes = TuneForChannels(channels);
  for (int p = 0; p < kTunePatterns; ++p) {
    const size_t header = at;
    b.u32le(pattern_offsets + 4 * static_cast<size_t>(p), static_cast<uint32_t>(header));
    b.u16le(header + 2, kRowsPerPattern).u32le(header + 4, 0);
    at = header + 8;
    for (int row = 0; row < kRowsPerPattern; ++row) {
      for (const TuneNote& n : RowNotes(notes, p, row)) {
        b.u8(at, static_cast<uint8_t>(0x80 | (n.voice + 1))).u8(at + 1, 0x03);
        b.u8(at + 2, static_cast<uint8_t>(48 + n.pitch));
        b.u8(at + 3, static_cast<uint8_t>(InstrumentOf(n.voice % kVoices)));
        at += 4;
      }
      b.u8(at++, 0);
    }
    b.u16le(header, static_cast<uint16_t>(at - header - 8));
  }
  for (size_t k = 0; k < samples.size(); ++k) {
    const Sample& s = samples[k];
    const size_t h = headers[k];
    const auto length = static_cast<uint32_t>(s.data.size());
    b.text(h, "IMPS").text(h + 4, "DEMO" + std::to_string(k + 1) + ".SMP");
    b.u8(h + 17, 64).u8(h + 18, s.loops ? 0x11 : 0x01).u8(h + 19, static_cast<uint8_t>(s.volume));
    b.text(h + 20, s.name.substr(0, 25)).u8(h + 46, 1).u8(h + 47, 32);
    b.u32le(h + 48, length).u32le(h + 52, 0).u32le(h + 56, s.loops ? length : 0);
    b.u32le(h + 60, 8363).u32le(h + 72, static_cast<uint32_t>(at));
    WriteSigned(b, at, s.data);
    at += s.data.size();
  }
  return b.resize(at);
}

}  // namespace sonapick::demo
