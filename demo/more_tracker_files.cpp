// The module builders of the demo collection for MultiTracker, Farandole
// Composer, MED, ProTracker Studio and AMF.
#include "demo/demo_files.h"
#include "demo/demo_tune.h"

namespace sonapick::demo {

// MultiTracker (little-endian): "MTM", version 0x10, title (20), track
// count, last pattern, last order, comment length, sample count, flags,
// rows per track, channel count, 32 pan positions; from 66 the 37-byte
// sample records (name 22, length, loop start and end, finetune, volume,
// flags); 128 orders; the tracks (64 rows of 3 bytes: note and instrument,
// instrument and effect, parameter); per pattern 32 track numbers (0 is the
// empty track); the comment in lines of 40; the unsigned sample data.
ByteImage MultiTracker(const std::string& title, int channels, int instruments, int song_length) {
  const int tracks = kTunePatterns * channels;
  const std::string comment =
      "A demo tune for the MultiTracker format,"
      "written by the demo generator.          ";
  ByteImage b(66);
  b.text(0, "MTM").u8(3, 0x10);
  b.text(4, title.substr(0, 20));
  b.u16le(24, static_cast<uint16_t>(tracks));
  b.u8(26, kTunePatterns - 1).u8(27, static_cast<uint8_t>(song_length - 1));
  b.u16le(28, static_cast<uint16_t>(comment.size()));
  b.u8(30, static_cast<uint8_t>(instruments)).u8(31, 0).u8(32, 64);
  b.u8(33, static_cast<uint8_t>(channels));
  for (int c = 0; c < 32; ++c) b.u8(34 + c, c % 2 == 0 ? 3 : 12);
  std::vector<Sample> samples = Samples(instruments);
  size_t at = 66;
  for (const Sample& s : samples) {
    const uint32_t length = static_cast<uint32_t>(s.data.size());
    b.text(at, s.name.substr(0, 22));
    b.u32le(at + 22, length);
    b.u32le(at + 26, 0);
    b.u32le(at + 30, s.loops ? length : 0);
    b.u8(at + 35, static_cast<uint8_t>(s.volume));
    at += 37;
  }
  for (int i = 0; i < song_length; ++i) b.u8(at + i, static_cast<uint8_t>(i % 2));
  at += 128;
  const size_t tracks_at = at;
  b.resize(tracks_at + 192 * static_cast<size_t>(tracks));
  // Track t + 1 holds channel t % channels of pattern t / channels.
  for (const TuneNote& n : TuneForChannels(channels)) {
    const size_t track = static_cast<size_t>(n.pattern * channels + n.voice);
    const size_t cell = tracks_at + 192 * track + 3 * n.row;
    const int instrument = InstrumentOf(n.voice % kVoices);
    b.u8(cell, static_cast<uint8_t>((n.pitch + 12) << 2 | instrument >> 4));
    b.u8(cell + 1, static_cast<uint8_t>((instrument & 0x0F) << 4));
  }
  at = tracks_at + 192 * static_cast<size_t>(tracks);
  for (int p = 0; p < kTunePatterns; ++p)
    for (int c = 0; c < 32; ++c)
      b.u16le(at + 64 * p + 2 * c, c < channels ? static_cast<uint16_t>(p * channels + c + 1) : 0);
  at += 64 * kTunePatterns;
  b.text(at, comment);
  at += comment.size();
  for (const Sample& s : samples) {
    WriteUnsigned(b, at, s.data);
    at += s.data.size();
  }
  return b.resize(at);
}

// Farandole Composer (little-endian): "FAR", 0xFE, song name (40), CR LF
// 0x1A, header length (to the patterns), version 0x10, 16 channel-on
// bytes, editing state with the default tempo at 0x4B, 16 pan positions,
// the song text's length at 0x60 and the text; then 256 orders, the stored
// pattern count, song length, loop order and 256 pattern sizes; the
// patterns (break row, tempo, then rows of 16 four-byte cells: note,
// instrument, volume, effect); an 8-byte map of the samples present, and
// each: name (32), length, finetune, volume, loop start and end, type and
// loop flags, signed data.
ByteImage Farandole(const std::string& title, int channels, int instruments, int song_length) {
  const std::string text = "A demo tune in Farandole Composer's format.";
  ByteImage b(0x62);
  b.text(0, "FAR\xFE");
  b.text(4, title.substr(0, 40));
  b.text(44, "\r\n\x1A");
  b.u8(0x31, 0x10);
  for (int c = 0; c < 16; ++c) b.u8(0x32 + c, c < channels ? 1 : 0);
  b.u8(0x4B, 4);
  for (int c = 0; c < 16; ++c) b.u8(0x4C + c, c % 2 == 0 ? 3 : 12);
  b.u16le(0x60, static_cast<uint16_t>(text.size()));
  b.text(0x62, text);
  size_t at = 0x62 + text.size();
  b.fill(at, 256, 0xFF);
  for (int i = 0; i < song_length; ++i) b.u8(at + i, static_cast<uint8_t>(i % 2));
  at += 256;
  b.u8(at, kTunePatterns).u8(at + 1, static_cast<uint8_t>(song_length)).u8(at + 2, 0);
  at += 3;
  const size_t pattern_size = 2 + 64 * 16 * 4;
  for (int p = 0; p < kTunePatterns; ++p) b.u16le(at + 2 * p, static_cast<uint16_t>(pattern_size));
  at += 512;
  b.u16le(0x2F, static_cast<uint16_t>(at));
  const size_t patterns_at = at;
  b.resize(patterns_at + pattern_size * kTunePatterns);
  for (const TuneNote& n : TuneForChannels(channels)) {
    const size_t cell = patterns_at + pattern_size * n.pattern + 2 + 4 * (16 * n.row + n.voice);
    b.u8(cell, static_cast<uint8_t>(n.pitch + 13));
    b.u8(cell + 1, static_cast<uint8_t>(InstrumentOf(n.voice % kVoices) - 1));
  }
  at = patterns_at + pattern_size * kTunePatterns;
  b.resize(at + 8);
  for (int k = 0; k < instruments; ++k)
    b.u8(at + k / 8, static_cast<uint8_t>(b[at + k / 8] | 1 << (k % 8)));
  at += 8;
  for (const Sample& s : Samples(instruments)) {
    const uint32_t length = static_cast<uint32_t>(s.data.size());
    b.text(at, s.name.substr(0, 32));
    b.u32le(at + 32, length);
    b.u8(at + 37, 15);
    b.u32le(at + 38, 0);
    b.u32le(at + 42, s.loops ? length : 0);
    b.u8(at + 47, s.loops ? 8 : 0);
    at += 48;
    WriteSigned(b, at, s.data);
    at += s.data.size();
  }
  return b.resize(at);
}

// MED MMD0 (big-endian; parts found through file offsets): "MMD0", file
// length, song, block array, sample array and expansion at 8, 16, 24 and
// 32; the song: 63
// sample records of 8 bytes (loop start and length in words, MIDI channel
// and preset, volume, transpose), block count, song length, 256-entry
// play sequence, tempo, transpose, flags (BPM mode in flags2), ticks per
// line, 16 track volumes, master volume, sample count. A block: track
// count, rows - 1, then 3-byte cells (note in the low 6 bits, instrument
// in the high nibble of the second byte, command, parameter). A sample:
// length, type 0, signed data. The title lives in the expansion, which the
// identification does not read: it shows the bytes at offset 4, the length.
ByteImage Med(const std::string& title, int instruments, int song_length) {
  constexpr int kTracks = 4;
  ByteImage b(52);
  b.text(0, "MMD0");
  const size_t song = 52;
  b.u32be(8, static_cast<uint32_t>(song));
  std::vector<Sample> samples = Samples(instruments);
  for (int k = 0; k < instruments; ++k) {
    const size_t at = song + 8 * static_cast<size_t>(k);
    const uint16_t words = static_cast<uint16_t>(samples[k].data.size() / 2);
    b.u16be(at, 0).u16be(at + 2, samples[k].loops ? words : 0);
    b.u8(at + 6, static_cast<uint8_t>(samples[k].volume));
  }
  size_t at = song + 504;
  b.u16be(at, kTunePatterns).u16be(at + 2, static_cast<uint16_t>(song_length));
  for (int i = 0; i < song_length; ++i) b.u8(at + 4 + i, static_cast<uint8_t>(i % 2));
  at += 4 + 256;
  b.u16be(at, 125).u8(at + 2, 0).u8(at + 3, 0).u8(at + 4, 0x20 | 3).u8(at + 5, 6);
  b.fill(at + 6, 16, 64);
  b.u8(at + 22, 64).u8(at + 23, static_cast<uint8_t>(instruments));
  at += 24;
  const size_t block_array = at;
  b.u32be(16, static_cast<uint32_t>(block_array));
  at += 4 * kTunePatterns;
  for (int p = 0; p < kTunePatterns; ++p) {
    b.u32be(block_array + 4 * p, static_cast<uint32_t>(at));
    b.u8(at, kTracks).u8(at + 1, kRowsPerPattern - 1);
    b.resize(at + 2 + 3 * kTracks * kRowsPerPattern);
    for (const TuneNote& n : TuneForChannels(kTracks)) {
      if (n.pattern != p) continue;
      const size_t cell = at + 2 + 3 * static_cast<size_t>(kTracks * n.row + n.voice);
      b.u8(cell, static_cast<uint8_t>(n.pitch + 13));
      b.u8(cell + 1, static_cast<uint8_t>(InstrumentOf(n.voice) << 4));
    }
    at = b.size();
  }
  const size_t sample_array = at;
  b.u32be(24, static_cast<uint32_t>(sample_array));
  at += 4 * static_cast<size_t>(instruments);
  for (int k = 0; k < instruments; ++k) {
    b.u32be(sample_array + 4 * k, static_cast<uint32_t>(at));
    b.u32be(at, static_cast<uint32_t>(samples[k].data.size())).u16be(at + 4, 0);
    WriteSigned(b, at + 6, samples[k].data);
    at += 6 + samples[k].data.size();
  }
  // The expansion: only the song name (its offset and length at 44).
  at = b.size();
  b.u32be(32, static_cast<uint32_t>(at));
  b.resize(at + 80);
  b.u32be(at + 44, static_cast<uint32_t>(at + 80))
      .u32be(at + 48, static_cast<uint32_t>(title.size() + 1));
  b.append(title).u8(b.size(), 0);
  b.u32be(4, static_cast<uint32_t>(b.size()));
  return b;
}

// ProTracker Studio 16 (little-endian): "PSM", 0xFE, song name (59), 0x1A,
// song type, version 0x10, pattern version, speed, tempo, master volume;
// song length, order count, pattern, sample and channel counts (16-bit);
// offsets of the orders, pan positions, patterns, sample headers and
// comment, the patterns' total size; 40 spare bytes. Each part follows a
// tag (PORD, PPAN, PPAT, PSAH) that its offset points past. A sample header
// (64 bytes): DOS name, name (24), data offset, memory offset, number,
// flags (0x80 loops), length, loop start and end, finetune and transpose,
// volume, C rate. A pattern: its size (a multiple of 16), rows, channels,
// then per row cells of a channel byte (0x80: note and sample follow)
// ended by 0.
ByteImage ProTrackerStudio(const std::string& title, int channels, int instruments,
                           int song_length) {
  ByteImage b(146);
  b.text(0, "PSM\xFE");
  b.text(4, title.substr(0, 58));
  b.u8(63, 0x1A).u8(64, 0).u8(65, 0x10).u8(66, 0).u8(67, 6).u8(68, 125).u8(69, 255);
  b.u16le(70, static_cast<uint16_t>(song_length)).u16le(72, static_cast<uint16_t>(song_length));
  b.u16le(74, kTunePatterns).u16le(76, static_cast<uint16_t>(instruments));
  b.u16le(78, static_cast<uint16_t>(channels)).u16le(80, static_cast<uint16_t>(channels));
  // Each part is tagged: the offsets point past the tag.
  auto part = [&b](size_t& at, const char* tag, size_t offset_field) {
    at = Align16(at + 4);
    b.text(at - 4, tag);
    b.u32le(offset_field, static_cast<uint32_t>(at));
  };
  size_t at = 146;
  part(at, "PORD", 82);
  for (int i = 0; i < song_length; ++i) b.u8(at + i, static_cast<uint8_t>(i % 2));
  at += song_length;
  part(at, "PPAN", 86);
  for (int c = 0; c < channels; ++c) b.u8(at + c, c % 2 == 0 ? 3 : 12);
  at += channels;
  part(at, "PPAT", 90);
  const size_t patterns_at = at;
  const std::vector<TuneNote> notes = TuneForChannels(channels);
  for (int p = 0; p < kTunePatterns; ++p) {
    const size_t start = at;
    b.u8(at + 2, kRowsPerPattern).u8(at + 3, static_cast<uint8_t>(channels));
    at += 4;
    for (int row = 0; row < kRowsPerPattern; ++row) {
      for (const TuneNote& n : notes) {
        if (n.pattern != p || n.row != row) continue;
        b.u8(at++, static_cast<uint8_t>(0x80 | n.voice));
        b.u8(at++, static_cast<uint8_t>(n.pitch + 25));
        b.u8(at++, static_cast<uint8_t>(InstrumentOf(n.voice % kVoices)));
      }
      b.u8(at++, 0);
    }
    at = Align16(at);
    b.resize(at);
    b.u16le(start, static_cast<uint16_t>(at - start));
  }
  b.u32le(102, static_cast<uint32_t>(at - patterns_at));
  part(at, "PSAH", 94);
  const size_t headers = at;
  at += 64 * static_cast<size_t>(instruments);
  std::vector<Sample> samples = Samples(instruments);
  for (int k = 0; k < instruments; ++k) {
    const size_t h = headers + 64 * static_cast<size_t>(k);
    const Sample& s = samples[k];
    const uint32_t length = static_cast<uint32_t>(s.data.size());
    b.text(h, "DEMO" + std::to_string(k + 1) + ".SMP");
    b.text(h + 13, s.name.substr(0, 23));
    b.u32le(h + 37, static_cast<uint32_t>(at));
    b.u16le(h + 45, static_cast<uint16_t>(k + 1));
    b.u8(h + 47, s.loops ? 0x80 : 0);
    b.u32le(h + 48, length).u32le(h + 52, 0).u32le(h + 56, s.loops ? length : 0);
    b.u8(h + 60, 0x70).u8(h + 61, static_cast<uint8_t>(s.volume)).u16le(h + 62, 8363);
    // Stored as differences from the previous sample.
    int8_t previous = 0;
    for (int8_t v : s.data) {
      b.u8(at++, static_cast<uint8_t>(v - previous));
      previous = v;
    }
  }
  return b.resize(at);
}

// AMF 1.4 (little-endian): "AMF", 0x0E, title (32), sample and order
// counts, track count (16-bit), channel count, 32 pan positions, tempo,
// speed; per order its rows and each channel's track number; sample
// headers of 65 bytes (type 1, name 32, DOS name 13, data index, length,
// C4 rate, volume, loop start and end); the track table (logical to stored
// track numbers); the stored tracks: a 24-bit event count, then 3-byte
// events (row, note below 0x7F with its volume, or 0x80 with a sample
// number); the unsigned sample data in index order.
ByteImage Amf(const std::string& title, int channels, int instruments, int song_length) {
  const int tracks = kTunePatterns * channels;
  ByteImage b(0x4B);
  b.text(0, "AMF\x0E");
  b.text(4, title.substr(0, 31));
  b.u8(0x24, static_cast<uint8_t>(instruments)).u8(0x25, static_cast<uint8_t>(song_length));
  b.u16le(0x26, static_cast<uint16_t>(tracks)).u8(0x28, static_cast<uint8_t>(channels));
  for (int c = 0; c < 32; ++c) b.u8(0x29 + c, c % 2 == 0 ? 0xE0 : 0x20);
  b.u8(0x49, 125).u8(0x4A, 6);
  size_t at = 0x4B;
  for (int i = 0; i < song_length; ++i) {
    b.u16le(at, kRowsPerPattern);
    for (int c = 0; c < channels; ++c)
      b.u16le(at + 2 + 2 * c, static_cast<uint16_t>((i % 2) * channels + c + 1));
    at += 2 + 2 * static_cast<size_t>(channels);
  }
  std::vector<Sample> samples = Samples(instruments);
  for (int k = 0; k < instruments; ++k) {
    const Sample& s = samples[k];
    const uint32_t length = static_cast<uint32_t>(s.data.size());
    b.u8(at, 1);
    b.text(at + 1, s.name.substr(0, 31));
    b.text(at + 0x21, "DEMO" + std::to_string(k + 1) + ".SMP");
    b.u32le(at + 0x2E, static_cast<uint32_t>(k + 1));
    b.u32le(at + 0x32, length).u16le(at + 0x36, 8363).u8(at + 0x38, static_cast<uint8_t>(s.volume));
    b.u32le(at + 0x39, 0).u32le(at + 0x3D, s.loops ? length : 0);
    at += 0x41;
  }
  for (int t = 0; t < tracks; ++t) b.u16le(at + 2 * t, static_cast<uint16_t>(t + 1));
  at += 2 * static_cast<size_t>(tracks);
  const std::vector<TuneNote> notes = TuneForChannels(channels);
  for (int t = 0; t < tracks; ++t) {
    const int pattern = t / channels;
    const int channel = t % channels;
    const size_t start = at;
    at += 3;
    uint32_t events = 0;
    for (const TuneNote& n : notes) {
      if (n.pattern != pattern || n.voice != channel) continue;
      b.u8(at, static_cast<uint8_t>(n.row)).u8(at + 1, 0x80);
      b.u8(at + 2, static_cast<uint8_t>(InstrumentOf(n.voice % kVoices) - 1));
      b.u8(at + 3, static_cast<uint8_t>(n.row)).u8(at + 4, static_cast<uint8_t>(n.pitch + 36));
      b.u8(at + 5, 0x40);
      at += 6;
      events += 2;
    }
    b.u8(at, 0xFF).u8(at + 1, 0xFF).u8(at + 2, 0xFF);
    at += 3;
    ++events;
    b.u8(start, static_cast<uint8_t>(events)).u16le(start + 1, static_cast<uint16_t>(events >> 8));
  }
  for (const Sample& s : samples) {
    WriteUnsigned(b, at, s.data);
    at += s.data.size();
  }
  return b;
}

}  // namespace sonapick::demo
