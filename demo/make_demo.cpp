// Writes the demo collection (see demo_files.h) under DIR, in DIR/modules
// and DIR/samples, and DIR/demo.cfg, a configuration that names a real
// player for every format: openmpt123, timidity, adplay or sox's play, each
// run through DIR/run-player. That script says which package to install
// when a player is missing, so the demo starts and Enter tells what is
// missing; and it keeps a failing player's messages (no sound device, say)
// on the screen until Enter.
//
// Usage: make_demo DIR          writes the collection
//        make_demo --list DIR   also prints "PLAYER<TAB>PATH<TAB>WHY" for each
//                               file: WHY, when not empty, says why its
//                               player refuses it
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "catalogue/formats.h"
#include "demo/demo_files.h"

namespace {

namespace fs = std::filesystem;
using sonapick::ByteImage;
using namespace sonapick::demo;

bool Write(const fs::path& path, const ByteImage& bytes) {
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, error);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.bytes().data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool WriteText(const fs::path& path, const std::string& text) {
  return Write(path, ByteImage().append(text));
}

bool WriteScript(const fs::path& path, const std::string& text) {
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  if (!WriteText(path, text)) return false;
  fs::permissions(path,
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec,
                  error);
  return !error;
}

// The script that runs every player: it says which package to install when
// the player is not there, and when the player fails (no sound device, a
// file it refuses) keeps its messages on the screen until Enter, instead of
// letting them vanish under the list at once.
std::string RunPlayerScript() {
  std::string packages;
  for (Player p : {Player::kOpenmpt, Player::kTimidity, Player::kAdplay, Player::kSox}) {
    const PlayerInfo& info = InfoOf(p);
    packages += "    ";
    packages += info.command;
    packages += ") package=";
    packages += info.package;
    packages += " ;;\n";
  }
  return "#!/bin/sh\n"
         "# Runs the player named by the arguments. When it is not installed, says\n"
         "# which package has it; when it fails, keeps its messages on the screen\n"
         "# until Enter.\n"
         "if command -v \"$1\" >/dev/null 2>&1; then\n"
         "  \"$@\"\n"
         "  status=$?\n"
         "else\n"
         "  case \"$1\" in\n" +
         packages +
         "    *) package=$1 ;;\n"
         "  esac\n"
         "  for file; do :; done\n"
         "  echo \"$1 is not installed (apt-get install $package); it would play $file\"\n"
         "  status=127\n"
         "fi\n"
         "if [ \"$status\" -ne 0 ]; then\n"
         "  printf '\\n%s ended with exit code %d. Press Enter to go back to the list.\\n' "
         "\"$1\" \"$status\"\n"
         "  read -r _\n"
         "fi\n"
         "exit \"$status\"\n";
}

// A path as shell text: as it is when it holds only safe characters, else
// in single quotes.
std::string ShellWord(const std::string& path) {
  const bool plain = std::all_of(path.begin(), path.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("/._+-").find(c) != std::string_view::npos;
  });
  if (plain) return path;
  std::string quoted = "'";
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

int main(int argc, char** argv) {
  const bool list = argc == 3 && std::string_view(argv[1]) == "--list";
  if (argc != 2 && !list) {
    std::fprintf(stderr, "usage: make_demo [--list] DIR\n");
    return 2;
  }
  const fs::path root = fs::absolute(argv[argc - 1]);
  std::error_code error;
  fs::create_directories(root / "modules", error);
  fs::create_directories(root / "samples", error);

  bool ok = true;
  for (const DemoFile& f : DemoCollection()) {
    const fs::path path = root / f.dir / f.name;
    ok = Write(path, f.bytes) && ok;
    // A support file is listed too, as a file of no known format: the
    // default player gets it, and refuses it.
    const Player player = f.support ? PlayerOf(f.format) : f.player;
    const std::string refused = f.support ? "no music: a file its player needs" : f.refused;
    if (list)
      std::printf("%s\t%s\t%s\n", InfoOf(player).command, path.string().c_str(), refused.c_str());
  }

  const fs::path run_player = root / "run-player";
  ok = WriteScript(run_player, RunPlayerScript()) && ok;
  std::string players =
      "; Each format's own player (the format numbers are in the README), run\n"
      "; through run-player, which says what to install when the player is not\n"
      "; there and keeps a failing player's messages on the screen until Enter.\n";
  std::string fallback;
  for (uint8_t format = 0; format < sonapick::FormatCount; ++format) {
    const PlayerInfo& info = InfoOf(PlayerOf(format));
    const std::string player = ShellWord(run_player.string()) + " " + info.command;
    players += "Player =" + std::to_string(format) + " " + player + "\n";
    players += "Opts =" + std::to_string(format) + " " + info.options + "\n";
    if (format == 0) fallback = "Player " + player + "\nOpts " + info.options + "\n";
  }
  const std::string config =
      "; Demo configuration, written by make_demo.\n"
      "; The default player, for any format without one of its own.\n" +
      fallback + players +
      "; Every file: the format is told by the bytes, not by the name.\n"
      "Mask *.*\n"
      "; The modules with every folder below them, the samples alone.\n"
      "Tree " +
      (root / "modules").string() +
      "/\n"
      "Dir " +
      (root / "samples").string() + "\n";
  ok = WriteText(root / "demo.cfg", config) && ok;
  if (!ok) {
    std::fprintf(stderr, "make_demo: cannot write the demo collection under %s\n", root.c_str());
    return 1;
  }
  return 0;
}
