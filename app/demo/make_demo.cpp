// Writes a small demo collection: one or more files of every format the
// program identifies (module headers with titles, sound files with their
// chunks), a stand-in player that only says what it would play, and a
// configuration file naming them. Usage: make_demo DIR
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void put(Bytes& b, size_t at, const std::string& text) {
  if (b.size() < at + text.size()) b.resize(at + text.size());
  std::memcpy(b.data() + at, text.data(), text.size());
}
void put16le(Bytes& b, size_t at, uint16_t v) {
  b[at] = v & 0xFF;
  b[at + 1] = v >> 8;
}
void put16be(Bytes& b, size_t at, uint16_t v) {
  b[at] = v >> 8;
  b[at + 1] = v & 0xFF;
}
void put32le(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}
void put32be(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * (3 - i))) & 0xFF;
}

// A 31-instrument module with a channel tag, `samples` samples and `songlen` orders.
Bytes Mod31(const std::string& title, const std::string& tag, int samples, int songlen) {
  Bytes b(1084, 0);
  put(b, 0, title.substr(0, 20));
  for (int k = 0; k < samples; ++k) put16be(b, 42 + 30 * k, 64);
  b[950] = static_cast<uint8_t>(songlen);
  for (int i = 0; i < songlen; ++i) b[952 + i] = static_cast<uint8_t>(i % 4);
  put(b, 1080, tag);
  b.resize(1084 + 4 * 1024 + samples * 128, 0);
  return b;
}

// An old 15-instrument module; `complete` false cuts it short.
Bytes Mod15(const std::string& title, bool complete) {
  Bytes b(600, 0);
  put(b, 0, title);
  for (int k = 0; k < 5; ++k) put16be(b, 42 + 30 * k, 100);
  b[470] = 2;
  b[472] = 0;
  b[473] = 1;
  size_t expected = 600 + 1024 * 2 + 5 * 200;
  b.resize(complete ? expected : expected - 300, 0);
  return b;
}

Bytes S3m(const std::string& title, int channels, int instruments) {
  const uint16_t orders = 6;
  Bytes b(0x60 + orders + 2 * instruments, 0);
  put(b, 0, title.substr(0, 28));
  b[0x1C] = 0x1A;
  b[0x1D] = 16;
  put16le(b, 0x20, orders);
  put16le(b, 0x22, static_cast<uint16_t>(instruments));
  put16le(b, 0x24, 4);
  put(b, 44, "SCRM");
  for (int c = 0; c < 32; ++c) b[0x40 + c] = c < channels ? static_cast<uint8_t>(c) : 0xFF;
  const uint8_t order_list[orders] = {0, 1, 0xFE, 2, 3, 0xFF};
  std::memcpy(b.data() + 0x60, order_list, orders);
  size_t header_at = (b.size() + 15) / 16 * 16;
  for (int k = 0; k < instruments; ++k) {
    size_t at = header_at + 80 * k;
    put16le(b, 0x60 + orders + 2 * k, static_cast<uint16_t>(at / 16));
    b.resize(at + 80, 0);
    b[at] = 1;
    put(b, at + 48, "instrument " + std::to_string(k + 1));
    put(b, at + 76, "SCRS");
  }
  return b;
}

Bytes Stm(const std::string& title) {
  Bytes b(48 + 31 * 32, 0);
  put(b, 0, title.substr(0, 20));
  put(b, 20, "!Scream!");
  b[28] = 0x1A;
  b[29] = 2;
  b[33] = 5;
  for (int k = 0; k < 7; ++k) put16le(b, 48 + 32 * k + 16, 2000);
  return b;
}

Bytes Six69(const std::string& message) {
  Bytes b(497, 0);
  put(b, 0, "if");
  put(b, 2, message.substr(0, 108));
  b[110] = 4;
  for (int i = 0; i < 128; ++i) b[113 + i] = i < 9 ? static_cast<uint8_t>(i) : 0xFF;
  for (int k = 0; k < 4; ++k) {
    Bytes sample(25, 0);
    put(sample, 0, "sample" + std::to_string(k));
    put32le(sample, 13, k == 2 ? 0 : 5000);
    b.insert(b.end(), sample.begin(), sample.end());
  }
  return b;
}

// The formats whose title stands at offset 4 after a four-byte signature.
Bytes TitleAt4(const std::string& signature, const std::string& title) {
  Bytes b(512, 0);
  put(b, 0, signature);
  put(b, 4, title.substr(0, 20));
  return b;
}

Bytes Svx(const std::string& name) {
  Bytes b(12, 0);
  put(b, 0, "FORM");
  put(b, 8, "8SVX");
  Bytes vhdr(8 + 20, 0);
  put(vhdr, 0, "VHDR");
  put32be(vhdr, 4, 20);
  Bytes named(8, 0);
  put(named, 0, "NAME");
  put32be(named, 4, static_cast<uint32_t>(name.size()));
  put(named, 8, name);
  Bytes body(8 + 4000, 0x40);
  put(body, 0, "BODY");
  put32be(body, 4, 4000);
  for (const Bytes* chunk : {&vhdr, &named, &body}) b.insert(b.end(), chunk->begin(), chunk->end());
  put32be(b, 4, static_cast<uint32_t>(b.size() - 8));
  return b;
}

Bytes Wave(int channels, int rate, int bits, const std::string& name) {
  Bytes b(44, 0);
  put(b, 0, "RIFF");
  put(b, 8, "WAVEfmt ");
  put32le(b, 16, 16);
  put16le(b, 20, 1);
  put16le(b, 22, static_cast<uint16_t>(channels));
  put32le(b, 24, static_cast<uint32_t>(rate));
  put32le(b, 28, static_cast<uint32_t>(rate * channels * bits / 8));
  put16le(b, 32, static_cast<uint16_t>(channels * bits / 8));
  put16le(b, 34, static_cast<uint16_t>(bits));
  put(b, 36, "data");
  const uint32_t data = 6000;
  put32le(b, 40, data);
  b.resize(44 + data, 0x80);
  if (!name.empty()) {
    size_t at = b.size();
    b.resize(at + 8, 0);
    put(b, at, "name");
    put32le(b, at + 4, static_cast<uint32_t>(name.size()));
    put(b, at + 8, name);
  }
  put32le(b, 4, static_cast<uint32_t>(b.size() - 8));
  return b;
}

Bytes Simple(const std::string& signature, size_t at, size_t size) {
  Bytes b(size, 0);
  put(b, at, signature);
  return b;
}

bool Write(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool WriteText(const std::filesystem::path& path, const std::string& text) {
  return Write(path, Bytes(text.begin(), text.end()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo DIR\n");
    return 2;
  }
  namespace fs = std::filesystem;
  fs::path root = fs::absolute(argv[1]);
  fs::path modules = root / "modules";
  fs::path samples = root / "samples";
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
  for (const Entry& e : entries) ok = Write(e.dir / e.name, e.bytes) && ok;

  fs::path player = root / "demo-player";
  ok = WriteText(player,
                 "#!/bin/sh\n"
                 "# Stands in for a real player: says what it would play.\n"
                 "for f in \"$@\"; do case \"$f\" in -*) ;; *) echo \"Playing: $f\";; esac; done\n"
                 "sleep 1\n") &&
       ok;
  fs::permissions(player, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read,
                  error);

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
