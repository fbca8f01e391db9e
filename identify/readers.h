// The format readers and how the identification pass reaches them.
//
// Reader contract: the record's Format and SizeKB are set, and Channels holds
// the matched signature row's count (or its earlier value when nothing
// matched). The reader gets the HeaderBuffer (the file's first 2048 bytes,
// zero past the end of a short file) and a ByteReader over the open file at
// offset 0. It sets Description and whichever counts its format defines,
// leaves every other field alone, reports nothing and cannot fail: whatever
// cannot be read is taken as zero bytes.
#pragma once

#include <cstdint>
#include <iterator>

#include "catalogue/file_record.h"
#include "identify/byte_reader.h"
#include "identify/signatures.h"

namespace sonapick {

// Appended to a 15-instrument module's title when the file is shorter than
// its header implies; 0xAE and 0xAF are guillemets in code page 437.
inline constexpr char CorruptMarker[] =
    " - \xAE"
    "Corrupt?\xAF";
static_assert(sizeof(CorruptMarker) == 14);

struct ReaderInput {
  FileRecord& record;
  const HeaderBuffer& header;
  ByteReader& file;
};

using FormatReader = void (*)(ReaderInput&);

// Tracker modules.
void ReadMod15(ReaderInput& in);     // 0: 15 instruments, and every unmatched file
void ReadMod31(ReaderInput& in);     // 1 to 8: 31 instruments with a tag at 1080
void Read669(ReaderInput& in);       // 9
void ReadTitleAt4(ReaderInput& in);  // 10 to 14
void ReadS3m(ReaderInput& in);       // 15
void ReadStm(ReaderInput& in);       // 16
// Sample, MIDI and FM files.
void ReadFormatNameOnly(ReaderInput& in);  // 17, 20, 21, 22
void Read8svx(ReaderInput& in);            // 18
void ReadWave(ReaderInput& in);            // 19
// Later tracker modules. Each sets Description, Instruments (the instrument
// count where the module has instruments, else its sample count), Patterns
// and Channels, every count held at 255 at most.
void ReadXm(ReaderInput& in);   // 23
void ReadIt(ReaderInput& in);   // 24
void ReadMdl(ReaderInput& in);  // 25
void ReadDbm(ReaderInput& in);  // 26
void ReadUlt(ReaderInput& in);  // 27
void ReadGdm(ReaderInput& in);  // 28
void ReadImf(ReaderInput& in);  // 29
void ReadPtm(ReaderInput& in);  // 30
void ReadOkt(ReaderInput& in);  // 31

// The reader of each FormatId, in FormatId order.
struct ReaderRow {
  FormatId format;
  FormatReader read;
};
inline constexpr ReaderRow ReaderTable[] = {
    {FormatId::Mod15, ReadMod15},
    {FormatId::Mod31, ReadMod31},
    {FormatId::StarTrekker4, ReadMod31},
    {FormatId::StarTrekker8, ReadMod31},
    {FormatId::FastTracker4, ReadMod31},
    {FormatId::FastTracker6, ReadMod31},
    {FormatId::FastTracker8, ReadMod31},
    {FormatId::TakeTracker16, ReadMod31},
    {FormatId::TakeTracker32, ReadMod31},
    {FormatId::Composer669, Read669},
    {FormatId::Amf, ReadTitleAt4},
    {FormatId::Farandole, ReadTitleAt4},
    {FormatId::Med, ReadTitleAt4},
    {FormatId::MultiTracker, ReadTitleAt4},
    {FormatId::Psm, ReadTitleAt4},
    {FormatId::S3m, ReadS3m},
    {FormatId::Stm, ReadStm},
    {FormatId::CreativeVoice, ReadFormatNameOnly},
    {FormatId::Amiga8svx, Read8svx},
    {FormatId::Wave, ReadWave},
    {FormatId::CreativeMusic, ReadFormatNameOnly},
    {FormatId::Midi, ReadFormatNameOnly},
    {FormatId::AdlibRol, ReadFormatNameOnly},
    {FormatId::FastTracker2, ReadXm},
    {FormatId::ImpulseTracker, ReadIt},
    {FormatId::Digitrakker, ReadMdl},
    {FormatId::DigiBoosterPro, ReadDbm},
    {FormatId::UltraTracker, ReadUlt},
    {FormatId::GeneralDigiMusic, ReadGdm},
    {FormatId::ImagoOrpheus, ReadImf},
    {FormatId::PolyTracker, ReadPtm},
    {FormatId::Oktalyzer, ReadOkt},
};

// One row per format, each at its own FormatId.
constexpr bool EveryFormatHasItsReader() {
  if (std::size(ReaderTable) != FormatCount) return false;
  for (size_t i = 0; i < std::size(ReaderTable); ++i)
    if (FormatByte(ReaderTable[i].format) != i || ReaderTable[i].read == nullptr) return false;
  return true;
}
static_assert(EveryFormatHasItsReader());

// Identifies one open file whose length has been asked already (-1 when
// unknown): reads the header once, detects the format, stores Format (and
// the row's Channels on a match) and runs the format's reader. SizeKB is the
// caller's.
void IdentifyOpenFile(FileRecord& record, File& file, int64_t length);

// Text helpers shared by the readers.
// Description = at most max_bytes of text (ending early at a NUL), NUL ended;
// the rest of the field is cleared.
void SetDescription(FileRecord& record, const uint8_t* text, size_t max_bytes);
void SetDescription(FileRecord& record, const char* text);
// Description = a blank-padded field of `bytes` bytes: every NUL in it taken
// as a blank and the blanks at its end dropped (at most 40 bytes kept).
void SetPaddedDescription(FileRecord& record, const uint8_t* field, size_t bytes);

// A count as the 8-bit fields hold it: 255 for anything larger.
constexpr uint8_t Capped(uint64_t count) {
  return count < 255 ? static_cast<uint8_t>(count) : uint8_t{255};
}

}  // namespace sonapick
