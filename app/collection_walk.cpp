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
    needs_forms_ = needs_forms_ || literal || !mask.pattern.matches_all();
    masks_.push_back(std::move(mask));
  }
}

size_t WalkedDirectory::file_count() const {
  size_t count = 0;
  for (size_t n : counts) count += n;
  return count;
}

CollectionWalk::CollectionWalk(FileSystem& fs, const MaskSet& masks, std::vector<OwnFile> own,
                               Files files)
    : fs_(fs),
      masks_(masks),
      own_(std::move(own)),
      keep_files_(files == kKeepFiles),
      dos_names_(keep_files_ || masks.needs_dos_names()),
      count_only_(!keep_files_ && !masks.needs_forms()) {}

CollectionWalk::Read CollectionWalk::read_directory(const std::string& dir, WalkedDirectory& found,
                                                    std::vector<std::string>* folders) {
  found.path = dir;
  found.counts.assign(masks_.size(), 0);
  found.by_mask.resize(keep_files_ ? masks_.size() : 0);
  for (std::vector<WalkedFile>& files : found.by_mask) files.clear();
  names_.clear();
  listed_.clear();
  unlisted_ = 0;
  const auto add_name = [this](std::string_view name) {
    names_.append(name);
    return static_cast<uint32_t>(names_.size() - name.size());
  };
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
        if (count_only_) {
          ++unlisted_;
          return;
        }
        Listed file;
        file.dos_at = add_name(entry.dos_name);
        file.dos_size = static_cast<uint32_t>(entry.dos_name.size());
        file.host_at = add_name(entry.host_name);
        file.host_size = static_cast<uint32_t>(entry.host_name.size());
        file.form = dos_names_ ? *entry.dos_form : dos_extension_form(entry.host_name);
        listed_.push_back(file);
      });
  if (!id) return Read::kUnreadable;
  // Only a tree's folders are walked once: a Dir line reads its directory
  // as often as it is named, as it always has.
  if (folders && !walked_.insert({id->device, id->inode}).second) {
    folders->clear();
    return Read::kWalkedAlready;
  }
  if (count_only_) {
    // Every mask matches every file.
    found.counts.assign(masks_.size(), unlisted_);
    if (folders) std::sort(folders->begin(), folders->end());
    return Read::kRead;
  }
  const std::string_view names = names_;
  const auto dos_of = [&](const Listed& file) { return names.substr(file.dos_at, file.dos_size); };
  const auto host_of = [&](const Listed& file) {
    return names.substr(file.host_at, file.host_size);
  };
  for (size_t m = 0; m < masks_.masks_.size(); ++m) {
    const MaskSet::Mask& mask = masks_.masks_[m];
    const auto take = [&](const Listed& file) {
      ++found.counts[m];
      if (keep_files_) found.by_mask[m].push_back({dos_of(file), host_of(file)});
    };
    if (!mask.literal) {
      for (const Listed& file : listed_)
        if (mask.pattern.matches(file.form)) take(file);
      continue;
    }
    // The one file a name gives: its exact host name, else the file whose
    // DOS name it is, else the first host name equal without regard to case.
    const Listed* pick = nullptr;
    for (const Listed& file : listed_)
      if (host_of(file) == mask.text) pick = &file;
    for (const Listed& file : listed_)
      if (!pick && dos_of(file) == mask.upper) pick = &file;
    for (const Listed& file : listed_)
      if (!pick && dos_upper(host_of(file)) == mask.upper) pick = &file;
    if (pick) take(*pick);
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
