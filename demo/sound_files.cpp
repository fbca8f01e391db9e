// The sample, MIDI and FM file builders of the demo collection.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "demo/demo_files.h"
#include "demo/demo_tune.h"

namespace sonapick::demo {

namespace {

// A rising C major arpeggio, each note fading: `seconds` of samples in -1..1.
std::vector<double> Arpeggio(int rate, double seconds) {
  constexpr double kNotes[] = {261.63, 329.63, 392.00, 523.25};
  const size_t count = static_cast<size_t>(rate * seconds);
  const size_t per_note = count / std::size(kNotes);
  std::vector<double> tone(count);
  for (size_t i = 0; i < count; ++i) {
    const size_t note = std::min(i / per_note, std::size(kNotes) - 1);
    const double t = static_cast<double>(i - note * per_note) / rate;
    tone[i] = 0.6 * std::exp(-3.0 * t) * std::sin(2 * std::numbers::pi * kNotes[note] * t);
  }
  return tone;
}

int8_t Signed8(double v) {
  return static_cast<int8_t>(std::lround(v * 127));
}

// A MIDI-style event stream: (tick, bytes), ordered by tick; at one tick,
// note-offs (velocity 0) before anything else.
struct Event {
  uint32_t tick;
  int order;
  std::vector<uint8_t> bytes;
};

void AppendVariable(ByteImage& b, uint32_t value) {
  uint8_t groups[5];
  int n = 0;
  do {
    groups[n++] = static_cast<uint8_t>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (n-- > 0) b.u8(b.size(), static_cast<uint8_t>(groups[n] | (n > 0 ? 0x80 : 0)));
}

ByteImage EventStream(std::vector<Event> events) {
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
  });
  ByteImage b;
  uint32_t now = 0;
  for (const Event& e : events) {
    AppendVariable(b, e.tick - now);
    now = e.tick;
    b.bytes(b.size(), e.bytes);
  }
  AppendVariable(b, 0);
  b.bytes(b.size(), {0xFF, 0x2F, 0x00});
  return b;
}

// The tune, twice, as note events on channels 0 (lead), 1 (bass), 2
// (chords: root, third, fifth) and `drum_channel`, at `ticks_per_row`.
std::vector<Event> TuneEvents(uint32_t ticks_per_row, int drum_channel, int drum_note) {
  std::vector<Event> events;
  constexpr int kRows[kVoices] = {4, 8, 16, 2};
  for (int repeat = 0; repeat < 2; ++repeat) {
    for (const TuneNote& n : Tune()) {
      const uint32_t start =
          ticks_per_row * static_cast<uint32_t>((repeat * kTunePatterns + n.pattern) * 64 + n.row);
      const uint32_t end = start + ticks_per_row * static_cast<uint32_t>(kRows[n.voice]) - 1;
      const int channel = n.voice == 3 ? drum_channel : n.voice;
      std::vector<int> keys = {48 + n.pitch};
      if (n.voice == 3) keys = {drum_note};
      if (n.voice == 2) keys = {48 + n.pitch - 12, 48 + n.pitch - 8, 48 + n.pitch - 5};
      for (int key : keys) {
        const uint8_t k = static_cast<uint8_t>(key);
        const uint8_t c = static_cast<uint8_t>(channel);
        events.push_back({start, 1, {static_cast<uint8_t>(0x90 | c), k, 100}});
        events.push_back({end, 0, {static_cast<uint8_t>(0x90 | c), k, 0}});
      }
    }
  }
  return events;
}

}  // namespace

