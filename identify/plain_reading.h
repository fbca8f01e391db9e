// A second, deliberately plain reading of the format rules for tests: byte
// by byte over the whole file, sharing no code with the readers.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "identify/readers.h"

namespace sonapick::testing {

// What the rules give for a file, computed over the whole file's bytes.
struct Expected {
  // 0 is also the answer when no signature or tag matches, so an untouched Expected already means
  // the 15-instrument reading.
  int format = 0;
  std::string description;
  // The counts are wider than the record's bytes, so the rules can add freely; ReadByTheRules cuts
  // them to 8 bits at the end.
  int instruments = 0;
  int patterns = 0;
  int channels = 0;
  // A later tracker format: only the format is given, its fields being the
  // peer player's (peer_corpus_test.cpp).
  bool later = false;
};

// Owns a copy of the whole file and reads as zero past its end, so the rules below can index by
// any offset a damaged file supplies.
class Plain {
 public:
  explicit Plain(std::vector<uint8_t> bytes) : f_(std::move(bytes)) {}
  uint64_t size() const { return f_.size(); }
  uint8_t b(uint64_t i) const { return i < f_.size() ? f_[i] : 0; }
  // Bytes from the first 2048 only, as detection sees them.
  uint8_t head(uint64_t i) const { return i < 2048 ? b(i) : 0; }
  unsigned le16(uint64_t i) const { return b(i) + 256u * b(i + 1); }
  unsigned be16(uint64_t i) const { return 256u * b(i) + b(i + 1); }
  // Unsigned arithmetic holds the full range: the largest case, 65535 + 65536 * 65535, is exactly
  // 0xFFFFFFFF.
  uint32_t le32(uint64_t i) const { return le16(i) + 65536u * le16(i + 2); }
  uint32_t be32(uint64_t i) const { return 65536u * be16(i) + be16(i + 2); }
  std::string text(uint64_t at, size_t n) const {
    std::string s;
    for (size_t i = 0; i < n && b(at + i) != 0; ++i) s += static_cast<char>(b(at + i));
    return s;
  }
  // Goes through head(), so a signature matches only inside the first 2048 bytes; in a short file
  // the missing bytes compare as zeros.
  bool has(uint64_t at, const std::string& s) const {
    for (size_t i = 0; i < s.size(); ++i)
      if (head(at + i) != static_cast<uint8_t>(s[i])) return false;
    return true;
  }

