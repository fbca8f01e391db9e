#include "app/startup.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "app/builtin_settings.h"
#include "app/config.h"
#include "console/control_codes.h"
#include "console/cp437.h"
#include "generated/version.h"
#include "platform/files/dos_names.h"

namespace sonapick {

namespace {

// The usage text of --help and the version of --version: what a user of a
// POSIX host expects from any program, beside the help line of -h.
constexpr char kUsage[] = ATTR_87
    "Usage: sonapick [-cFILE] [-r] [-u] [-h] [FOLDER...]" CC_LF
    "  sonapick ~/music/mods   browse that folder with every folder below it" CC_LF
    "  FOLDER     a folder to browse in place of the configuration's Dir lines;" CC_LF
    "             without a configuration file, built-in settings are used" CC_LF
    "  -cFILE     read the configuration from FILE" CC_LF
    "  -r         build the data file anew: scan and read every file" CC_LF
    "  -u         read every file's information again" CC_LF "  -h, -?     the help line" CC_LF
    "  --help     this text" CC_LF "  --version  the version" CC_LF
    "Keys in the list: arrows, Home, End, PgUp, PgDn, Alt-S (order)," CC_LF
    "Alt-N (names on disk), Space (tag), Enter (play), Alt-Enter (play," CC_LF
    "keep tags), Del, F10 (shell), Esc (leave); typing searches by name." CC_LF
    "See man sonapick." CC_LF;
constexpr char kVersion[] = ATTR_87 "sonapick " SONAPICK_VERSION CC_LF;

}  // namespace

HostState record_host_state(FileSystem& fs, Environment& env) {
  HostState host;
  host.comspec = env.get("COMSPEC");
  // Host names as they are: upper-cased they could name a case twin.
  host.program = split_path(env.program_path());
  host.program_config_file = host.program.drive + host.program.dir + host.program.name + ".CFG";
  host.StartupDir = fs.current_directory();
  return host;
}

std::string absolute_folder(const std::string& cwd, std::string_view folder) {
  const std::string path =
      !folder.empty() && folder[0] == '/' ? std::string(folder) : join_path(cwd, folder);
  std::string out;
  for (size_t pos = 0; pos <= path.size();) {
    const size_t slash = std::min(path.find('/', pos), path.size());
    const std::string_view part = std::string_view(path).substr(pos, slash - pos);
    if (!part.empty() && part != ".") {
      out += '/';
      out += part;
    }
    pos = slash + 1;
  }
  return out;  // the root is the empty text
}

Step<Switches> handle_switches(Console& console, int argc, const char* const* argv, FileSystem& fs,
                               const std::string& cwd) {
  Switches switches;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i] ? argv[i] : "";
    if (arg.empty()) continue;
    const std::string folder = arg[0] == '-' ? std::string() : absolute_folder(cwd, arg);
    if (arg[0] != '-' && fs.is_directory(stored_dir_path(folder))) {
      const auto at = std::lower_bound(switches.Folders.begin(), switches.Folders.end(), folder);
      if (at == switches.Folders.end() || *at != folder) switches.Folders.insert(at, folder);
      continue;
    }
    if (arg[0] != '-' && arg[0] != '/') continue;
    if (arg == "--help" || arg == "--version") {
      console.cputs(arg == "--help" ? kUsage : kVersion);
      return {0, switches};
    }
    char letter = arg.size() > 1 ? arg[1] : '\0';
    switch (letter) {
      case 'c':
      case 'C': {
        std::string_view name = arg.substr(2);
        if (name.size() > MaxPathLength) {
          // A name cut to fit would name another file.
          console.cputs(
              ATTR_84 CC_BEL
              "Error!  Configuration file name longer than 143 characters!" ATTR_87 CC_LF);
          return {255, switches};
        }
        switches.ConfigFileName = std::string(name);
        console.cprintf(ATTR_83 "Using " ATTR_8E "%s" ATTR_8F "..." CC_LF,
                        utf8_to_cp437(dos_upper(*switches.ConfigFileName)).c_str());
        break;
      }
      case 'h':
      case 'H':
      case '?':
        console.cputs(ATTR_83 "Help?!  Hmm...  Well, RTFM.  :)" CC_LF);
        return {0, switches};
      case 'r':
      case 'R':
        switches.ForcedRebuild = true;
        console.cputs(ATTR_83 "User Forced DAT File Regeneration" ATTR_8F "..." CC_LF);
        break;
      case 'u':
      case 'U':
        switches.ForcedRescan = true;
        console.cputs(ATTR_83 "User Forced File Information Re-Scan" ATTR_8F "..." CC_LF);
        break;
      default:
        console.cputs(ATTR_84 CC_BEL "Unknown switch!  RTFM!" CC_LF);
        break;
    }
  }
  return {GoOn, switches};
}

namespace {

// A base directory of the freedesktop.org layout: $VARIABLE when it names an
// absolute directory, else ~/HOME_DEFAULT; empty when neither does.
std::string xdg_directory(Environment& env, const char* variable, const char* home_default) {
  const auto absolute = [](const std::optional<std::string>& value) {
    return value && !value->empty() && value->front() == '/';
  };
  if (std::optional<std::string> set = env.get(variable); absolute(set)) return *set;
  if (std::optional<std::string> home = env.get("HOME"); absolute(home))
    return join_path(*home, home_default);
  return "";
}

}  // namespace

std::string trash_directory(Environment& env) {
  const std::string data = xdg_directory(env, "XDG_DATA_HOME", ".local/share");
  return data.empty() ? "" : join_path(data, "Trash");
}

