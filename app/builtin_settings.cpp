/*
 * Builds a whole configuration from two constant tables and a search for programs. The first pass
 * looks up every player, sorts them into found and missing, and remembers the first one found. The
 * second pass goes through the formats, collecting their masks and filling each one's player entry
 * from the results of the first, so the search has to be finished before it starts. The default
 * player and its options come last, by the same fallback.
 */
#include "app/builtin_settings.h"

#include <algorithm>
#include <array>
#include <optional>

#include "catalogue/formats.h"

namespace sonapick {

namespace {

// The players, in the order a format without its own takes the first found.
enum Player : size_t { kOpenmpt, kTimidity, kAdplay, kSox, kPlayers };

// The rows of kPlayerInfo follow the Player enum, whose values index both this table and the
// search results; a player added to one needs its place in the other.
struct PlayerInfo {
  const char* command;
  const char* options;
};
constexpr std::array<PlayerInfo, kPlayers> kPlayerInfo = {{
    {"openmpt123", "--progress"},
    {"timidity", "-id"},
    {"adplay", ""},
    {"play", "-q"},
}};

// Each format's masks and player; the options of a format that differ from
// its player's own.
struct FormatSettings {
  FormatId format;
  // The second mask is null for a format with only one, so a reader of the array has to skip
  // nulls.
  const char* masks[2];
  Player player;
  // Null means the player's own options; an empty text would count as options of the format's own
  // and replace them.
  const char* options;
};
constexpr FormatSettings kFormats[] = {
    {FormatId::Mod15, {"*.MOD"}, kOpenmpt, nullptr},
    {FormatId::Mod31, {"*.MOD"}, kOpenmpt, nullptr},
    {FormatId::StarTrekker4, {"*.MOD"}, kOpenmpt, nullptr},
    {FormatId::StarTrekker8, {"*.MOD"}, kOpenmpt, nullptr},
    {FormatId::FastTracker4, {"*.MOD"}, kOpenmpt, nullptr},
    {FormatId::FastTracker6, {"*.MOD"}, kOpenmpt, nullptr},
    {FormatId::FastTracker8, {"*.MOD"}, kOpenmpt, nullptr},
    {FormatId::TakeTracker16, {"*.MOD"}, kOpenmpt, nullptr},
    {FormatId::TakeTracker32, {"*.MOD"}, kOpenmpt, nullptr},
    {FormatId::Composer669, {"*.669"}, kOpenmpt, nullptr},
    {FormatId::Amf, {"*.AMF"}, kOpenmpt, nullptr},
    {FormatId::Farandole, {"*.FAR"}, kOpenmpt, nullptr},
    {FormatId::Med, {"*.MED"}, kOpenmpt, nullptr},
    {FormatId::MultiTracker, {"*.MTM"}, kOpenmpt, nullptr},
    {FormatId::Psm, {"*.PSM"}, kOpenmpt, nullptr},
    {FormatId::S3m, {"*.S3M"}, kOpenmpt, nullptr},
    {FormatId::Stm, {"*.STM"}, kOpenmpt, nullptr},
    {FormatId::CreativeVoice, {"*.VOC"}, kSox, nullptr},
    {FormatId::Amiga8svx, {"*.8SV", "*.IFF"}, kSox, "-q -t 8svx"},
    {FormatId::Wave, {"*.WAV"}, kSox, nullptr},
    {FormatId::CreativeMusic, {"*.CMF"}, kAdplay, nullptr},
    {FormatId::Midi, {"*.MID"}, kTimidity, nullptr},
    {FormatId::AdlibRol, {"*.ROL"}, kAdplay, nullptr},
    {FormatId::FastTracker2, {"*.XM"}, kOpenmpt, nullptr},
    {FormatId::ImpulseTracker, {"*.IT"}, kOpenmpt, nullptr},
    {FormatId::Digitrakker, {"*.MDL"}, kOpenmpt, nullptr},
    {FormatId::DigiBoosterPro, {"*.DBM"}, kOpenmpt, nullptr},
    {FormatId::UltraTracker, {"*.ULT"}, kOpenmpt, nullptr},
    {FormatId::GeneralDigiMusic, {"*.GDM"}, kOpenmpt, nullptr},
    {FormatId::ImagoOrpheus, {"*.IMF"}, kOpenmpt, nullptr},
    {FormatId::PolyTracker, {"*.PTM"}, kOpenmpt, nullptr},
    {FormatId::Oktalyzer, {"*.OKT"}, kOpenmpt, nullptr},
};
// A format added to the program needs its masks and player here.
static_assert(std::size(kFormats) == FormatCount);

// Row i must hold the format whose byte is i. Together with the count check above, this makes the
// rows cover the bytes from 0 to FormatCount - 1 once each, so no format is listed twice or left
// without a player entry.
constexpr bool InFormatOrder() {
  for (size_t i = 0; i < std::size(kFormats); ++i)
    if (FormatByte(kFormats[i].format) != i) return false;
  return true;
}
static_assert(InFormatOrder());

}  // namespace

BuiltinSettings builtin_settings(Environment& env) {
  BuiltinSettings settings;
  std::array<std::optional<std::string>, kPlayers> found;
  std::optional<Player> first;
  // Going through the enum in order is what makes the first hit the preferred fallback.
  for (size_t p = 0; p < kPlayers; ++p) {
    found[p] = env.find_program(kPlayerInfo[p].command);
    if (found[p]) {
      settings.found.push_back(*found[p]);
      if (!first) first = static_cast<Player>(p);
    } else {
      settings.missing.emplace_back(kPlayerInfo[p].command);
    }
  }
  Configuration& config = settings.config;
  for (const FormatSettings& format : kFormats) {
    // The nine module formats at the head of the table share "*.MOD"; the search lets it in once.
    for (const char* mask : format.masks) {
      if (mask != nullptr &&
          std::find(config.Masks.begin(), config.Masks.end(), mask) == config.Masks.end())
        config.Masks.emplace_back(mask);
    }
    // The format's own player stays if it was found, or if nothing was. With only play found, Midi
    // changes from timidity to play.
    const Player player = found[format.player] || !first ? format.player : *first;
    PlayerEntry& entry = config.PlayerTable[FormatByte(format.format)];
    entry.player = found[player].value_or(kPlayerInfo[player].command);
    // A format's special options suit its own player only. With adplay alone found, Amiga8svx
    // plays through adplay and takes its empty options, not "-q -t 8svx".
    entry.options =
        player == format.player && format.options ? format.options : kPlayerInfo[player].options;
  }
  const Player fallback = first.value_or(kOpenmpt);
  // With no player found, this is the bare name "openmpt123" instead of a path.
  config.Player = found[fallback].value_or(kPlayerInfo[fallback].command);
  config.Opts = kPlayerInfo[fallback].options;
  return settings;
}

}  // namespace sonapick
