// Writes a small demo collection: one or more files of every format the
// program identifies (module headers with titles, sound files with their
// chunks), a stand-in player that only says what it would play, and a
// configuration file naming them. Usage: make_demo DIR
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "identify/byte_image.h"

namespace {

using Bytes = sonapick::ByteImage;

// A 31-instrument module with a channel tag, `samples` samples and `songlen` orders.
Bytes Mod31(const std::string& title, const std::string& tag, int samples, int songlen) {
  // The header adds up to 1084 bytes: 20 for the title, 31 sample headers of 30, two bytes from
  // 950, 128 orders from 952 and the tag at 1080. songlen may therefore be 128 at most, or the
  // orders would run into the tag.
  Bytes b(1084, 0);
  b.text(0, title.substr(0, 20));
  // Sample lengths are counted in 16-bit words, so 64 stands for the 128 bytes per sample added to
  // the file size below.
  for (int k = 0; k < samples; ++k) b.u16be(42 + 30 * k, 64);
  b.u8(950, static_cast<uint8_t>(songlen));
  // The orders repeat 0 to 3, so the highest pattern is 3 and the file needs four patterns of 1024
  // bytes. With 15 samples it is 1084 + 4096 + 1920 = 7100 bytes long.
  for (int i = 0; i < songlen; ++i) b.u8(952 + i, static_cast<uint8_t>(i % 4));
  b.text(1080, tag);
  b.resize(1084 + 4 * 1024 + samples * 128, 0);
  return b;
}

// An old 15-instrument module; `complete` false cuts it short.
Bytes Mod15(const std::string& title, bool complete) {
  Bytes b(600, 0);
  b.text(0, title);
  for (int k = 0; k < 5; ++k) b.u16be(42 + 30 * k, 100);
  b.u8(470, 2);
  b.u8(472, 0);
  b.u8(473, 1);
  // Orders 0 and 1 need two patterns, and five samples of 100 words need 200 bytes each: 600 +
  // 2048 + 1000 = 3648. The incomplete variant ends at 3348, inside the sample data.
  size_t expected = 600 + 1024 * 2 + 5 * 200;
  b.resize(complete ? expected : expected - 300, 0);
  return b;
}

// Builds the header, the order list, a table of instrument pointers and the instrument headers
// they point to, without any sample data.
Bytes S3m(const std::string& title, int channels, int instruments) {
  const uint16_t orders = 6;
  Bytes b(0x60 + orders + 2 * instruments, 0);
  b.text(0, title.substr(0, 28));
  b.u8(0x1C, 0x1A);
  b.u8(0x1D, 16);
  b.u16le(0x20, orders);
  b.u16le(0x22, static_cast<uint16_t>(instruments));
  b.u16le(0x24, 4);
  b.text(44, "SCRM");
  // The first channels get their own number, and FFh marks the rest of the 32 as unused.
  for (int c = 0; c < 32; ++c) b.u8(0x40 + c, c < channels ? static_cast<uint8_t>(c) : 0xFF);
  const uint8_t order_list[orders] = {0, 1, 0xFE, 2, 3, 0xFF};
  for (int i = 0; i < orders; ++i) b.u8(0x60 + i, order_list[i]);
  // Pointers are stored divided by 16, so the headers must start at a multiple of 16. With 12
  // instruments the tables end at 126, the first header goes to 128 and its pointer is 8. The step
  // of 80 keeps the later ones aligned.
  size_t header_at = (b.size() + 15) / 16 * 16;
  for (int k = 0; k < instruments; ++k) {
    size_t at = header_at + 80 * k;
    b.u16le(0x60 + orders + 2 * k, static_cast<uint16_t>(at / 16));
    // The buffer grows by one header at a time, before anything is written into it. The first time
    // this also fills the gap left by the rounding.
    b.resize(at + 80, 0);
    b.u8(at, 1);
    b.text(at + 48, "instrument " + std::to_string(k + 1));
    b.text(at + 76, "SCRS");
  }
  return b;
}

Bytes Stm(const std::string& title) {
  Bytes b(48 + 31 * 32, 0);
  b.text(0, title.substr(0, 20));
  b.text(20, "!Scream!");
  b.u8(28, 0x1A);
  b.u8(29, 2);
  b.u8(33, 5);
  // Seven of the 31 instrument slots get a length, and the others stay empty.
  for (int k = 0; k < 7; ++k) b.u16le(48 + 32 * k + 16, 2000);
  return b;
}

Bytes Six69(const std::string& message) {
  Bytes b(497, 0);
  b.text(0, "if");
  // The cut at 108 characters keeps the message clear of the sample count at offset 110.
  b.text(2, message.substr(0, 108));
  b.u8(110, 4);
  for (int i = 0; i < 128; ++i) b.u8(113 + i, i < 9 ? static_cast<uint8_t>(i) : 0xFF);
  // Appends as many 25-byte sample headers as offset 110 announces. The third has length 0, so one
  // counted sample is empty.
  for (int k = 0; k < 4; ++k) {
    Bytes sample(25, 0);
    sample.text(0, "sample" + std::to_string(k));
    sample.u32le(13, k == 2 ? 0 : 5000);
    b.append(sample);
  }
  return b;
}

// The formats whose title stands at offset 4 after a four-byte signature.
Bytes TitleAt4(const std::string& signature, const std::string& title) {
  Bytes b(512, 0);
  b.text(0, signature);
  b.text(4, title.substr(0, 20));
  return b;
}

Bytes Svx(const std::string& name) {
  Bytes b(12, 0);
  b.text(0, "FORM");
  b.text(8, "8SVX");
  Bytes vhdr(8 + 20, 0);
  vhdr.text(0, "VHDR");
  vhdr.u32be(4, 20);
  Bytes named(8, 0);
  named.text(0, "NAME");
  named.u32be(4, static_cast<uint32_t>(name.size()));
  named.text(8, name);
  Bytes body(8 + 4000, 0x40);
  body.text(0, "BODY");
  body.u32be(4, 4000);
  b.append(vhdr).append(named).append(body);
  // Written last, because the size covers every chunk appended above. It leaves out the first 8
  // bytes, the signature and the size field itself.
  b.u32be(4, static_cast<uint32_t>(b.size() - 8));
  return b;
}

Bytes Wave(int channels, int rate, int bits, const std::string& name) {
  Bytes b(44, 0);
  b.text(0, "RIFF");
  b.text(8, "WAVEfmt ");
  b.u32le(16, 16);
  b.u16le(20, 1);
  b.u16le(22, static_cast<uint16_t>(channels));
  b.u32le(24, static_cast<uint32_t>(rate));
  // Bytes per second: 44100 * 2 * 16 / 8 = 176400 for the stereo file. The field after it is the
  // size of one frame, there 4 bytes.
  b.u32le(28, static_cast<uint32_t>(rate * channels * bits / 8));
  b.u16le(32, static_cast<uint16_t>(channels * bits / 8));
  b.u16le(34, static_cast<uint16_t>(bits));
  b.text(36, "data");
  const uint32_t data = 6000;
  b.u32le(40, data);
  b.resize(44 + data, 0x80);
  // The name chunk goes behind the sample data, so a reader finds it only by stepping over the
  // 6000 data bytes.
  if (!name.empty()) {
    size_t at = b.size();
    b.resize(at + 8, 0);
    b.text(at, "name");
    b.u32le(at + 4, static_cast<uint32_t>(name.size()));
    b.text(at + 8, name);
  }
  // Must follow the name chunk, which counts too. Without a name the value is 6044 - 8 = 6036.
  b.u32le(4, static_cast<uint32_t>(b.size() - 8));
  return b;
}

// A zero-filled file with nothing but a signature at the given offset, which must fit into size.
Bytes Simple(const std::string& signature, size_t at, size_t size) {
  Bytes b(size, 0);
  b.text(at, signature);
  return b;
}

bool Write(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.bytes().data()),
            static_cast<std::streamsize>(bytes.size()));
  // A stream that could not be opened stays failed through the write, so this one test covers both
  // steps.
  return static_cast<bool>(out);
}