std::string folders_data_file(Environment& env, const std::vector<std::string>& folders) {
  const std::string cache = xdg_directory(env, "XDG_CACHE_HOME", ".cache");
  if (cache.empty() || folders.empty()) return "";
  // FNV-1a over the set, each folder ended by a NUL.
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (const std::string& folder : folders) {
    for (unsigned char c : folder + '\0') {
      hash ^= c;
      hash *= 0x100000001b3ULL;
    }
  }
  // The first folder's own name, in letters a file name keeps anywhere.
  std::string name(split_last_component(folders.front()).name);
  for (char& c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_';
    if (!plain) c = '_';
  }
  if (name.size() > 32) name.resize(32);
  if (name.empty()) name = "root";
  char tail[24];
  std::snprintf(tail, sizeof tail, "-%016llx.dat", static_cast<unsigned long long>(hash));
  return join_path(cache, "sonapick/" + name + tail);
}

std::string config_home_file(Environment& env) {
  const std::string config = xdg_directory(env, "XDG_CONFIG_HOME", ".config");
  return config.empty() ? "" : join_path(config, "sonapick/sonapick.cfg");
}

bool fileexists(FileSystem& fs, std::string_view path) {
  bool found = false;
  fs.search(path, SearchKind::kNamedFiles, [&found](std::string_view) {
    found = true;
    return false;
  });
  return found;
}

ConfigFileChoice choose_existing_config_file(const std::string& named, const PathParts& program,
                                             FileSystem& fs, Environment& env) {
  const std::string beside_program = program.drive + program.dir + "SONAPICK.CFG";
  std::vector<std::string> tried;
  for (const std::string& candidate : {named, beside_program, config_home_file(env)}) {
    // Names are matched without regard to case: one that differs from
    // another only in case names the same file here.
    const auto same = [&candidate](const std::string& other) {
      return dos_upper(other) == dos_upper(candidate);
    };
    if (candidate.empty() || std::any_of(tried.begin(), tried.end(), same)) continue;
    if (fileexists(fs, candidate)) return {candidate, {}};
    tried.push_back(candidate);
  }
  // None is there: the one beside the program stands for them.
  return {beside_program, tried};
}

namespace {

// The settings of a run with folders and no configuration file, and the
// log that says so and which players were found.
Configuration use_builtin_settings(Console& console, Environment& env) {
  BuiltinSettings builtin = builtin_settings(env);
  console.cputs(ATTR_83 "No Configuration File: Using Built-in Settings" ATTR_8F "..." CC_LF);
  const auto names = [](const std::vector<std::string>& list) {
    std::string text;
    for (const std::string& name : list) text += (text.empty() ? "" : ", ") + name;
    return utf8_to_cp437(text);
  };
  console.cputs(ATTR_83 "Players Found" ATTR_8F ": " ATTR_8E);
  console.cputs(builtin.found.empty() ? "none" : names(builtin.found).c_str());
  console.cputs(CC_LF);
  if (!builtin.missing.empty()) {
    console.cputs(ATTR_84 "Players Not Found" ATTR_8F ": " ATTR_8C);
    console.cputs(names(builtin.missing).c_str());
    console.cputs(CC_LF);
  }
  return std::move(builtin.config);
}

// The folders of the command line in place of the configuration's
// directory lines, each with every folder below it, and a data file of
// their own in the cache directory; the configuration's DataFile stays as
// it is on disk.
void browse_folders(Configuration& config, const std::vector<std::string>& folders, FileSystem& fs,
                    Environment& env) {
  config.Dirs = folders;
  config.TreeDirs.assign(folders.size(), true);
  const std::string data_file = folders_data_file(env, folders);
  if (data_file.empty()) {
    // Nowhere to keep it: the catalogue lives for this run.
    config.DataFile = join_path(fs.private_directory().value_or("/nonexistent"), "folders.dat");
  } else {
    fs.make_directories(split_last_component(data_file).dir);
    config.DataFile = data_file;
  }
  config.data_file_given = true;
}

}  // namespace

Step<Startup> start_up(Console& console, int argc, const char* const* argv, FileSystem& fs,
                       Environment& env) {
  Startup start;
  // The banner comes first, before the help text; its first byte also
  // initialises the console.
  console.showbanner("Sonapick", "Melodrift", SONAPICK_VERSION "\xE0", "1995", "Corvane");
  start.host = record_host_state(fs, env);
  const Step<Switches> switches = handle_switches(console, argc, argv, fs, start.host.StartupDir);
  start.switches = switches.made;
  if (switches.end) return {switches.end, start};
  const std::vector<std::string>& folders = start.switches.Folders;
  const ConfigFileChoice choice = choose_existing_config_file(
      start.switches.ConfigFileName.value_or(start.host.program_config_file), start.host.program,
      fs, env);
  start.ConfigFileName = choice.ConfigFileName;
  if (!choice.tried.empty() && folders.empty()) {
    // In pieces: the names may be longer than one print buffer.
    console.cputs(ATTR_84 CC_BEL "Error!  Unable to open ");
    for (size_t i = 0; i < choice.tried.size(); ++i) {
      if (i > 0) console.cputs(i + 1 == choice.tried.size() ? " or " : ", ");
      console.cputs(utf8_to_cp437(dos_upper(choice.tried[i])).c_str());
    }
    console.cputs("!" ATTR_87 CC_LF);
    return {255, start};
  }
  if (choice.tried.empty()) {
    Step<Configuration> config = read_configuration(console, fs, env, start.ConfigFileName);
    start.config = std::move(config.made);
    if (config.end) return {config.end, start};
  } else {
    start.config = use_builtin_settings(console, env);
  }
  if (!folders.empty()) browse_folders(start.config, folders, fs, env);
  return {GoOn, start};
}

}  // namespace sonapick
