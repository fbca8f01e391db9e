#include "app/config.h"

#include <cstdint>
#include <cstring>
#include <optional>

#include "console/atoi.h"
#include "console/control_codes.h"
#include "console/cp437.h"
#include "platform/files/dos_names.h"
#include "platform/files/paths.h"

namespace sonapick {

namespace {

// One read takes at most LineBufferSize - 1 bytes, as fgets with a 240-byte
// buffer would.
constexpr size_t LineBufferSize = 240;

// fgets over a File: each call gives the bytes up to and including the next
// LF, or the next LineBufferSize - 1 bytes when the line is longer.
class LineReader {
 public:
  explicit LineReader(File& file) : file_(file) {}

  // False at the end of the file. The piece may hold NUL bytes; as a C
  // string it ends at the first of them.
  bool next(char (&line)[LineBufferSize]) {
    size_t n = 0;
    while (n < LineBufferSize - 1) {
      if (pos_ == end_) {
        end_ = file_.read(buffer_, sizeof buffer_);
        pos_ = 0;
        if (end_ == 0) break;
      }
      char c = buffer_[pos_++];
      line[n++] = c;
      if (c == '\n') break;
    }
    line[n] = '\0';
    return n > 0;
  }

 private:
  File& file_;
  char buffer_[4096];
  size_t pos_ = 0;
  size_t end_ = 0;
};

// The error of one line: a reason, then the text it concerns (a host text,
// shown in CP437 like every other).
int line_error(Console& console, const std::string& reason, std::string_view echo) {
  std::string text = utf8_to_cp437(echo);
  console.cprintf(ATTR_84 CC_BEL "Error" ATTR_8F ": " ATTR_84 "%s" ATTR_8F "." CC_LF
                                 "       " ATTR_8F "'" ATTR_84 "%s" ATTR_8F "'" CC_LF,
                  reason.c_str(), text.c_str());
  return 255;
}

bool is_digit_of(char c, int base) {
  if (base == 8) return c >= '0' && c <= '7';
  if (c >= '0' && c <= '9') return true;
  return base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// VMode, ShellVMode and DOSVMode: "0x" hexadecimal, a leading "0" octal (the
// 0 included), else decimal. Hexadecimal and octal without a single digit
// leave the setting as it was.
void read_video_mode(std::string_view value, uint16_t& setting) {
  if (value.size() >= 1 && value[0] == '0') {
    int base = value.size() >= 2 && (value[1] == 'x' || value[1] == 'X') ? 16 : 8;
    size_t i = base == 16 ? 2 : 0;
    if (i >= value.size() || !is_digit_of(value[i], base)) return;
    uint16_t result = 0;
    for (; i < value.size() && is_digit_of(value[i], base); ++i)
      result = static_cast<uint16_t>(result * base + digit_value(value[i]));
    setting = result;
    return;
  }
  // atoi on a 16-bit int: the value wraps around.
  setting = static_cast<uint16_t>(read_atoi(value).wrapped);
}

// The PlayerTable index of "=n": atoi rules, without the wrap-around, so
// that every value outside the table is seen as such.
int64_t table_index(std::string_view text) {
  return read_atoi(text).saturated;
}

class ConfigurationReader {
 public:
  ConfigurationReader(Console& console, Configuration& config, Environment& env)
      : console_(console), config_(config), env_(env) {}

  // 0, or 255 after the line's error message.
  int apply(std::string_view keyword, int position, std::string_view value) {
    keyword_ = keyword;
    switch (position) {
      case kPlayer:
      case kOpts:
        return apply_player_or_opts(position == kPlayer, value);
      case kMask:
        if (config_.Masks.size() >= MaxMasks) {
          ignored_line("Too Many Masks", value);
          return 0;
        }
        config_.Masks.emplace_back(value);
        return 0;
      case kDefDir:
      case kDir:
        return apply_dir(value, false);
      case kTree:
        return apply_dir(value, true);
      case kListFile:
        return 0;
      case kSwapDir: {
        std::string dir;
        if (int rc = expand(value, dir)) return rc;
        dir = stored_dir(dir);
        if (int rc = check_length(dir, MaxPathLength)) return rc;
        config_.SwapDir = std::move(dir);
        return 0;
      }
      case kSpawnDir:
        config_.SpawnDir = true;
        return 0;
      case kVMode:
        read_video_mode(value, config_.VMode);
        return 0;
      case kShellVMode:
        read_video_mode(value, config_.ShellVMode);
        return 0;
      case kDOSVMode:
        read_video_mode(value, config_.DOSVMode);
        return 0;
      case kDataFile:
        if (int rc = check_length(value, MaxPathLength)) return rc;
        config_.DataFile = std::string(value);
        config_.data_file_given = true;
        return 0;
      default:
        return 0;
    }
  }

 private:
  int apply_player_or_opts(bool player, std::string_view value) {
    std::string* target = player ? &config_.Player : &config_.Opts;
    if (!value.empty() && value[0] == '=') {
      size_t blank = value.find(' ', 1);
      if (blank == std::string_view::npos)
        return line_error(console_, "Wrong number of parameters", keyword_);
      int64_t index = table_index(value.substr(1));
      if (index < 0 || index >= static_cast<int64_t>(PlayerTableSize))
        return line_error(console_, "Player table index not between 0 and 31", keyword_);
      PlayerEntry& entry = config_.PlayerTable[static_cast<size_t>(index)];
      target = player ? &entry.player : &entry.options;
      value = value.substr(blank + 1);
    }
    std::string text;
    if (player) {
      if (int rc = expand(value, text)) return rc;
    } else {
      text = std::string(value);
    }
    if (int rc = check_length(text, player ? MaxPathLength : MaxOptionsLength)) return rc;
    *target = std::move(text);
    return 0;
  }

  int apply_dir(std::string_view value, bool tree) {
    if (config_.Dirs.size() >= MaxDirs) {
      ignored_line("Too Many Directories", value);
      return 0;
    }
    std::string dir = stored_dir(value);
    if (int rc = check_length(dir, MaxPathLength)) return rc;
    config_.Dirs.push_back(dir);
    if (tree) {
      config_.TreeDirs.resize(config_.Dirs.size());
      config_.TreeDirs.back() = true;
    }
    return 0;
  }

  // A line beyond a limit of the configuration is said, not taken in
  // silence: the files it would have brought are missing otherwise.
  void ignored_line(const char* what, std::string_view value) {
    console_.cprintf(ATTR_84 "%s" ATTR_8F ": " ATTR_8C "%s" ATTR_8F
                             " (15 are read, this one is not)" CC_LF,
                     what, utf8_to_cp437(value).c_str());
  }

  // The environment form: "%NAME" stands for the variable's text, unchanged.
  int expand(std::string_view value, std::string& text) {
    if (value.empty() || value[0] != '%') {
      text = std::string(value);
      return 0;
    }
    std::string_view name = value.substr(1);
    std::optional<std::string> found = env_.get(name);
    if (!found) return line_error(console_, "Environment variable not set", name);
    text = std::move(*found);
    return 0;
  }

  int check_length(std::string_view text, size_t capacity) {
    if (text.size() <= capacity) return 0;
    return line_error(console_, "Value longer than " + std::to_string(capacity) + " characters",
                      keyword_);
  }

  Console& console_;
  Configuration& config_;
  Environment& env_;
  std::string_view keyword_;
};

}  // namespace

char* squeezespaces(char* s) {
  if (s == nullptr || *s == '\0') return s;
  const char* read = s;
  char* write = s;
  for (;;) {
    while (*read == ' ') ++read;
    for (; *read != '\0' && *read != ' '; ++read) {
      unsigned char c = static_cast<unsigned char>(*read);
      if (c >= 0x21 && c != 0x7F) *write++ = *read;
    }
    // The byte that ended the word: a space, or the terminating NUL.
    char end = *read;
    *write++ = end;
    if (end == '\0') break;
    ++read;
  }
  size_t length = std::strlen(s);
  if (length > 0 && s[length - 1] == ' ') s[length - 1] = '\0';
  return s;
}

int LookupKeyword(std::string_view word) {
  for (size_t i = 0; i < KeywordTable.size() && !KeywordTable[i].empty(); ++i)
    if (dos_equal_nocase(KeywordTable[i], word)) return static_cast<int>(i) + 1;
  return kNoKeyword;
}

Step<Configuration> read_configuration(Console& console, FileSystem& fs, Environment& env,
                                       const std::string& file_name) {
  Configuration config;
  std::unique_ptr<File> file = fs.open_read(file_name);
  if (!file) {
    // In pieces, not through cprintf's 512-byte buffer: the fallback beside
    // the program may be longer than that, and the message must stay whole.
    console.cputs(ATTR_84 CC_BEL "Error!  Unable to open ");
    console.cputs(utf8_to_cp437(dos_upper(file_name)).c_str());
    console.cputs("!" ATTR_87 CC_LF);
    return {255, config};
  }
  LineReader lines(*file);
  ConfigurationReader reader(console, config, env);
  char line[LineBufferSize];
  while (lines.next(line)) {
    for (char* p = line; *p; ++p)
      if (*p == '\t') *p = ' ';
    squeezespaces(line);
    std::string_view text(line);
    if (text.empty() || text[0] == ';') continue;
    size_t blank = text.find(' ');
    std::string_view keyword = text.substr(0, blank);
    std::string_view value = blank == std::string_view::npos ? "" : text.substr(blank + 1);
    int position = LookupKeyword(keyword);
    if (position == kNoKeyword) continue;
    if (int rc = reader.apply(keyword, position, value)) return {rc, config};
  }
  file.reset();

  if (config.Dirs.empty()) {
    config.Dirs.push_back(".");
  }
  if (config.Player.empty()) {
    console.cputs(ATTR_84 CC_BEL "No Default Player Defined!" CC_LF);
    return {255, config};
  }
  if (config.Masks.empty()) {
    console.cputs(ATTR_84 CC_BEL "No File Masks Defined!" CC_LF);
    return {255, config};
  }
  return {GoOn, config};
}

}  // namespace sonapick
