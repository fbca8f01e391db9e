// The start-up before the catalogue: the banner, what the host and the
// command line give the program, the choice of the configuration file and
// its reading. Each step takes what it needs and gives what it made.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/configuration.h"
#include "app/program_end.h"
#include "console/console.h"
#include "platform/files/file_system.h"
#include "platform/files/paths.h"

namespace sonapick {

// What the host tells the program at start. Paths keep their host letter
// case; messages show them upper-cased.
struct HostState {
  PathParts program;  // the program's own path, split, in its host letter case
  // The configuration file named after the program ("%s%s%s.CFG").
  std::string program_config_file;
  std::string StartupDir;
  std::optional<std::string> comspec;
};

// Reads the program's path, the command interpreter and the current
// directory from the host.
HostState record_host_state(FileSystem& fs, Environment& env);

// What the command line asked for.
struct Switches {
  std::optional<std::string> ConfigFileName;  // -cFILE, the last one given
  bool ForcedRebuild = false;                 // -r: build the data file anew
  bool ForcedRescan = false;                  // -u: read every file's information again
  // The folders to browse: the arguments that name directories, absolute,
  // in byte order, each once.
  std::vector<std::string> Folders;
};

// Handles arguments 1 to argc-1 in order, printing each switch's message on
// console. An argument that names an existing directory (found from cwd) is
// a folder to browse, whether or not it begins with "/"; one that begins
// with "-" is always a switch (a folder of such a name is given as ./-x).
// Goes on, or ends with 0 after the help switch or with 255 after refusing
// a configuration file name that is too long; the switches before that have
// acted all the same.
Step<Switches> handle_switches(Console& console, int argc, const char* const* argv, FileSystem& fs,
                               const std::string& cwd);

// A folder given on the command line as the catalogue keeps it: absolute
// (a relative one taken from cwd), without "." parts, repeated or trailing
// "/" (the root as the empty text).
std::string absolute_folder(const std::string& cwd, std::string_view folder);

// The data file of a run with folders: in $XDG_CACHE_HOME/sonapick (else
// ~/.cache/sonapick), named after the first folder and a hash of the whole
// set, so that every set of folders keeps a catalogue of its own. Empty
// when neither variable names an absolute directory.
std::string folders_data_file(Environment& env, const std::vector<std::string>& folders);

// Whether a file that counts as existing matches path, which may hold the
// wildcards * and ? in its last component. Read-only and hidden files count,
// system files and directories do not; a name without wildcards is found
// even where its directory cannot be listed (SearchKind::kNamedFiles).
bool fileexists(FileSystem& fs, std::string_view path);

// The configuration file to read, and every place tried when none exists.
struct ConfigFileChoice {
  std::string ConfigFileName;
  std::vector<std::string> tried;
};

// When named names no existing file (hidden files count), the choice is
// SONAPICK.CFG in the program's directory, silently, and when that is
// missing too, the configuration home (config_home_file). When none exists,
// the one beside the program stands for them and every place is in tried.
ConfigFileChoice choose_existing_config_file(const std::string& named, const PathParts& program,
                                             FileSystem& fs, Environment& env);
// $XDG_CONFIG_HOME/sonapick/sonapick.cfg, else ~/.config/sonapick/sonapick.cfg:
// the configuration of an installed program, whose own directory a user
// cannot write. Empty when neither variable names an absolute directory.
std::string config_home_file(Environment& env);
// The user's trash: $XDG_DATA_HOME/Trash, else ~/.local/share/Trash; empty
// when neither names an absolute directory.
std::string trash_directory(Environment& env);

// What the start-up made.
struct Startup {
  HostState host;
  Switches switches;
  std::string ConfigFileName;  // the configuration file read
  Configuration config;
};

// The whole start-up after the catalogue store exists: the banner (whose
// first byte initialises the console), the host state, the switches, the
// choice of the configuration file and its reading. Goes on, or ends (0
// after the help switch, 255 after an error message).
Step<Startup> start_up(Console& console, int argc, const char* const* argv, FileSystem& fs,
                       Environment& env);

}  // namespace sonapick
