// The demo collection's table: every file, its player and what the
// identification must show for it.
#include "demo/demo_files.h"
#include "identify/readers.h"

namespace sonapick::demo {

namespace {

// InfoOf indexes this table with the enum value and does not compare the player field, so the rows
// must stay in the order of enum Player. A row moved or inserted on one side alone would give a
// file another player's command.
constexpr PlayerInfo kPlayers[] = {
    {Player::kOpenmpt, "openmpt123", "openmpt123", "--progress"},
    {Player::kTimidity, "timidity", "timidity", "-c /etc/timidity/freepats.cfg -id"},
    {Player::kAdplay, "adplay", "adplay", "-o"},
    {Player::kSox, "play", "sox", "-q"},
};

// The expected title where the identification shows the format's name and not a text from the
// file. Midi, for one, is built with "piano demo", yet its entry expects the name from this table.
std::string Name(FormatId format) {
  return FormatNameTable[FormatByte(format)];
}

}  // namespace

const PlayerInfo& InfoOf(Player player) {
  return kPlayers[static_cast<int>(player)];
}

// Takes any byte: a number without a case of its own goes to openmpt123, which covers the tracker
// formats, Oktalyzer among them. A new sound, MIDI or FM format therefore needs a case here, or it
// is treated as a module.
Player PlayerOf(uint8_t format) {
  switch (static_cast<FormatId>(format)) {
    case FormatId::CreativeVoice:
    case FormatId::Amiga8svx:
    case FormatId::Wave:
      return Player::kSox;
    case FormatId::Midi:
      return Player::kTimidity;
    case FormatId::CreativeMusic:
    case FormatId::AdlibRol:
      return Player::kAdplay;
    default:
      return Player::kOpenmpt;
  }
}

// The expected title and counts are mostly written out beside each builder call and not read back
// from the image, so the test has independent values to compare with. Change a builder's arguments
// and the expected values together. Every call builds all images anew, and a pair of dir and name
// may occur only once.
std::vector<DemoFile> DemoCollection() {
  // The player follows from the format, so the two cannot disagree. dir is kept as a bare pointer,
  // which holds because the calls pass string literals. The counts come as instruments, patterns,
  // channels, whereas a builder that takes channels has them first: 4, 15, 6 for Mod becomes 15,
  // 6, 4 here. Each count must fit a byte.
  auto file = [](const char* dir, const char* name, ByteImage bytes, FormatId format,
                 std::string title, int instruments, int patterns, int channels) {
    DemoFile f;
    f.dir = dir;
    f.name = name;
    f.bytes = std::move(bytes);
    f.player = PlayerOf(FormatByte(format));
    f.format = FormatByte(format);
    f.title = std::move(title);
    f.instruments = static_cast<uint8_t>(instruments);
    f.patterns = static_cast<uint8_t>(patterns);
    f.channels = static_cast<uint8_t>(channels);
    return f;
  };
  const char* m = "modules";
  // A folder of an artist, with one of their early work below it: the
  // configuration's Tree line takes both.
  const char* crew = "modules/Nebula Crew";
  const char* early = "modules/Nebula Crew/Early Days";
  const char* s = "samples";
  // The 669 entry cuts its expected title from this text; the first 40 characters end in "with a
  // so".
  const std::string message = "A composition in six six nine, with a song message of three lines.";
  std::vector<DemoFile> files;
  // For a MOD the expected pattern count equals the song length, 6 here, although the orders only
  // alternate the tune's two patterns.
  files.push_back(file(m, "Space Voyage.mod", Mod("space voyage", "M.K.", 4, 15, 6),
                       FormatId::Mod31, "space voyage", 15, 6, 4));
  files.push_back(file(m, "starfall.mod", Mod("starfall", "FLT4", 4, 12, 8), FormatId::StarTrekker4,
                       "starfall", 12, 8, 4));
  files.push_back(file(m, "STARFLT8.MOD", Mod("starfall in eight", "FLT8", 8, 10, 4),
                       FormatId::StarTrekker8, "starfall in eight", 10, 4, 8));
  files.push_back(file(m, "ELEKTRIC.MOD", Mod("elektric funk", "4CHN", 4, 9, 4),
                       FormatId::FastTracker4, "elektric funk", 9, 4, 4));
  files.push_back(file(m, "sixchan.mod", Mod("six of one", "6CHN", 6, 8, 4), FormatId::FastTracker6,
                       "six of one", 8, 4, 6));
  files.push_back(file(m, "OCTOPUS.MOD", Mod("octopus dance", "8CHN", 8, 20, 6),
                       FormatId::FastTracker8, "octopus dance", 20, 6, 8));
  // The identification takes the tags 16HN and 32HN for 16 and 32
  // channels, which openmpt123 does not know (it knows 16CH and 32CH, which
  // the identification does not): those two files it refuses. Modules of
  // more channels that both know carry other xxCH tags.
  files.push_back(file(m, "TWELVE.MOD", Mod("twelve voices", "12CH", 12, 16, 4), FormatId::Mod31,
                       "twelve voices", 16, 4, 12));
  files.push_back(file(m, "LANES24.MOD", Mod("twenty-four lanes", "24CH", 24, 31, 2),
                       FormatId::Mod31, "twenty-four lanes", 31, 2, 24));
  const char* unknown_tag = "openmpt123 does not know the channel tag";
  files.push_back(file(m, "TAKE16.MOD", Mod("take sixteen", "16HN", 16, 14, 4),
                       FormatId::TakeTracker16, "take sixteen", 14, 4, 16));
  // Must come right after the push_back of its own file, since back() is the entry added last. The
  // test still checks the format, title and counts of a refused file.
  files.back().refused = unknown_tag;
  files.push_back(file(m, "TAKE32.MOD", Mod("take thirty-two", "32HN", 32, 24, 2),
                       FormatId::TakeTracker32, "take thirty-two", 24, 2, 32));
  files.back().refused = unknown_tag;
  files.push_back(file(m, "OLDIE.MOD", Mod15("an old fifteen", 10, 4), FormatId::Mod15,
                       "an old fifteen", 10, 4, 0));
  // With 300 bytes cut off, the expected title gains CorruptMarker, while the counts stay as
  // built: 5 instruments and 2 patterns.
  files.push_back(file(m, "broken.mod", Mod15("cut short", 5, 2, 300), FormatId::Mod15,
                       std::string("cut short") + CorruptMarker, 5, 2, 0));
  files.push_back(file(m, "COMPOSE.669", Composer669(message, 6, 4), FormatId::Composer669,
                       message.substr(0, 40), 6, 4, 8));
  // The zeros are what the record must hold, not what the image contains: it is built with 8
  // channels, 6 instruments and 4 orders. The MED, PSM, AMF and MTM entries expect zeros in the
  // same way.
  files.push_back(file(m, "FARAWAY.FAR", Farandole("far away", 8, 6, 4), FormatId::Farandole,
                       "far away", 0, 0, 0));
  files.push_back(file(m, "MEDLEY.MED", Med("medley", 6, 4), FormatId::Med, "", 0, 0, 0));
  files.push_back(file(m, "STUDIO.PSM", ProTrackerStudio("studio session", 8, 7, 4), FormatId::Psm,
                       "studio session", 0, 0, 0));
  files.push_back(
      file(m, "KALVIN.AMF", Amf("amf tune", 6, 6, 4), FormatId::Amf, "amf tune", 0, 0, 0));
  files.push_back(file(m, "Multi Track Demo.mtm", MultiTracker("multitrack demo", 6, 8, 4),
                       FormatId::MultiTracker, "multitrack demo", 0, 0, 0));
  files.push_back(file(crew, "NEBULA.S3M", S3m("Nebula Drift", 8, 5, 6), FormatId::S3m,
                       "Nebula Drift", 5, 6, 8));
  files.push_back(file(crew, "Lunar Base.s3m", S3m("lunar base alpha", 16, 12, 4), FormatId::S3m,
                       "lunar base alpha", 12, 4, 16));
  // Unlike the MOD and S3M entries, this one expects the number of distinct patterns: 4 orders
  // over two patterns give 2. The XM and IT entries do the same.
  files.push_back(file(early, "Chorus Line (early mix).stm", Stm("chorus line", 7, 4),
                       FormatId::Stm, "chorus line", 7, 2, 4));
  files.push_back(file(m, "CURRENT.XM", FastTracker2("deep current", 6, 9, 6),
                       FormatId::FastTracker2, "deep current", 9, 2, 6));
  files.push_back(file(m, "IMPULSE.IT", ImpulseTracker("impulse drive", 8, 7, 4),
                       FormatId::ImpulseTracker, "impulse drive", 7, 2, 8));
  files.push_back(file(s, "HELLO.VOC", Voc(11025, "Hello from the demo"), FormatId::CreativeVoice,
                       Name(FormatId::CreativeVoice), 0, 0, 0));
  files.push_back(file(s, "Rising chime.8svx", Svx("Rising Chime", 11025), FormatId::Amiga8svx,
                       "Rising Chime", 0, 0, 0));
  files.push_back(
      file(s, "GLASS.IFF", Svx("Glass Harp", 8000), FormatId::Amiga8svx, "Glass Harp", 0, 0, 0));
  files.push_back(file(s, "STEREO.WAV", Wave(2, 44100, 16, ""), FormatId::Wave,
                       "WAVE Audio - 16-Bit 44100kHz", 0, 0, 2));
  files.push_back(file(s, "arpeggio.wav", Wave(1, 11025, 8, "rising arpeggio"), FormatId::Wave,
                       "rising arpeggio", 0, 0, 1));
  files.push_back(file(s, "ORGAN.CMF", Cmf("FM organ tune"), FormatId::CreativeMusic,
                       Name(FormatId::CreativeMusic), 0, 0, 0));
  files.push_back(
      file(s, "PIANO.MID", Midi("piano demo"), FormatId::Midi, Name(FormatId::Midi), 0, 0, 0));
  files.push_back(
      file(s, "ADLIB.ROL", Rol(), FormatId::AdlibRol, Name(FormatId::AdlibRol), 0, 0, 0));
  // Filled by hand because the bank has no format from which file() could derive a player. Its
  // format stays 0, which is also a real format number, so code that walks the collection must
  // test support before it uses format. The bank shares the folder of ADLIB.ROL, where the player
  // looks for it.
  DemoFile bank;
  bank.dir = s;
  bank.name = AdlibBankName;
  bank.bytes = AdlibBank();
  bank.player = Player::kAdplay;
  bank.support = true;
  files.push_back(std::move(bank));
  return files;
}

}  // namespace sonapick::demo
