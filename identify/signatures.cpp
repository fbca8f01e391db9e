/*
 * Decides a file's format by comparing its first bytes with two tables of fixed signatures. Row
 * builds the entries at compile time, and the static assertions check the format, length and
 * position of each one, so Matches can read the header without bounds checks of its own.
 * DetectFormat walks the tables in order and stops at the first hit, which makes the order of the
 * rows part of the result.
 */
#include "identify/signatures.h"

#include <cstring>

namespace sonapick {

namespace {

// The rows at this offset all compare the same four bytes, so at most one can match a given file.
// The header is zero past the end of a short file, so a file under 1084 bytes matches none of
// them.
constexpr uint16_t kTagOffset = 1080;

// The length leaves out the literal's closing NUL: "SCRM" is 5 bytes as an array, and 4 are
// copied. The rest of Signature stays zero from the {} initialiser.
constexpr SignatureRow Row(FormatId format, uint32_t offset, const char* signature, uint16_t length,
                           uint8_t channels) {
  SignatureRow row{FormatByte(format), offset, {}, length, channels};
  for (uint16_t i = 0; i < length; ++i) row.Signature[i] = signature[i];
  return row;
}

}  // namespace

// Position settles ties: "if" at 0 beats "M.K." at 1080. A row added without raising
// SignatureRowCount does not compile, and a count raised without a row leaves a zero row that the
// assertion below rejects.
constexpr SignatureRow SignatureTable[SignatureRowCount + 1] = {
    Row(FormatId::Composer669, 0, "if", 2, 0),
    Row(FormatId::Amf, 0, "AMF\x0E", 4, 0),
    Row(FormatId::Farandole, 0, "FAR\xFE", 4, 0),
    Row(FormatId::Med, 0, "MMD0", 4, 0),
    Row(FormatId::Med, 0, "MMD1", 4, 0),
    Row(FormatId::MultiTracker, 0, "MTM\x10", 4, 0),
    Row(FormatId::Psm, 0, "PSM\xFE", 4, 0),
    Row(FormatId::CreativeVoice, 0, "Creative Voice File", 19, 0),
    Row(FormatId::CreativeMusic, 0, "CTMF", 4, 0),
    Row(FormatId::Midi, 0, "MThd", 4, 0),
    Row(FormatId::Amiga8svx, 8, "8SVXVHDR", 8, 0),
    Row(FormatId::Wave, 8, "WAVEfmt ", 8, 0),
    Row(FormatId::Stm, 20, "!Scream!", 8, 4),
    Row(FormatId::S3m, 44, "SCRM", 4, 0),
    Row(FormatId::AdlibRol, 182, "Tempo", 5, 0),
    Row(FormatId::Mod31, kTagOffset, "M.K.", 4, 4),
    Row(FormatId::Mod31, kTagOffset, "M!K!", 4, 4),
    Row(FormatId::Mod31, kTagOffset, "M&K!", 4, 4),
    Row(FormatId::StarTrekker4, kTagOffset, "FLT4", 4, 4),
    Row(FormatId::StarTrekker8, kTagOffset, "FLT8", 4, 8),
    Row(FormatId::Mod31, kTagOffset, "2CHN", 4, 2),
    Row(FormatId::FastTracker4, kTagOffset, "4CHN", 4, 4),
    Row(FormatId::FastTracker6, kTagOffset, "6CHN", 4, 6),
    Row(FormatId::FastTracker8, kTagOffset, "8CHN", 4, 8),
    Row(FormatId::Mod31, kTagOffset, "10CH", 4, 10),
    Row(FormatId::Mod31, kTagOffset, "12CH", 4, 12),
    Row(FormatId::Mod31, kTagOffset, "14CH", 4, 14),
    Row(FormatId::TakeTracker16, kTagOffset, "16HN", 4, 16),
    Row(FormatId::Mod31, kTagOffset, "18CH", 4, 18),
    Row(FormatId::Mod31, kTagOffset, "20CH", 4, 20),
    Row(FormatId::Mod31, kTagOffset, "22CH", 4, 22),
    Row(FormatId::Mod31, kTagOffset, "24CH", 4, 24),
    Row(FormatId::Mod31, kTagOffset, "26CH", 4, 26),
    Row(FormatId::Mod31, kTagOffset, "28CH", 4, 28),
    Row(FormatId::Mod31, kTagOffset, "30CH", 4, 30),
    Row(FormatId::TakeTracker32, kTagOffset, "32HN", 4, 32),
    SignatureRow{},
};

constexpr SignatureRow LaterSignatureTable[LaterSignatureRowCount + 1] = {
    Row(FormatId::FastTracker2, 0, "Extended Module: ", 17, 0),
    Row(FormatId::ImpulseTracker, 0, "IMPM", 4, 0),
    Row(FormatId::Digitrakker, 0, "DMDL", 4, 0),
    Row(FormatId::DigiBoosterPro, 0, "DBM0", 4, 0),
    Row(FormatId::UltraTracker, 0, "MAS_UTrack_V00", 14, 0),
    Row(FormatId::GeneralDigiMusic, 0, "GDM\xFE", 4, 0),
    Row(FormatId::Oktalyzer, 0, "OKTASONG", 8, 0),
    Row(FormatId::PolyTracker, 44, "PTMF", 4, 0),
    Row(FormatId::ImagoOrpheus, 60, "IM10", 4, 0),
    SignatureRow{},
};

namespace {

// Detection compares inside the HeaderBuffer only, so every row must fit it.
constexpr bool RowsFitHeader(const SignatureRow* table, size_t rows, int first_format) {
  for (size_t i = 0; i < rows; ++i) {
    const SignatureRow& row = table[i];
    if (row.Format < first_format || !IsFormatId(static_cast<uint8_t>(row.Format))) return false;
    // Matches reads Signature[0] unconditionally, so an empty signature is not allowed.
    if (row.Length < 1 || row.Length > sizeof(row.Signature)) return false;
    if (row.Offset + row.Length > HeaderBufferSize) return false;
  }
  // The zero Format is the only thing that stops the walk in DetectFormat.
  return table[rows].Format == 0;
}
static_assert(RowsFitHeader(SignatureTable, SignatureRowCount, 1));
// The later rows give the later formats only, so that a format of the first
// table is never given by a row that its files cannot reach.
static_assert(RowsFitHeader(LaterSignatureTable, LaterSignatureRowCount,
                            FormatByte(FormatId::FastTracker2)));

// The cast matters where char is signed: a signature byte of 0x80 or more would otherwise compare
// as a negative number and never equal the header's byte.
bool Matches(const SignatureRow& row, const HeaderBuffer& header) {
  // The first byte alone rules out most rows, without a call.
  if (header[row.Offset] != static_cast<uint8_t>(row.Signature[0])) return false;
  return std::memcmp(header.data() + row.Offset, row.Signature, row.Length) == 0;
}

}  // namespace

Detection DetectFormat(const HeaderBuffer& header) {
  for (const SignatureRow* table : {SignatureTable, LaterSignatureTable})
    for (const SignatureRow* row = table; row->Format != 0; ++row)
      if (Matches(*row, header))
        return Detection{static_cast<uint8_t>(row->Format), row->Channels, true};
  return Detection{};
}

}  // namespace sonapick