// RIFF WAVE (little-endian): "RIFF", size, "WAVE", the 16-byte "fmt " chunk
// (PCM, channels, rate, bytes per second, block size, bits), a "name"
// chunk, then "data". Chunks of odd size get a pad byte.
ByteImage Wave(int channels, int rate, int bits, const std::string& name) {
  ByteImage b(36);
  b.text(0, "RIFF");
  b.text(8, "WAVEfmt ");
  b.u32le(16, 16);
  b.u16le(20, 1);
  b.u16le(22, static_cast<uint16_t>(channels));
  b.u32le(24, static_cast<uint32_t>(rate));
  b.u32le(28, static_cast<uint32_t>(rate * channels * bits / 8));
  b.u16le(32, static_cast<uint16_t>(channels * bits / 8));
  b.u16le(34, static_cast<uint16_t>(bits));
  if (!name.empty()) {
    b.append("name");
    b.u32le(b.size(), static_cast<uint32_t>(name.size()));
    b.append(name);
    if (name.size() % 2 != 0) b.u8(b.size(), 0);
  }
  const std::vector<double> tone = Arpeggio(rate, 0.8);
  const size_t bytes_per_sample = static_cast<size_t>(bits / 8);
  b.append("data");
  b.u32le(b.size(), static_cast<uint32_t>(tone.size() * channels * bytes_per_sample));
  for (double v : tone) {
    for (int c = 0; c < channels; ++c) {
      if (bits == 16) {
        b.u16le(b.size(), static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767))));
      } else {
        b.u8(b.size(), static_cast<uint8_t>(Signed8(v) + 128));
      }
    }
  }
  if (b.size() % 2 != 0) b.u8(b.size(), 0);
  b.u32le(4, static_cast<uint32_t>(b.size() - 8));
  return b;
}

// IFF 8SVX (big-endian): "FORM", size, "8SVX", then chunks: VHDR (one-shot
// sample count, repeat and cycle counts, rate, octaves, compression 0,
// volume 1.0 as 16.16), NAME, ANNO and BODY (signed 8-bit samples). Odd
// chunks get a pad byte.
ByteImage Svx(const std::string& name, int rate) {
  const std::vector<double> tone = Arpeggio(rate, 0.6);
  ByteImage b(12);
  b.text(0, "FORM");
  b.text(8, "8SVX");
  auto chunk = [&b](const char* id, const ByteImage& data) {
    b.append(id);
    b.u32be(b.size(), static_cast<uint32_t>(data.size()));
    b.append(data);
    if (data.size() % 2 != 0) b.u8(b.size(), 0);
  };
  ByteImage vhdr(20);
  vhdr.u32be(0, static_cast<uint32_t>(tone.size()));
  vhdr.u16be(12, static_cast<uint16_t>(rate));
  vhdr.u8(14, 1).u8(15, 0).u32be(16, 0x10000);
  chunk("VHDR", vhdr);
  if (!name.empty()) chunk("NAME", ByteImage().append(name));
  chunk("ANNO", ByteImage().append("Written by the demo generator"));
  ByteImage body(tone.size());
  for (size_t i = 0; i < tone.size(); ++i) body.u8(i, static_cast<uint8_t>(Signed8(tone[i])));
  chunk("BODY", body);
  b.u32be(4, static_cast<uint32_t>(b.size() - 8));
  return b;
}

// Creative Voice (little-endian): "Creative Voice File", 0x1A, header size
// 26, version 1.10 and its check value, then blocks of a type byte and a
// 3-byte size: 5 text, 1 sound (time constant, packing 0, unsigned 8-bit
// samples); type 0 ends.
ByteImage Voc(int rate, const std::string& text) {
  ByteImage b(26);
  b.text(0, "Creative Voice File\x1A");
  b.u16le(20, 26).u16le(22, 0x010A).u16le(24, static_cast<uint16_t>(~0x010A + 0x1234));
  auto block = [&b](uint8_t type, const ByteImage& data) {
    b.u8(b.size(), type);
    const uint32_t size = static_cast<uint32_t>(data.size());
    b.u8(b.size(), static_cast<uint8_t>(size)).u16le(b.size(), static_cast<uint16_t>(size >> 8));
    b.append(data);
  };
  if (!text.empty()) block(5, ByteImage().append(text).append(std::string(1, '\0')));
  const std::vector<double> tone = Arpeggio(rate, 0.5);
  ByteImage sound(2 + tone.size());
  sound.u8(0, static_cast<uint8_t>(256 - 1000000 / rate)).u8(1, 0);
  for (size_t i = 0; i < tone.size(); ++i)
    sound.u8(2 + i, static_cast<uint8_t>(Signed8(tone[i]) + 128));
  block(1, sound);
  b.u8(b.size(), 0);
  return b;
}