 private:
  std::vector<uint8_t> f_;
};

// channels_before survives only where no row or tag matches; format 0 then reports it unchanged.
inline Expected ReadByTheRules(const Plain& f, int channels_before) {
  struct Sig {
    uint32_t at;
    std::string bytes;
    int format, channels;
  };
  // Tried in order and the first match wins: a file with "if" at 0 and "SCRM" at 44 is format 9,
  // not 15.
  const std::vector<Sig> sigs = {
      {0, "if", 9, 0},
      {0, std::string("AMF\x0E"), 10, 0},
      {0, std::string("FAR\xFE"), 11, 0},
      {0, "MMD0", 12, 0},
      {0, "MMD1", 12, 0},
      {0, std::string("MTM\x10"), 13, 0},
      {0, std::string("PSM\xFE"), 14, 0},
      {0, "Creative Voice File", 17, 0},
      {0, "CTMF", 20, 0},
      {0, "MThd", 21, 0},
      {8, "8SVXVHDR", 18, 0},
      {8, "WAVEfmt ", 19, 0},
      {20, "!Scream!", 16, 4},
      {44, "SCRM", 15, 0},
      {182, "Tempo", 22, 0},
  };
  Expected e;
  e.channels = channels_before;
  bool found = false;
  for (const Sig& s : sigs) {
    if (f.has(s.at, s.bytes)) {
      e.format = s.format;
      e.channels = s.channels;
      found = true;
      break;
    }
  }
  // The tag at 1080 counts only when no signature matched, since in other formats those bytes are
  // ordinary data.
  if (!found) {
    const std::map<std::string, std::pair<int, int>> tags = {
        {"M.K.", {1, 4}},  {"M!K!", {1, 4}},  {"M&K!", {1, 4}},  {"FLT4", {2, 4}},
        {"FLT8", {3, 8}},  {"2CHN", {1, 2}},  {"4CHN", {4, 4}},  {"6CHN", {5, 6}},
        {"8CHN", {6, 8}},  {"10CH", {1, 10}}, {"12CH", {1, 12}}, {"14CH", {1, 14}},
        {"16HN", {7, 16}}, {"18CH", {1, 18}}, {"20CH", {1, 20}}, {"22CH", {1, 22}},
        {"24CH", {1, 24}}, {"26CH", {1, 26}}, {"28CH", {1, 28}}, {"30CH", {1, 30}},
        {"32HN", {8, 32}},
    };
    std::string tag;
    for (int i = 0; i < 4; ++i) tag += static_cast<char>(f.head(1080 + i));
    auto it = tags.find(tag);
    if (it != tags.end()) {
      e.format = it->second.first;
      e.channels = it->second.second;
      found = true;
    }
  }
  if (!found) {
    const std::vector<Sig> later = {
        {0, "Extended Module: ", 23, 0},
        {0, "IMPM", 24, 0},
        {0, "DMDL", 25, 0},
        {0, "DBM0", 26, 0},
        {0, "MAS_UTrack_V00", 27, 0},
        {0, std::string("GDM\xFE"), 28, 0},
        {60, "IM10", 29, 0},
        {44, "PTMF", 30, 0},
        {0, "OKTASONG", 31, 0},
    };
    // Returns before the format 0 branch, which would otherwise fill in a title and counts that do
    // not belong to these formats.
    for (const Sig& s : later) {
      if (f.has(s.at, s.bytes)) {
        e.format = s.format;
        e.later = true;
        return e;
      }
    }
  }

  if (e.format == 0) {
    e.description = f.text(0, 20);
    e.patterns = f.b(470);
    int largest = 0;
    for (int i = 0; i < f.b(470); ++i) largest = std::max<int>(largest, f.b(472 + i));
    // The highest pattern number among the played orders sets the pattern count, so even a song of
    // length 0 needs 600 + 1024 = 1624 bytes before its samples.
    uint64_t expected = 600 + 1024ull * (largest + 1);
    for (int k = 0; k < 15; ++k) {
      unsigned words = f.be16(42 + 30 * k);
      if (words) {
        // Sample lengths are stored in 16-bit words, hence the doubling: 0x0008 adds 16 bytes.
        expected += 2ull * words;
        ++e.instruments;
      }
    }
    if (f.size() < expected) e.description += CorruptMarker;
  } else if (e.format <= 8) {
    e.description = f.text(0, 20);
    // Only title, patterns and instruments are read here; the channel count stays the one from the
    // tag table.
    e.patterns = f.b(950);
    for (int k = 0; k < 31; ++k)
      if (f.be16(42 + 30 * k)) ++e.instruments;
  } else if (e.format == 9) {
    e.description = f.text(2, 40);
    for (int k = 0; k < f.b(110); ++k)
      if (f.le32(497 + 25 * k + 13)) ++e.instruments;
    // Counts used order entries, not distinct patterns: a pattern listed twice counts twice.
    for (int i = 0; i < 128; ++i)
      if (f.b(113 + i) != 0xFF) ++e.patterns;
    e.channels = 8;
  } else if (e.format <= 14) {
    e.description = f.text(4, 20);
    e.channels = 0;
  } else if (e.format == 15) {
    // The limit of 1952 orders keeps the order list within the 2048-byte header.
    unsigned n = std::min(f.le16(0x20), 2048u - 96u);
    // Signed, so a stored 0xFFFF is -1 and the loop looks at no instruments.
    int m = static_cast<int16_t>(f.le16(0x22));
    e.description = f.text(0, 28);
    for (int k = 0; k < m && k < 64; ++k) {
      // The pointer counts 16-byte paragraphs: 0x0010 leads to offset 256, with the tag at 332.
      uint64_t at = 16ull * f.le16(96 + n + 2 * k);
      std::string tag;
      for (int i = 0; i < 4; ++i) tag += static_cast<char>(f.b(at + 76 + i));
      if (tag == "SCRS" || tag == "SCRI") ++e.instruments;
    }
    e.channels = 0;
    // A set top bit marks a channel as off.
    for (int i = 0; i < 32; ++i)
      if (!(f.b(0x40 + i) & 0x80)) ++e.channels;
    for (unsigned i = 0; i < n; ++i)
      if (f.b(0x60 + i) < 0xFE) ++e.patterns;
  } else if (e.format == 16) {
    e.description = f.text(0, 20);
    e.patterns = f.b(33);
    for (int k = 0; k < 31; ++k)
      if (f.le16(48 + 32 * k + 16)) ++e.instruments;
    e.channels = 4;
  } else if (e.format == 18 || e.format == 19) {
    bool iff = e.format == 18;
    e.channels = 0;
    // The fallback text is set first; a NAME chunk found below replaces it, even with an empty
    // one.
    e.description = FormatNameTable[e.format];
    if (!iff) {
      e.channels = f.b(22);
      char text[64];
      std::snprintf(text, sizeof text, "WAVE Audio - %2d-Bit %ukHz",
                    static_cast<int16_t>(f.le16(34)), f.le32(24));
      e.description = text;
    }
    // Stops when fewer than 8 bytes remain for a chunk header. Each step moves at least 8 bytes
    // and the offset is 64-bit, so a huge size ends the walk rather than wrapping.
    for (uint64_t at = 12; at < f.size() && at + 8 <= f.size();) {
      std::string id;
      // Upper-casing lets "name" or "Name" match as well.
      for (int i = 0; i < 4; ++i) id += static_cast<char>(std::toupper(f.b(at + i)));
      uint32_t size = iff ? f.be32(at + 4) : f.le32(at + 4);
      if (id == "NAME") {
        e.description = f.text(at + 8, std::min<uint32_t>(size, 40));
        break;
      }
      // The size is taken as it stands, odd or even: a 5-byte body in a chunk at 100 puts the next
      // header at 113.
      at += 8ull + size;
    }
  } else {
    e.description = FormatNameTable[e.format];
    e.channels = 0;
  }
  // Counts wrap here instead of stopping at 255 as Capped does: 300 orders give 44.
  e.instruments &= 0xFF;
  e.patterns &= 0xFF;
  e.channels &= 0xFF;
  return e;
}

}  // namespace sonapick::testing
