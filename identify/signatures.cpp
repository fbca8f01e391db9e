#include "identify/signatures.h"

#include <cstring>

namespace sonapick {

namespace {

constexpr uint16_t kTagOffset = 1080;

constexpr SignatureRow Row(uint16_t format, uint32_t offset, const char* signature, uint16_t length,
                           uint8_t channels) {
  SignatureRow row{format, offset, {}, length, channels};
  for (uint16_t i = 0; i < length; ++i) row.Signature[i] = signature[i];
  return row;
}

}  // namespace

constexpr SignatureRow SignatureTable[SignatureRowCount + 1] = {
    Row(9, 0, "if", 2, 0),
    Row(10, 0, "AMF\x0E", 4, 0),
    Row(11, 0, "FAR\xFE", 4, 0),
    Row(12, 0, "MMD0", 4, 0),
    Row(12, 0, "MMD1", 4, 0),
    Row(13, 0, "MTM\x10", 4, 0),
    Row(14, 0, "PSM\xFE", 4, 0),
    Row(17, 0, "Creative Voice File", 19, 0),
    Row(20, 0, "CTMF", 4, 0),
    Row(21, 0, "MThd", 4, 0),
    Row(18, 8, "8SVXVHDR", 8, 0),
    Row(19, 8, "WAVEfmt ", 8, 0),
    Row(16, 20, "!Scream!", 8, 4),
    Row(15, 44, "SCRM", 4, 0),
    Row(22, 182, "Tempo", 5, 0),
    Row(1, kTagOffset, "M.K.", 4, 4),
    Row(1, kTagOffset, "M!K!", 4, 4),
    Row(1, kTagOffset, "M&K!", 4, 4),
    Row(2, kTagOffset, "FLT4", 4, 4),
    Row(3, kTagOffset, "FLT8", 4, 8),
    Row(1, kTagOffset, "2CHN", 4, 2),
    Row(4, kTagOffset, "4CHN", 4, 4),
    Row(5, kTagOffset, "6CHN", 4, 6),
    Row(6, kTagOffset, "8CHN", 4, 8),
    Row(1, kTagOffset, "10CH", 4, 10),
    Row(1, kTagOffset, "12CH", 4, 12),
    Row(1, kTagOffset, "14CH", 4, 14),
    Row(7, kTagOffset, "16HN", 4, 16),
    Row(1, kTagOffset, "18CH", 4, 18),
    Row(1, kTagOffset, "20CH", 4, 20),
    Row(1, kTagOffset, "22CH", 4, 22),
    Row(1, kTagOffset, "24CH", 4, 24),
    Row(1, kTagOffset, "26CH", 4, 26),
    Row(1, kTagOffset, "28CH", 4, 28),
    Row(1, kTagOffset, "30CH", 4, 30),
    Row(8, kTagOffset, "32HN", 4, 32),
    SignatureRow{},
};

namespace {

// Detection compares inside the HeaderBuffer only, so every row must fit it.
constexpr bool RowsFitHeader() {
  for (size_t i = 0; i < SignatureRowCount; ++i) {
    const SignatureRow& row = SignatureTable[i];
    if (row.Format == 0 || row.Format >= FormatCount) return false;
    if (row.Length < 1 || row.Length > sizeof(row.Signature)) return false;
    if (row.Offset + row.Length > HeaderBufferSize) return false;
  }
  return SignatureTable[SignatureRowCount].Format == 0;
}
static_assert(RowsFitHeader());

constexpr bool NamesHaveTheirWidth() {
  for (const auto& name : FormatNameTable) {
    for (size_t i = 0; i < FormatNameLength; ++i)
      if (name[i] == '\0') return false;
    if (name[FormatNameLength] != '\0') return false;
  }
  return true;
}
static_assert(NamesHaveTheirWidth());

}  // namespace

Detection DetectFormat(const HeaderBuffer& header) {
  for (const SignatureRow* row = SignatureTable; row->Format != 0; ++row) {
    uint32_t offset = row->Offset;
    uint16_t length = row->Length;
    if (std::memcmp(header.data() + offset, row->Signature, length) == 0)
      return Detection{static_cast<uint8_t>(row->Format), row->Channels, true};
  }
  return Detection{};
}

}  // namespace sonapick
