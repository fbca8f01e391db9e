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

// The reader of each FormatId.
inline constexpr FormatReader ReaderTable[FormatCount] = {
    ReadMod15,           // 0
    ReadMod31,           // 1
    ReadMod31,           // 2
    ReadMod31,           // 3
    ReadMod31,           // 4
    ReadMod31,           // 5
    ReadMod31,           // 6
    ReadMod31,           // 7
    ReadMod31,           // 8
    Read669,             // 9
    ReadTitleAt4,        // 10
    ReadTitleAt4,        // 11
    ReadTitleAt4,        // 12
    ReadTitleAt4,        // 13
    ReadTitleAt4,        // 14
    ReadS3m,             // 15
    ReadStm,             // 16
    ReadFormatNameOnly,  // 17
    Read8svx,            // 18
    ReadWave,            // 19
    ReadFormatNameOnly,  // 20
    ReadFormatNameOnly,  // 21
    ReadFormatNameOnly,  // 22
};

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

}  // namespace sonapick
