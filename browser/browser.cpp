#include "browser/browser.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "browser/browser_keys.h"
#include "browser/browser_view.h"
#include "browser/list_screen.h"
#include "browser/play_file.h"
#include "catalogue/data_file.h"
#include "console/control_codes.h"
#include "platform/files/paths.h"

namespace sonapick {
namespace {

class Browser {
 public:
  Browser(BrowserHost& host, PreparedCatalogue& prepared, const PlayerSettings& settings)
      : host_(host),
        console_(*host.console),
        screen_(console_.screen()),
        files_(*host.files),
        catalogue_(prepared.catalogue),
        prepared_(prepared),
        settings_(settings),
        list_(screen_, catalogue_, prepared.Dirs, view_) {}

  int Run();

 private:
  // The screen's size as the device has it now, and the view laid out for
  // it with the cursor on the same entry.
  void ReadScreenSize();
  // The same, when the device's size is not the one last read.
  void FollowScreenSize();
  // Carries out one key on the screen that the view shows; false when the
  // user leaves.
  bool Handle(uint16_t key);

  // The effects of the list's keys.
  void Play(const BrowserEffect& effect);
  void Shell();
  void Delete(const BrowserEffect& effect);
  void Leave();
  ChildResult RunChild(const ChildCommand& command, uint16_t video_mode, bool change_directory);
  void ReinitScreen();
  // A one-line message on row rows - 1, shown over the list until a key.
  void Tell(const std::string& text) { view_.message = text; }
  // As Tell, but the error stream gets the message (and line_end) when it is
  // not the terminal: then nobody waits for a key.
  void Report(const std::string& text, std::string_view line_end = "");

  // The program path of a file in a directory of the list.
  std::string FilePath(uint16_t dir_index, std::string_view name) const;
  // The host file that a program path names, as an absolute path.
  std::string AbsoluteHostPath(const std::string& path);
  // A host path made absolute against the current directory.
  std::string Absolute(std::string host);
  // The host path of a catalogued file: the one of the host name that the
  // catalogue keeps for it, exactly (a case twin or alias twin made since is
  // someone else's file), or where the host name is not known, what its DOS
  // name names. Nothing when the file of that host name is gone.
  std::optional<std::string> CataloguedFile(uint16_t dir_index, std::string_view host_name,
                                            std::string_view dos_name);
  // The play file as written: its absolute host path, and the file itself,
  // still open for reading and writing.
  struct WrittenPlayFile {
    std::string path;
    std::unique_ptr<File> file;
  };
  // Writes the play file beside the default player where that directory is
  // the user's own (FileSystem::is_users_own_directory), else, or when it
  // cannot be written there, in the private directory; nothing when no
  // place could take it. A player without a directory is found through
  // PATH and names no directory: its play file goes to the private one.
  std::optional<WrittenPlayFile> WritePlayFile(const std::string& text);
  std::unique_ptr<File> WritePlayFileAt(const std::string& path, const std::string& text);

