// The demo collection as the identification sees it: every file gives its
// intended format, title and counts, and every format is there.
#include "demo/demo_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "catalogue/formats.h"
#include "identify/readers.h"
#include "platform/files/memory_file_system.h"

namespace sonapick::demo {
namespace {

FileRecord IdentifyBytes(const ByteImage& bytes) {
  MemoryFileSystem fs;
  fs.add_file("F.BIN", bytes.bytes());
  auto file = fs.open_read("F.BIN");
  FileRecord record{};
  IdentifyOpenFile(record, *file, file->length());
  return record;
}

TEST(DemoCollection, EveryFileIsIdentifiedAsIntended) {
  for (const DemoFile& f : DemoCollection()) {
    if (f.support) continue;
    SCOPED_TRACE(f.name);
    const FileRecord r = IdentifyBytes(f.bytes);
    EXPECT_EQ(r.Format, f.format);
    EXPECT_EQ(std::string(r.Description, strnlen(r.Description, sizeof r.Description)), f.title);
    EXPECT_EQ(r.Instruments, f.instruments);
    EXPECT_EQ(r.Patterns, f.patterns);
    EXPECT_EQ(r.Channels, f.channels);
    // The size column shows whole KB.
    EXPECT_GE(f.bytes.size(), 1024u);
  }
}

TEST(DemoCollection, HoldsEveryFormatWithItsPlayer) {
  std::set<int> formats;
  std::set<std::string> names;
  for (const DemoFile& f : DemoCollection()) {
    EXPECT_TRUE(names.insert(std::string(f.dir) + "/" + f.name).second) << f.name;
    if (f.support) continue;
    formats.insert(f.format);
    EXPECT_EQ(f.player, PlayerOf(f.format)) << f.name;
  }
  // Of the later tracker formats the collection shows the two common ones.
  for (int format = 0; format <= FormatByte(FormatId::ImpulseTracker); ++format)
    EXPECT_TRUE(formats.count(format)) << FormatNameTable[format];
}

// The tracker formats hold a title of their own; the shown counts must not
// all be zero where the format has them.
TEST(DemoCollection, ModulesFillTheWideColumns) {
  for (const DemoFile& f : DemoCollection()) {
    if (f.support || PlayerOf(f.format) != Player::kOpenmpt) continue;
    SCOPED_TRACE(f.name);
    const bool counted =
        f.format <= FormatByte(FormatId::Composer669) || f.format == FormatByte(FormatId::S3m) ||
        f.format == FormatByte(FormatId::Stm) || f.format >= FormatByte(FormatId::FastTracker2);
    if (!counted) continue;
    EXPECT_GT(f.instruments, 0);
    EXPECT_GT(f.patterns, 0);
  }
}

TEST(DemoPlayers, EachFormatHasARealPlayer) {
  const std::pair<FormatId, const char*> cases[] = {
      {FormatId::Mod15, "openmpt123"},
      {FormatId::Mod31, "openmpt123"},
      {FormatId::TakeTracker32, "openmpt123"},
      {FormatId::Composer669, "openmpt123"},
      {FormatId::Amf, "openmpt123"},
      {FormatId::Farandole, "openmpt123"},
      {FormatId::Med, "openmpt123"},
      {FormatId::MultiTracker, "openmpt123"},
      {FormatId::Psm, "openmpt123"},
      {FormatId::S3m, "openmpt123"},
      {FormatId::Stm, "openmpt123"},
      {FormatId::CreativeVoice, "play"},
      {FormatId::Amiga8svx, "play"},
      {FormatId::Wave, "play"},
      {FormatId::CreativeMusic, "adplay"},
      {FormatId::Midi, "timidity"},
      {FormatId::AdlibRol, "adplay"},
      {FormatId::FastTracker2, "openmpt123"},
      {FormatId::ImpulseTracker, "openmpt123"},
      {FormatId::Oktalyzer, "openmpt123"},
  };
  for (const auto& [format, command] : cases)
    EXPECT_STREQ(InfoOf(PlayerOf(FormatByte(format))).command, command)
        << FormatNameTable[FormatByte(format)];
}

}  // namespace
}  // namespace sonapick::demo
