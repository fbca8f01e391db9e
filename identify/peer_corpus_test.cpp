// The later tracker formats against a peer: every file of the shared modern
// corpus that openmpt123 reads must give the format openmpt123 names and
// the title, instrument (else sample), pattern and channel counts that
// `openmpt123 --info` prints, each held at 255 as the record holds it.
// The damaged files that it does not read, whose fields therefore cannot
// match, are in a table with the reason and the format they are given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "identify/test_support.h"

namespace sonapick {
namespace {

using testing::Description;
using testing::Identify;

const std::string kModern = SONAPICK_SHARED_DIR "/corpus/modern";

// The peer's type names and the formats they are.
const std::map<std::string, FormatId> kPeerTypes = {
    {"xm", FormatId::FastTracker2},  {"it", FormatId::ImpulseTracker},
    {"mdl", FormatId::Digitrakker},  {"dbm", FormatId::DigiBoosterPro},
    {"ult", FormatId::UltraTracker}, {"gdm", FormatId::GeneralDigiMusic},
    {"imf", FormatId::ImagoOrpheus}, {"ptm", FormatId::PolyTracker},
    {"okt", FormatId::Oktalyzer},
};

// The files the peer does not read, and why.
struct Refused {
  const char* file;
  FormatId format;
  const char* why;
};
const Refused kRefused[] = {
    {"f_load_dbm_truncated2.dbm", FormatId::DigiBoosterPro, "the signature alone, 4 bytes"},
    {"f_load_mdl_truncated2.mdl", FormatId::Digitrakker, "the signature alone, 4 bytes"},
    {"f_load_gdm_truncated_header.gdm", FormatId::GeneralDigiMusic,
     "cut at 102 bytes, inside the 157-byte header"},
    {"f_load_gdm_truncated.gdm", FormatId::GeneralDigiMusic,
     "the order list and the patterns are placed past the file's end"},
    {"f_load_it_truncated_pattern.it", FormatId::ImpulseTracker,
     "64512 orders: the offset tables run past the file's end"},
    {"f_load_ult_v000.ult", FormatId::UltraTracker, "version digit 0, before the first version"},
    {"ice21_ambiguous.xm", FormatId::Mod15,
     "a packed module (\"Ice!\" at 0), no XM: the catch-all, as before"},
};

std::string FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::filesystem::path candidate = std::filesystem::path(dir) / program;
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error)) return candidate.string();
  }
  return "";
}

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The "Name...: value" lines of `openmpt123 --info FILE`, by name; none for
// a file it does not read.
std::map<std::string, std::string> PeerInfo(const std::string& peer, const std::string& file) {
  std::map<std::string, std::string> info;
  const std::string command =
      ShellQuoted(peer) + " --info -- " + ShellQuoted(file) + " 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return info;
  std::string out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  ::pclose(pipe);
  std::stringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const size_t colon = line.find(": ");
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    while (!name.empty() && name.back() == '.') name.pop_back();
    info[name] = line.substr(colon + 2);
  }
  return info;
}

// A title with every character outside printable ASCII as one '?': the
// peer prints titles in UTF-8 from each format's own code page, the record
// holds the bytes.
std::string Comparable(const std::string& text, bool utf8) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
      continue;
    }
    out += '?';
    if (utf8 && c >= 0xC0)
      while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) ++i;
  }
  return out;
}

int Capped(const std::string& number) {
  return std::min(std::atoi(number.c_str()), 255);
}

// SONAPICK_PEER_FOLDER=DIR runs the comparison over the later-format files
// of another folder (a collection of one's own, say) instead; the table of
// refused files belongs to the shared corpus, so there the files the peer
// does not read are only listed.
TEST(PeerCorpus, LaterFormatsGiveThePeersFields) {
  const char* other = std::getenv("SONAPICK_PEER_FOLDER");
  const std::string folder = other != nullptr ? other : kModern;
  if (!std::filesystem::is_directory(folder))
    GTEST_SKIP() << "no modern corpus at " << folder << testing::kNoSharedFolder;
  const std::string peer = FindOnPath("openmpt123");
  if (peer.empty()) GTEST_SKIP() << "openmpt123 is not installed (apt-get install openmpt123)";

  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_GT(files.size(), 0u);

  struct Tally {
    int files = 0, fields = 0, matched = 0;
  };
  std::map<std::string, Tally> tally;
  std::map<std::string, const Refused*> refused;
  if (other == nullptr)
    for (const Refused& r : kRefused) refused[r.file] = &r;

  for (const auto& path : files) {
    const std::string name = path.filename().string();
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    const FileRecord r = Identify(bytes);
    const std::map<std::string, std::string> info = PeerInfo(peer, path.string());
    const auto type = info.find("Type");
    const auto known = refused.find(name);
    if (type == info.end()) {
      if (other != nullptr) {
        std::printf("%s: not read by the peer\n", name.c_str());
      } else if (known == refused.end()) {
        ADD_FAILURE() << name << ": the peer does not read it; say why in the table";
      } else {
        EXPECT_EQ(r.Format, FormatByte(known->second->format)) << name;
        refused.erase(known);
      }
      continue;
    }
    EXPECT_EQ(known, refused.end()) << name << ": the peer reads it now; drop it from the table";
    const std::string peer_type = type->second.substr(0, type->second.find(' '));
    const auto format = kPeerTypes.find(peer_type);
    if (other != nullptr && format == kPeerTypes.end()) continue;  // one of the original formats
    ASSERT_NE(format, kPeerTypes.end()) << name << ": the peer reads it as " << type->second;
    EXPECT_EQ(r.Format, FormatByte(format->second)) << name;

    // Where the format has no instruments the peer counts 0 of them.
    const int instruments = Capped(info.at("Instruments"));
    struct Field {
      const char* name;
      std::string peer, record;
    };
    const Field fields[] = {
        {"Title", Comparable(info.at("Title"), true), Comparable(Description(r), false)},
        {"Instruments", std::to_string(instruments != 0 ? instruments : Capped(info.at("Samples"))),
         std::to_string(r.Instruments)},
        {"Patterns", std::to_string(Capped(info.at("Patterns"))), std::to_string(r.Patterns)},
        {"Channels", std::to_string(Capped(info.at("Channels"))), std::to_string(r.Channels)},
    };
    Tally& t = tally[peer_type];
    ++t.files;
    for (const Field& f : fields) {
      ++t.fields;
      if (f.peer == f.record) ++t.matched;
      EXPECT_EQ(f.record, f.peer) << name << " " << f.name;
    }
  }
  for (const auto& [name, r] : refused)
    ADD_FAILURE() << name << " is in the table but not in the corpus";
  for (const auto& [type, t] : tally)
    std::printf("%-4s %3d files, %3d of %3d fields as the peer shows them\n", type.c_str(), t.files,
                t.matched, t.fields);
}

}  // namespace
}  // namespace sonapick
