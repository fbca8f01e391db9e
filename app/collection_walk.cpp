#include "app/collection_walk.h"

#include <algorithm>

#include "platform/files/paths.h"

namespace sonapick {

OwnFile OwnFileAt(const std::string& path) {
  return {std::string(split_last_component(path).name), path};
}

MaskSet::MaskSet(const std::vector<std::string>& masks) {
  for (const std::string& text : masks) {
    const bool literal = text.find_first_of("*?") == std::string::npos;
    Mask mask{literal, dos_upper(text), text, DosPattern(dos_eleven(text))};
    needs_dos_names_ = needs_dos_names_ || literal || mask.pattern.needs_name();
    masks_.push_back(std::move(mask));
  }
}

size_t WalkedDirectory::file_count() const {
  size_t count = 0;
  for (const std::vector<WalkedFile>& files : by_mask) count += files.size();
  return count;
}

CollectionWalk::CollectionWalk(FileSystem& fs, const MaskSet& masks, std::vector<OwnFile> own,
                               bool dos_names)
    : fs_(fs), masks_(masks), own_(std::move(own)), dos_names_(dos_names) {}

CollectionWalk::Read CollectionWalk::read_directory(const std::string& dir, WalkedDirectory& found,
                                                    std::vector<std::string>* folders) {
  found.path = dir;
  found.by_mask.assign(masks_.size(), {});
  struct Listed {
    std::string dos_name, host_name;
    DosEleven form;
  };
  std::vector<Listed> files;
  unsigned flags = kScanFiles;
  if (dos_names_) flags |= kScanDosNames;
  if (folders) flags |= kScanFolders;
  const std::optional<DirectoryId> id =
      fs_.scan_directory(stored_dir_path(dir), flags, [&](const ScanEntry& entry) {
        if (entry.folder) {
          folders->emplace_back(entry.host_name);
          return;
        }
        for (const OwnFile& own : own_) {
          if (entry.host_name == own.host_name &&
              fs_.same_file(join_path(dir, entry.host_name), own.path))
            return;
        }
        files.push_back({std::string(entry.dos_name), std::string(entry.host_name),
                         dos_names_ ? *entry.dos_form : dos_extension_form(entry.host_name)});
      });
  if (!id) return Read::kUnreadable;
  // Only a tree's folders are walked once: a Dir line reads its directory
  // as often as it is named, as it always has.
  if (folders && !walked_.insert({id->device, id->inode}).second) {
    folders->clear();
    return Read::kWalkedAlready;
  }
  for (size_t m = 0; m < masks_.masks_.size(); ++m) {
    const MaskSet::Mask& mask = masks_.masks_[m];
    std::vector<WalkedFile>& matched = found.by_mask[m];
    if (!mask.literal) {
      for (const Listed& file : files)
        if (mask.pattern.matches(file.form)) matched.push_back({file.dos_name, file.host_name});
      continue;
    }
    // The one file a name gives: its exact host name, else the file whose
    // DOS name it is, else the first host name equal without regard to case.
    const Listed* pick = nullptr;
    for (const Listed& file : files)
      if (file.host_name == mask.text) pick = &file;
    for (const Listed& file : files)
      if (!pick && file.dos_name == mask.upper) pick = &file;
    for (const Listed& file : files)
      if (!pick && dos_upper(file.host_name) == mask.upper) pick = &file;
    if (pick) matched.push_back({pick->dos_name, pick->host_name});
  }
  if (folders) std::sort(folders->begin(), folders->end());
  return Read::kRead;
}

void CollectionWalk::walk_line(const std::string& dir, bool tree,
                               const std::function<void(const WalkedDirectory&)>& each,
                               const std::function<void(const std::string&)>& unreadable) {
  WalkedDirectory found;
  if (!tree) {
    // As configured, readable or not, and however often it is named.
    read_directory(dir, found, nullptr);
    each(found);
    return;
  }
  // Depth first, each folder before the folders below it: a stack of the
  // folders still to walk, the next one on top.
  std::vector<std::string> pending = {dir};
  std::vector<std::string> folders;
  bool root = true;
  while (!pending.empty()) {
    const std::string path = std::move(pending.back());
    pending.pop_back();
    folders.clear();
    const Read read = read_directory(path, found, &folders);
    // The line's own directory missing reads as an empty one, as for a Dir
    // line; a folder that the walk found and cannot list is said.
    if (read == Read::kUnreadable && !root) unreadable(path);
    root = false;
    if (read != Read::kRead) continue;
    if (found.file_count() > 0) each(found);
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
      pending.push_back(join_path(path, *folder));
  }
}

}  // namespace sonapick
