#include "platform/files/dos_names.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <optional>

namespace sonapick {

namespace {

constexpr char kPunctuation[] = "!#$%&'()-@^_`{}~";
// Which bytes may stand in a DOS name: letters, digits and kPunctuation.
constexpr std::array<bool, 256> kNameChars = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c)
    table[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  for (const char* p = kPunctuation; *p != '\0'; ++p) table[static_cast<unsigned char>(*p)] = true;
  return table;
}();
constexpr char kTailDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr uint64_t kTailBase = 36;
// Hash values tried per tail length before the tail grows by one character.
constexpr uint32_t kAttemptsPerLength = 8;
constexpr size_t kShortestTail = 2;
constexpr size_t kLongestTail = 7;  // "~" and 7 characters fill the 8 name places
constexpr size_t kNamePlaces = 8;
constexpr size_t kExtensionPlaces = 3;

unsigned char upper(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}

// The 11-character form of a pattern or name: 8 name characters and 3
// extension characters, blank padded; a * fills the rest of its part with ?.
std::array<unsigned char, 11> eleven(std::string_view text) {
  std::array<unsigned char, 11> out;
  out.fill(' ');
  size_t dot = text.find('.');
  std::string_view base = text.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
  auto fill = [&out](std::string_view part, size_t from, size_t width) {
    for (size_t i = 0; i < part.size() && i < width; ++i) {
      if (part[i] == '*') {
        for (size_t j = i; j < width; ++j) out[from + j] = '?';
        return;
      }
      out[from + i] = upper(static_cast<unsigned char>(part[i]));
    }
  };
  fill(base, 0, 8);
  fill(ext, 8, 3);
  return out;
}

// FNV-1a over the host name and the attempt number, then a final mix so that
// the low digits of the tail spread well.
uint64_t name_hash(std::string_view name, uint32_t attempt) {
  uint64_t h = 0xcbf29ce484222325ULL;
  auto step = [&h](unsigned char c) {
    h ^= c;
    h *= 0x100000001b3ULL;
  };
  for (unsigned char c : name) step(c);
  for (int i = 0; i < 4; ++i) step(static_cast<unsigned char>(attempt >> (8 * i)));
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  return h;
}

// The valid characters of text, upper-cased, at most limit of them, into
// out; how many.
size_t valid_upper(std::string_view text, char* out, size_t limit) {
  size_t size = 0;
  for (unsigned char c : text) {
    if (size == limit) break;
    if (is_dos_name_char(c)) out[size++] = static_cast<char>(upper(c));
  }
  return size;
}

struct AliasParts {
  // The valid characters before the last dot, at most 8, and the first
  // valid characters of the last extension, at most 3.
  std::array<char, kNamePlaces> stem;
  size_t stem_size = 0;
  std::array<char, kExtensionPlaces> extension;
  size_t extension_size = 0;
};

AliasParts alias_parts(std::string_view name) {
  // Leading dots (hidden files) start no extension.
  size_t first = name.find_first_not_of('.');
  size_t dot = name.rfind('.');
  std::string_view stem = name;
  std::string_view extension;
  if (first != std::string_view::npos && dot != std::string_view::npos && dot > first) {
    stem = name.substr(0, dot);
    extension = name.substr(dot + 1);
  }
  AliasParts parts;
  parts.stem_size = valid_upper(stem, parts.stem.data(), kNamePlaces);
  parts.extension_size = valid_upper(extension, parts.extension.data(), kExtensionPlaces);
  return parts;
}

// An alias as it is tried: its text (at most 12 characters) and its
// 11-character form, made together.
struct Alias {
  std::array<char, 12> text;
  size_t size = 0;
  DosEleven form;
};

// The alias of the stem's first characters, "~" and a tail of tail digits
// of value in base 36, and the extension; the stem is cut so that the name
// part keeps to 8 characters.
Alias make_alias(const AliasParts& parts, uint64_t value, size_t tail) {
  Alias alias;
  alias.form.fill(' ');
  const size_t kept = std::min(parts.stem_size, kNamePlaces - 1 - tail);
  std::memcpy(alias.text.data(), parts.stem.data(), kept);
  size_t size = kept;
  alias.text[size++] = '~';
  for (size_t i = tail; i-- > 0;) {
    alias.text[size + i] = kTailDigits[value % kTailBase];
    value /= kTailBase;
  }
  size += tail;
  std::memcpy(alias.form.data(), alias.text.data(), size);
  if (parts.extension_size > 0) {
    alias.text[size++] = '.';
    std::memcpy(alias.text.data() + size, parts.extension.data(), parts.extension_size);
    std::memcpy(alias.form.data() + kNamePlaces, parts.extension.data(), parts.extension_size);
    size += parts.extension_size;
  }
  alias.size = size;
  return alias;
}

// Candidate number attempt for a name, or nothing when the hashed candidates
// are used up.
std::optional<Alias> alias_candidate(const AliasParts& parts, std::string_view name,
                                     uint32_t attempt) {
  size_t tail = kShortestTail + attempt / kAttemptsPerLength;
  if (tail > kLongestTail) return std::nullopt;
  return make_alias(parts, name_hash(name, attempt), tail);
}

// For a valid 8.3 name, its upper-cased text and its 11-character form,
// made in the one walk that checks it; false for any other name.
bool valid_83_forms(std::string_view name, std::string& upper_name, DosEleven& form) {
  form.fill(' ');
  const size_t size = name.size();
  if (size == 0 || size > 12) return false;
  upper_name.resize(size);
  size_t i = 0;
  for (; i < size && name[i] != '.'; ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (i == 8 || !kNameChars[c]) return false;
    form[i] = upper_name[i] = static_cast<char>(upper(c));
  }
  if (i == 0) return false;
  if (i == size) return true;
  upper_name[i] = '.';
  const size_t ext = ++i;
  for (; i < size; ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (i - ext == 3 || !kNameChars[c]) return false;
    form[8 + i - ext] = upper_name[i] = static_cast<char>(upper(c));
  }
  return i > ext;
}

// The DOS names handed out so far, by their 11-character forms: a valid 8.3
// name and its form determine each other, so two names are the same DOS
// name exactly when their forms are equal. One flat table, at most half
// full, of the forms as two numbers.
class TakenNames {
 public:
  explicit TakenNames(size_t count) {
    size_t capacity = 16;
    while (capacity < 2 * count) capacity <<= 1;
    slots_.resize(capacity);
  }
  // False when the name is taken already; else it is taken now.
  bool take(const DosEleven& form) {
    Slot key{0, 0, true};
    std::memcpy(&key.high, form.data(), 8);
    std::memcpy(&key.low, form.data() + 8, 3);
    const size_t mask = slots_.size() - 1;
    uint64_t h = (key.high ^ (uint64_t{key.low} << 40)) * 0x9E3779B97F4A7C15ULL;
    for (size_t at = (h >> 32) & mask;; at = (at + 1) & mask) {
      Slot& slot = slots_[at];
      if (!slot.used) {
        slot = key;
        return true;
      }
      if (slot.high == key.high && slot.low == key.low) return false;
    }
  }