// Standard MIDI file, format 0: "MThd", 6, format, 1 track, 96 ticks per
// quarter; "MTrk", its size, and the events, each after its delta time.
ByteImage Midi(const std::string& title) {
  std::vector<Event> events = TuneEvents(24, 9, 38);
  auto meta = [&events](uint8_t type, const std::string& text) {
    std::vector<uint8_t> bytes = {0xFF, type, static_cast<uint8_t>(text.size())};
    bytes.insert(bytes.end(), text.begin(), text.end());
    events.push_back({0, -2, bytes});
  };
  meta(0x03, title);
  meta(0x02, "Written by the demo generator");
  meta(0x01, "Lead on the piano, an acoustic bass, string chords and a snare.");
  events.push_back({0, -1, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}});
  events.push_back({0, -1, {0xC0, 0}});
  events.push_back({0, -1, {0xC1, 32}});
  events.push_back({0, -1, {0xC2, 48}});
  ByteImage track = EventStream(events);
  ByteImage b(14);
  b.text(0, "MThd").u32be(4, 6).u16be(8, 0).u16be(10, 1).u16be(12, 96);
  b.append("MTrk");
  b.u32be(b.size(), static_cast<uint32_t>(track.size()));
  return b.append(track);
}

// Creative Music File 1.01 (little-endian): "CTMF", version, offsets of the
// instrument and music blocks, ticks per quarter and per second, offsets of
// title, composer and remarks, 16 channel-in-use bytes, instrument count,
// tempo; instruments of 16 bytes (the FM registers of modulator and
// carrier: characteristic, level, attack/decay, sustain/release, wave;
// feedback/connection); the strings; the MIDI-style music stream.
ByteImage Cmf(const std::string& title) {
  static const std::vector<std::vector<uint8_t>> kInstruments = {
      {0x21, 0x21, 0x1C, 0x00, 0xF3, 0xF3, 0x25, 0x26, 0x00, 0x00, 0x06},  // lead
      {0x01, 0x01, 0x14, 0x00, 0xF6, 0xF5, 0x46, 0x46, 0x00, 0x00, 0x08},  // bass
      {0x22, 0x21, 0x20, 0x04, 0xA2, 0xA2, 0x24, 0x25, 0x00, 0x00, 0x04},  // chords
      {0x0F, 0x00, 0x00, 0x00, 0xF8, 0xF8, 0xFF, 0xFF, 0x00, 0x00, 0x0E},  // drum
  };
  const std::string composer = "The demo generator";
  const std::string remarks = "Four FM voices playing the demo tune.";
  ByteImage b(40);
  b.text(0, "CTMF").u16le(4, 0x0101);
  size_t at = 40;
  b.u16le(6, static_cast<uint16_t>(at));
  for (const std::vector<uint8_t>& i : kInstruments) {
    b.bytes(at, i);
    at += 16;
  }
  b.resize(at);
  auto string = [&b](size_t field, const std::string& s) {
    b.u16le(field, static_cast<uint16_t>(b.size()));
    b.append(s).u8(b.size(), 0);
  };
  string(14, title);
  string(16, composer);
  string(18, remarks);
  b.u16le(10, 96).u16le(12, 192);
  for (int c = 0; c < kVoices; ++c) b.u8(20 + c, 1);
  b.u16le(36, static_cast<uint16_t>(kInstruments.size())).u16le(38, 120);
  std::vector<Event> events = TuneEvents(24, 3, 48 + 12);
  for (int c = 0; c < kVoices; ++c)
    events.push_back({0, -1, {static_cast<uint8_t>(0xC0 | c), static_cast<uint8_t>(c)}});
  ByteImage music = EventStream(events);
  b.u16le(8, static_cast<uint16_t>(b.size()));
  return b.append(music);
}

}  // namespace sonapick::demo
