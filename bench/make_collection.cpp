// Writes a generated collection for the whole-process benchmark, with a
// configuration that catalogues it: make_collection DIR FILES DIRS PLAYER
// [tree].
// DIR/sonapick.cfg names the collection's directories (six levels below
// DIR), the mask *.* and the data file DIR/sonapick.dat; DIR/dirs.txt
// lists the directories, one a line, for the floor program. With tree, the
// files lie in DIRS folders by artist and album below DIR/music, every
// other one under a long name, and the configuration has the line
// "Tree DIR/music".
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/generated_collection.h"

int main(int argc, char** argv) {
  using namespace sonapick::bench;
  const bool tree = argc == 6 && std::string(argv[5]) == "tree";
  if (argc != 5 && !tree) {
    std::fprintf(stderr, "usage: make_collection DIR FILES DIRS PLAYER [tree]\n");
    return 2;
  }
  const std::filesystem::path root = std::filesystem::absolute(argv[1]);
  const int files = std::atoi(argv[2]);
  const int dirs = std::atoi(argv[3]);
  if (files < 1 || dirs < 1 || (dirs > 15 && !tree)) {
    std::fprintf(stderr, "make_collection: FILES at least 1, DIRS 1 to 15 (more with tree)\n");
    return 2;
  }
  std::filesystem::remove_all(root);
  if (tree) {
    WriteTreeCollection(root, files, dirs);
  } else {
    WriteCollection(root, files, dirs);
  }

  std::ofstream config(root / "sonapick.cfg");
  config << "Player " << argv[4] << "\n";
  // Every file: there are more kinds than a configuration may name masks.
  config << "Mask *.*\n";
  std::ofstream list(root / "dirs.txt");
  if (tree) {
    config << "Tree " << (root / "music").string() << "\n";
    list << (root / "music").string() << "\n";
  } else {
    for (const auto& dir : CollectionDirectories(root, dirs)) {
      config << "Dir " << dir.string() << "\n";
      list << dir.string() << "\n";
    }
  }
  config << "DataFile " << (root / "sonapick.dat").string() << "\n";
  return config && list ? 0 : 1;
}