 private:
  struct Slot {
    uint64_t high;
    uint32_t low;
    bool used;
  };
  std::vector<Slot> slots_;
};

}  // namespace

std::string dos_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(upper(static_cast<unsigned char>(c)));
  return out;
}

bool dos_equal_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (upper(static_cast<unsigned char>(a[i])) != upper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

bool is_dos_name_char(unsigned char c) {
  return kNameChars[c];
}

bool is_valid_83(std::string_view name) {
  // 1 to 8 name characters, then nothing or a dot and 1 to 3 more.
  size_t i = 0;
  while (i < name.size() && i <= 8 && kNameChars[static_cast<unsigned char>(name[i])]) ++i;
  if (i == 0 || i > 8) return false;
  if (i == name.size()) return true;
  if (name[i] != '.') return false;
  const size_t ext = ++i;
  while (i < name.size() && kNameChars[static_cast<unsigned char>(name[i])]) ++i;
  return i == name.size() && i > ext && i - ext <= 3;
}

DosEleven dos_eleven(std::string_view text) {
  return eleven(text);
}

bool dos_match(std::string_view pattern, std::string_view name) {
  return DosPattern(eleven(pattern)).matches(eleven(name));
}

DosPattern::DosPattern(const DosEleven& pattern) {
  DosEleven care;
  for (size_t i = 0; i < care.size(); ++i) care[i] = pattern[i] == '?' ? 0 : 0xFF;
  for (size_t w = 0; w < 2; ++w) {
    value_[w] = window(pattern, 3 * w);
    care_[w] = window(care, 3 * w);
  }
}

std::vector<std::string> assign_dos_names(const std::vector<std::string>& host_names,
                                          std::vector<DosEleven>* elevens,
                                          const std::vector<uint32_t>* byte_order) {
  return assign_dos_names(std::vector<std::string_view>(host_names.begin(), host_names.end()),
                          elevens, byte_order);
}

std::vector<std::string> assign_dos_names(const std::vector<std::string_view>& host_names,
                                          std::vector<DosEleven>* elevens,
                                          const std::vector<uint32_t>* byte_order) {
  std::vector<uint32_t> own_order;
  if (byte_order == nullptr) {
    own_order.resize(host_names.size());
    std::iota(own_order.begin(), own_order.end(), uint32_t{0});
    // std::string compares bytes as unsigned char, which is the host's byte
    // order.
    if (!std::is_sorted(host_names.begin(), host_names.end())) {
      std::stable_sort(own_order.begin(), own_order.end(),
                       [&](uint32_t a, uint32_t b) { return host_names[a] < host_names[b]; });
    }
    byte_order = &own_order;
  }
  const std::vector<uint32_t>& order = *byte_order;

  std::vector<std::string> result(host_names.size());
  std::vector<DosEleven> forms(host_names.size());
  TakenNames taken(host_names.size());
  auto take = [&](size_t i, const Alias& alias) {
    if (!taken.take(alias.form)) return false;
    result[i].assign(alias.text.data(), alias.size);
    forms[i] = alias.form;
    return true;
  };
  // Valid 8.3 names first, so that no alias ever takes a name a file owns.
  std::string upper_name;
  DosEleven form;
  for (size_t i : order) {
    if (valid_83_forms(host_names[i], upper_name, form) && taken.take(form)) {
      result[i] = upper_name;
      forms[i] = form;
    }
  }
  uint64_t counter = 0;
  for (size_t i : order) {
    if (!result[i].empty()) continue;
    const std::string_view host = host_names[i];
    const AliasParts parts = alias_parts(host);
    for (uint32_t attempt = 0;; ++attempt) {
      const std::optional<Alias> candidate = alias_candidate(parts, host, attempt);
      if (!candidate || take(i, *candidate)) break;
    }
    // Practically never reached: 48 hashed candidates were all taken.
    if (result[i].empty()) {
      AliasParts bare = parts;  // the extension alone
      bare.stem_size = 0;
      while (!take(i, make_alias(bare, counter++, kLongestTail))) {
      }
    }
  }
  if (elevens) *elevens = std::move(forms);
  return result;
}

DosEleven dos_extension_form(std::string_view host_name) {
  // As alias_parts finds the extension: after the last dot, unless that dot
  // is one of the leading ones; its first valid characters, upper-cased. A
  // valid 8.3 name's extension is the same.
  DosEleven form;
  form.fill(' ');
  const size_t first = host_name.find_first_not_of('.');
  const size_t dot = host_name.rfind('.');
  if (first == std::string_view::npos || dot == std::string_view::npos || dot <= first) return form;
  size_t place = kNamePlaces;
  for (size_t i = dot + 1; i < host_name.size() && place < form.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(host_name[i]);
    if (kNameChars[c]) form[place++] = upper(c);
  }
  return form;
}

}  // namespace sonapick
