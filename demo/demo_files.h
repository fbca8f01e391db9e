// The files of the demo collection, built in memory: small but complete
// modules that play the demo tune, sound files with a tone, MIDI and FM
// files, each with the title and counts that the identification shows.
// make_demo writes them to disk; tests and benchmarks use the same images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "demo/byte_image.h"

namespace sonapick::demo {

// Tracker modules. `instruments` samples carry data (the first four play the
// tune's voices) and `song_length` orders alternate the tune's two patterns.
// Mod: a 31-instrument module with its channel tag (M.K., FLT4, FLT8, 4CHN,
// 6CHN, 8CHN, 12CH, 16HN, 32HN, ...); Mod15: the older 15-instrument form,
// cut short by `missing_bytes`. Med: 4 tracks, its title in the expansion.
ByteImage Mod(const std::string& title, const std::string& tag, int channels, int instruments,
              int song_length);
ByteImage Mod15(const std::string& title, int instruments, int song_length,
                size_t missing_bytes = 0);
ByteImage S3m(const std::string& title, int channels, int instruments, int song_length);
ByteImage Stm(const std::string& title, int instruments, int song_length);
// The first 40 bytes of the message are the title.
ByteImage Composer669(const std::string& message, int instruments, int song_length);
ByteImage MultiTracker(const std::string& title, int channels, int instruments, int song_length);
ByteImage Farandole(const std::string& title, int channels, int instruments, int song_length);
ByteImage Med(const std::string& title, int instruments, int song_length);
ByteImage ProTrackerStudio(const std::string& title, int channels, int instruments,
                           int song_length);
ByteImage Amf(const std::string& title, int channels, int instruments, int song_length);
// FastTracker 2 with an instrument per sample; Impulse Tracker with samples
// only (no instruments).
ByteImage FastTracker2(const std::string& title, int channels, int instruments, int song_length);
ByteImage ImpulseTracker(const std::string& title, int channels, int instruments, int song_length);

// Sound files with a short tone: a non-empty name becomes a chunk of its
// own ("name" in WAVE, NAME in 8SVX), the VOC text a text block.
ByteImage Wave(int channels, int rate, int bits, const std::string& name);
ByteImage Svx(const std::string& name, int rate);
ByteImage Voc(int rate, const std::string& text);
// A MIDI file (format 0) of the tune with its title as the track name.
ByteImage Midi(const std::string& title);
// The tune on the FM chip: a Creative Music File, and an AdLib ROL song with
// the instrument bank that it needs beside it (named AdlibBankName).
ByteImage Cmf(const std::string& title);
ByteImage Rol();
ByteImage AdlibBank();
inline constexpr char AdlibBankName[] = "standard.bnk";

// The programs that play the files (all from Debian).
enum class Player { kOpenmpt, kTimidity, kAdplay, kSox };

struct PlayerInfo {
  Player player;
  const char* command;  // looked up on PATH
  const char* package;  // the Debian package that has it
  const char* options;  // for playing on the terminal
};
const PlayerInfo& InfoOf(Player player);
// The player of each format number (0 to 31).
Player PlayerOf(uint8_t format);

// One file of the collection and what the identification must make of it.
struct DemoFile {
  const char* dir = "";  // "modules", a folder below it, or "samples"
  std::string name;      // the host file name
  ByteImage bytes;
  Player player = Player::kOpenmpt;
  // A file that a player needs beside another, no music of its own: the
  // catalogue lists it as a file of no known format.
  bool support = false;
  // Why its player does not take the file, for the few that it does not.
  std::string refused;
  uint8_t format = 0;
  std::string title;
  uint8_t instruments = 0;
  uint8_t patterns = 0;
  uint8_t channels = 0;
};

// Every file of the collection: at least one of each format number up to 24
// (XM and IT are the later formats it shows).
std::vector<DemoFile> DemoCollection();

}  // namespace sonapick::demo
