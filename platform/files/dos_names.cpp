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

// The valid characters of text, upper-cased, at most limit of them.
std::string valid_upper(std::string_view text, size_t limit) {
  std::string out;
  for (unsigned char c : text) {
    if (out.size() == limit) break;
    if (is_dos_name_char(c)) out.push_back(static_cast<char>(upper(c)));
  }
  return out;
}

struct AliasParts {
  std::string stem;       // valid characters before the last dot
  std::string extension;  // first valid characters of the last extension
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
  return {valid_upper(stem, kNamePlaces), valid_upper(extension, kExtensionPlaces)};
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

std::string with_extension(std::string base, const std::string& extension) {
  if (!extension.empty()) base += "." + extension;
  return base;
}

std::string base36(uint64_t value, size_t width) {
  std::string out(width, '0');
  for (size_t i = width; i-- > 0;) {
    out[i] = kTailDigits[value % kTailBase];
    value /= kTailBase;
  }
  return out;
}

// Candidate number attempt for a name, or nothing when the hashed candidates
// are used up.
std::optional<std::string> alias_candidate(const AliasParts& parts, std::string_view name,
                                           uint32_t attempt) {
  size_t tail = kShortestTail + attempt / kAttemptsPerLength;
  if (tail > kLongestTail) return std::nullopt;
  std::string base =
      parts.stem.substr(0, kNamePlaces - 1 - tail) + "~" + base36(name_hash(name, attempt), tail);
  return with_extension(std::move(base), parts.extension);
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
  auto take = [&](size_t i, std::string name) {
    const DosEleven form = eleven(name);
    if (!taken.take(form)) return false;
    result[i] = std::move(name);
    forms[i] = form;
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
    AliasParts parts = alias_parts(host);
    for (uint32_t attempt = 0;; ++attempt) {
      std::optional<std::string> candidate = alias_candidate(parts, host, attempt);
      if (!candidate || take(i, std::move(*candidate))) break;
    }
    // Practically never reached: 48 hashed candidates were all taken.
    while (result[i].empty())
      take(i, with_extension("~" + base36(counter++, kLongestTail), parts.extension));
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
