// Generated music files for the benchmarks: the demo collection's files, one
// of each kind the readers handle, and a collection of them spread over
// directories that lie several levels deep, as a user's music tends to.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "demo/byte_image.h"
#include "demo/demo_files.h"

namespace sonapick::bench {

// The kinds of file: the demo collection's files (every format, sized like
// the small end of real collections), without the support files.
inline const std::vector<demo::DemoFile>& Kinds() {
  static const std::vector<demo::DemoFile> kinds = [] {
    std::vector<demo::DemoFile> files;
    for (demo::DemoFile& f : demo::DemoCollection())
      if (!f.support) files.push_back(std::move(f));
    return files;
  }();
  return kinds;
}

inline int KindCount() {
  return static_cast<int>(Kinds().size());
}

// Kind k's extension: its demo file's, upper case, at most 3 characters.
inline std::string KindExtension(int kind) {
  const std::string& name = Kinds()[static_cast<size_t>(kind % KindCount())].name;
  std::string extension = name.substr(name.rfind('.') + 1, 3);
  for (char& c : extension)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return extension;
}

inline const ByteImage& GeneratedFile(int kind) {
  return Kinds()[static_cast<size_t>(kind % KindCount())].bytes;
}

// The directories of a collection: root/music/by/kind/and/year/dNN, six
// levels below root.
inline std::vector<std::filesystem::path> CollectionDirectories(const std::filesystem::path& root,
                                                                int dirs) {
  std::vector<std::filesystem::path> out;
  for (int d = 0; d < dirs; ++d) {
    char name[16];
    std::snprintf(name, sizeof name, "d%02d", d);
    out.push_back(root / "music" / "by" / "kind" / "and" / "year" / name);
  }
  return out;
}

// Writes files files over dirs directories below root, kinds in turn, named
// F00000.MOD and so on; the file names, directory by directory.
inline std::vector<std::vector<std::string>> WriteCollection(const std::filesystem::path& root,
                                                             int files, int dirs) {
  std::vector<std::filesystem::path> where = CollectionDirectories(root, dirs);
  std::vector<std::vector<std::string>> names(where.size());
  for (const auto& dir : where) std::filesystem::create_directories(dir);
  for (int n = 0; n < files; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "F%05d.%s", n, KindExtension(n).c_str());
    const ByteImage& bytes = GeneratedFile(n);
    const size_t d = static_cast<size_t>(n) % where.size();
    std::ofstream out(where[d] / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.bytes().data()),
              static_cast<std::streamsize>(bytes.size()));
    names[d].push_back(name);
  }
  return names;
}

// The folders of a collection kept by artist and album, as a Tree line
// reads it: root/music/artistNNNN/albumN, five albums an artist.
inline std::vector<std::filesystem::path> TreeDirectories(const std::filesystem::path& root,
                                                          int dirs) {
  std::vector<std::filesystem::path> out;
  for (int d = 0; d < dirs; ++d) {
    char artist[32];
    std::snprintf(artist, sizeof artist, "artist%04d", d / 5);
    out.push_back(root / "music" / artist / ("album" + std::to_string(d % 5)));
  }
  return out;
}

// Writes files files over the folders of TreeDirectories, kinds in turn;
// every other file has a long name with blanks, as users name them.
inline void WriteTreeCollection(const std::filesystem::path& root, int files, int dirs) {
  const std::vector<std::filesystem::path> where = TreeDirectories(root, dirs);
  for (const auto& dir : where) std::filesystem::create_directories(dir);
  for (int n = 0; n < files; ++n) {
    char name[64];
    if (n % 2 == 0) {
      std::snprintf(name, sizeof name, "F%05d.%s", n, KindExtension(n).c_str());
    } else {
      std::snprintf(name, sizeof name, "Track %05d - a long name.%s", n, KindExtension(n).c_str());
    }
    const ByteImage& bytes = GeneratedFile(n);
    std::ofstream out(where[static_cast<size_t>(n) % where.size()] / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.bytes().data()),
              static_cast<std::streamsize>(bytes.size()));
  }
}

}  // namespace sonapick::bench