  BrowserHost& host_;
  Console& console_;
  Screen& screen_;
  FileSystem& files_;
  Catalogue& catalogue_;
  PreparedCatalogue& prepared_;
  const PlayerSettings& settings_;
  BrowserView view_;
  ListScreen list_;
  ScreenSize read_size_;  // the device's size at the last ReadScreenSize
};

int Browser::Run() {
  host_.full_screen->enter_full_screen();
  ReadScreenSize();
  for (;;) {
    FollowScreenSize();
    list_.Draw();
    // The name searches catch up with a new order (at start, after Alt-S
    // or Del) here, not at the next typed character.
    catalogue_.prepare_searches();
    uint16_t key = screen_.getkey();
    // The keys already waiting (a paste) are handled before the screen is
    // drawn again, while it stays the list.
    do {
      FollowScreenSize();
      if (!Handle(key)) {
        Leave();
        return 0;
      }
    } while (ScreenFor(view_) == BrowserScreen::kList && (key = screen_.pollkey()) != 0);
  }
}

bool Browser::Handle(uint16_t key) {
  const BrowserEffect effect = ScreenStep(view_, catalogue_, key);
  if (effect.bell) console_.putch(0x07);
  switch (effect.command) {
    case BrowserCommand::kNone:
      break;
    case BrowserCommand::kPlay:
      Play(effect);
      break;
    case BrowserCommand::kShell:
      Shell();
      break;
    case BrowserCommand::kDelete:
      Delete(effect);
      break;
    case BrowserCommand::kLeave:
      return false;
  }
  return true;
}

void Browser::ReadScreenSize() {
  ScreenDevice* device = screen_.device();
  read_size_ = device ? device->size() : ScreenSize{};
  screen_.screendone();
  screen_.consoleinit();
  ResizeView(view_, console_.info().cols, console_.info().rows, catalogue_.RecordCount);
}

void Browser::FollowScreenSize() {
  ScreenDevice* device = screen_.device();
  if (device == nullptr) return;
  const ScreenSize size = device->size();
  if (size.cols != read_size_.cols || size.rows != read_size_.rows) ReadScreenSize();
}

std::string Browser::FilePath(uint16_t dir_index, std::string_view name) const {
  const std::string dir =
      dir_index < prepared_.Dirs.size() ? prepared_.Dirs[dir_index] : std::string();
  return join_path(dir, name);
}

std::string Browser::AbsoluteHostPath(const std::string& path) {
  return Absolute(files_.resolve(path).value_or(path));
}

std::string Browser::Absolute(std::string host) {
  if (host.empty() || host.front() != '/') host = join_path(files_.current_directory(), host);
  return host;
}

std::optional<std::string> Browser::CataloguedFile(uint16_t dir_index, std::string_view host_name,
                                                   std::string_view dos_name) {
  if (host_name.empty()) return AbsoluteHostPath(FilePath(dir_index, dos_name));
  std::optional<std::string> host = files_.exact_file(FilePath(dir_index, host_name));
  if (!host) return std::nullopt;
  return Absolute(std::move(*host));
}

// What the screen says of files that are not on disk any more (named by
// their names on disk, the first of them in full), and what became of them.
std::string GoneMessage(const std::vector<std::string>& gone, std::string_view outcome) {
  std::string text = gone.front();
  if (gone.size() > 1) text += " and " + std::to_string(gone.size() - 1) + " more";
  text += gone.size() > 1 ? " are" : " is";
  return text + " not on disk any more: " + std::string(outcome) + ".";
}

std::unique_ptr<File> Browser::WritePlayFileAt(const std::string& path, const std::string& text) {
  // Made anew each time; only the program's own file of this exact name is
  // taken away first, never a case twin of it.
  files_.remove(path);
  std::unique_ptr<File> file = files_.create_new(path, NewFileAccess::kOwnerOnly);
  if (!file || file->write(text.data(), text.size()) != text.size()) return nullptr;
  return file;
}

std::optional<Browser::WrittenPlayFile> Browser::WritePlayFile(const std::string& text) {
  std::vector<std::string> places;
  if (!settings_.PlayerDir.empty() && files_.is_users_own_directory(settings_.PlayerDir))
    places.push_back(join_path(settings_.PlayerDir, PlayFileName));
  if (std::optional<std::string> own = files_.private_directory())
    places.push_back(join_path(*own, PlayFileName));
  for (const std::string& place : places) {
    if (std::unique_ptr<File> file = WritePlayFileAt(place, text))
      return WrittenPlayFile{AbsoluteHostPath(place), std::move(file)};
  }
  return std::nullopt;
}

void Browser::Play(const BrowserEffect& effect) {
  std::vector<PlayLine> lines;
  // The files that are gone are not played, and no twin of theirs is.
  std::vector<std::string> gone;
  for (uint32_t index : effect.play_list) {
    const FileRecord* record = catalogue_.Record(index);
    if (record == nullptr) continue;
    const std::optional<std::string> path =
        CataloguedFile(record->DirIndex, catalogue_.host_name(index), record->FileName);
    if (!path) {
      gone.emplace_back(catalogue_.name_on_disk(index));
      continue;
    }
    const PlayerEntry player = settings_.PlayerFor(record->Format);
    lines.push_back({player.player, player.options, *path});
  }
  if (lines.empty()) {
    if (!gone.empty()) Tell(GoneMessage(gone, "not played"));
    return;
  }
  if (std::optional<WrittenPlayFile> play_file = WritePlayFile(PlayFileText(lines))) {
    console_.cputs(ATTR_87 CC_FF);
    const ChildResult result =
        RunChild(PlayFileCommand(lines, play_file->file->descriptor(), play_file->path),
                 settings_.ShellVMode, true);
    if (!gone.empty() && view_.message.empty()) Tell(GoneMessage(gone, "the others were played"));
    if (std::optional<std::string> failure = PlayerFailure(result, lines)) Report(*failure, "\n");
  } else {
    Tell("No place to write the play file SNPKPLAY.BAT: nothing was played.");
  }
}

void Browser::Shell() {
  RunChild({.program = settings_.Shell, .args = {settings_.Shell}}, settings_.DOSVMode, false);
}

void Browser::Delete(const BrowserEffect& effect) {
  const std::string& name = effect.host_name.empty() ? effect.file_name : effect.host_name;
  // The file that the entry was catalogued from, and no twin of it: when it
  // is gone, so is the entry, and the user is told.
  const std::optional<std::string> path =
      CataloguedFile(effect.dir_index, effect.host_name, effect.file_name);
  if (!path) {
    Tell(GoneMessage({name}, "its entry is taken off the list"));
  } else {
    // Into a trash, from where a file manager can put it back: one stray
    // key must not destroy a file. Where no trash takes it, the file and
    // its entry stay, and the user is told why.
    const TrashResult trashed = files_.move_to_trash(*path, host_.trash_dir);
    if (trashed.outcome == TrashOutcome::kKept) {
      Tell(name + " stays: no trash could take it (" + std::strerror(trashed.error) + ").");
      return;
    }
  }
  RemoveDeletedEntry(view_, catalogue_, effect.position);
  WriteDataFile(catalogue_, prepared_.Dirs, files_, prepared_.DataFilePath);
}

void Browser::Leave() {
  // The screen as the keys left it, without the help line, the cursor on the
  // row above it.
  list_.Draw();
  screen_.gotoxy(1, view_.rows, true);
  screen_.textattr(0x07);
  screen_.clreol();
  screen_.gotoxy(1, view_.rows - 1, true);
  ReinitScreen();
  if (settings_.DOSVMode != VideoModeNotSet)
    screen_.setvideomode(static_cast<uint8_t>(settings_.DOSVMode & 0xFF));
  host_.full_screen->leave_full_screen();
}

ChildResult Browser::RunChild(const ChildCommand& command, uint16_t video_mode,
                              bool change_directory) {
  if (video_mode != VideoModeNotSet) screen_.setvideomode(static_cast<uint8_t>(video_mode & 0xFF));
  const bool change = change_directory && settings_.SpawnDir && !settings_.PlayerDir.empty();
  if (change) files_.change_directory(settings_.PlayerDir);
  const ChildResult result = host_.processes->run(command);
  // Keys pressed while the child ran are not meant for the list.
  while (screen_.pollkey() != 0) {
  }
  if (change) files_.change_directory(settings_.StartupDir);
  ReinitScreen();
  if (!result.started()) {
    // A child that never ran is told as the result -1, a 16-bit value.
    char text[160];
    std::snprintf(text, sizeof text, "Spawn Error: 0x%04hX - %s", static_cast<unsigned short>(-1),
                  std::strerror(result.error));
    Report(text);
  }
  return result;
}

void Browser::Report(const std::string& text, std::string_view line_end) {
  if (host_.errors->is_terminal()) {
    Tell(text);
  } else {
    host_.errors->write(text + std::string(line_end));
  }
}

void Browser::ReinitScreen() {
  if (settings_.VMode == VideoModeNotSet) return;
  screen_.textmode(static_cast<uint8_t>(settings_.VMode & 0xFF));
  ReadScreenSize();
}

}  // namespace

int RunBrowser(BrowserHost& host, PreparedCatalogue& prepared, const PlayerSettings& settings) {
  Browser browser(host, prepared, settings);
  return browser.Run();
}

}  // namespace sonapick