bool WriteText(const std::filesystem::path& path, const std::string& text) {
  return Write(path, Bytes().append(text));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo DIR\n");
    return 2;
  }
  namespace fs = std::filesystem;
  // The paths go into the configuration file, so they are made absolute to hold from any working
  // directory.
  fs::path root = fs::absolute(argv[1]);
  fs::path modules = root / "modules";
  fs::path samples = root / "samples";
  // With an error code the calls do not throw. A folder that could not be made shows up as a
  // failed Write below.
  std::error_code error;
  fs::create_directories(modules, error);
  fs::create_directories(samples, error);

  struct Entry {
    fs::path dir;
    const char* name;
    Bytes bytes;
  };
  const Entry entries[] = {
      {modules, "Space Voyage.mod", Mod31("space voyage", "M.K.", 15, 24)},
      {modules, "ELEKTRIC.MOD", Mod31("elektric funk", "M.K.", 9, 12)},
      {modules, "starfall.mod", Mod31("starfall", "FLT4", 12, 30)},
      {modules, "OCTOPUS.MOD", Mod31("octopus dance", "8CHN", 20, 40)},
      {modules, "sixchan.mod", Mod31("six of one", "6CHN", 8, 16)},
      {modules, "OLDIE.MOD", Mod15("an old fifteen", true)},
      {modules, "broken.mod", Mod15("cut short", false)},
      {modules, "NEBULA.S3M", S3m("Nebula Drift", 8, 5)},
      {modules, "Lunar Base.s3m", S3m("lunar base alpha", 16, 12)},
      {modules, "CHORUS.STM", Stm("chorus line")},
      {modules, "COMPOSE.669", Six69("A composition in six six nine, with a long song message")},
      {modules, "MULTI.MTM", TitleAt4(std::string("MTM\x10", 4), "multitrack demo")},
      {modules, "FARAWAY.FAR", TitleAt4(std::string("FAR\xFE", 4), "far away")},
      {modules, "MEDLEY.MED", TitleAt4("MMD0", "medley")},
      {modules, "STUDIO.PSM", TitleAt4(std::string("PSM\xFE", 4), "studio session")},
      {modules, "KALVIN.AMF", TitleAt4(std::string("AMF\x0E", 4), "amf tune")},
      {samples, "HELLO.VOC", Simple("Creative Voice File\x1A", 0, 3000)},
      {samples, "Snare hit.8svx", Svx("Snare Hit")},
      {samples, "KICK.IFF", Svx("Kick Drum")},
      {samples, "STEREO.WAV", Wave(2, 44100, 16, "")},
      {samples, "voice.wav", Wave(1, 11025, 8, "spoken intro")},
      {samples, "ORGAN.CMF", Simple("CTMF", 0, 1500)},
      {samples, "PIANO.MID", Simple("MThd", 0, 800)},
      {samples, "ADLIB.ROL", Simple("Tempo", 182, 2000)},
  };
  bool ok = true;
  // Write stands before "&& ok" so that it runs for every entry. The other way round, the first
  // failure would skip the remaining files.
  for (const Entry& e : entries) ok = Write(e.dir / e.name, e.bytes) && ok;

  fs::path player = root / "demo-player";
  ok = WriteText(player,
                 "#!/bin/sh\n"
                 "# Stands in for a real player: says what it would play.\n"
                 "for f in \"$@\"; do case \"$f\" in -*) ;; *) echo \"Playing: $f\";; esac; done\n"
                 "sleep 1\n") &&
       ok;
  // A newly written file is not executable, and the script could not be started without this.
  fs::permissions(player, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read,
                  error);

  // The first Dir line ends in "/" and the second does not; the reader stores both without it. The
  // "-q" given in Opts is skipped by the script, which ignores arguments that start with "-".
  std::string config =
      "; Demo configuration, written by make_demo.\n"
      "Player " +
      player.string() +
      "\n"
      "Opts -q\n"
      "; Every file: the format is told by the bytes, not by the name.\n"
      "Mask *.*\n"
      "Dir " +
      modules.string() +
      "/\n"
      "Dir " +
      samples.string() + "\n";
  ok = WriteText(root / "demo.cfg", config) && ok;
  if (!ok) {
    std::fprintf(stderr, "make_demo: cannot write the demo collection under %s\n", root.c_str());
    return 1;
  }
  return 0;
}
