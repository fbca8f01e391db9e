#include "app/startup.h"

#include <algorithm>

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
    "Usage: sonapick [-cFILE] [-r] [-u] [-h]" CC_LF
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
  host.Comspec = env.get("COMSPEC");
  // Host names as they are: upper-cased they could name a case twin.
  host.program = split_path(env.program_path());
  host.program_config_file = host.program.drive + host.program.dir + host.program.name + ".CFG";
  host.StartupDir = fs.current_directory();
  return host;
}

Step<Switches> handle_switches(Console& console, int argc, const char* const* argv) {
  Switches switches;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i] ? argv[i] : "";
    if (arg.empty() || (arg[0] != '-' && arg[0] != '/')) continue;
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

Step<Startup> start_up(Console& console, int argc, const char* const* argv, FileSystem& fs,
                       Environment& env) {
  Startup start;
  // The banner comes first, before the help text; its first byte also
  // initialises the console.
  console.showbanner("Sonapick", "Melodrift", SONAPICK_VERSION "\xE0", "1995", "Corvane");
  start.host = record_host_state(fs, env);
  const Step<Switches> switches = handle_switches(console, argc, argv);
  start.switches = switches.made;
  if (switches.end) return {switches.end, start};
  const ConfigFileChoice choice = choose_existing_config_file(
      start.switches.ConfigFileName.value_or(start.host.program_config_file), start.host.program,
      fs, env);
  start.ConfigFileName = choice.ConfigFileName;
  if (!choice.tried.empty()) {
    // In pieces: the names may be longer than one print buffer.
    console.cputs(ATTR_84 CC_BEL "Error!  Unable to open ");
    for (size_t i = 0; i < choice.tried.size(); ++i) {
      if (i > 0) console.cputs(i + 1 == choice.tried.size() ? " or " : ", ");
      console.cputs(utf8_to_cp437(dos_upper(choice.tried[i])).c_str());
    }
    console.cputs("!" ATTR_87 CC_LF);
    return {255, start};
  }
  Step<Configuration> config = read_configuration(console, fs, env, start.ConfigFileName);
  start.config = std::move(config.made);
  return {config.end, start};
}

}  // namespace sonapick
