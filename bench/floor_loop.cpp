// The floors of the whole-process runs (bench/whole_process.sh), as a
// program of its own: bench/floor_calls.h's work for one collection.
//
//   floor_loop files DIRS_FILE            the directories listed in DIRS_FILE
//   floor_loop list DIRS_FILE DATA_FILE   (one a line), or every folder
//   floor_loop tree-files ROOT            below ROOT that does not begin
//   floor_loop tree-list ROOT DATA_FILE   with "."
//
// The files modes list the directories and read the head of each plain
// file: the floor of a first start or of one that reads every file again.
// The list modes list them and read the data file whole: the floor of a
// start that reuses its catalogue.
#include <cstdio>
#include <fstream>
#include <string>

#include "bench/floor_calls.h"

int main(int argc, char** argv) {
  using namespace sonapick::bench;
  const std::string mode = argc > 1 ? argv[1] : "";
  const bool heads = mode == "files" || mode == "tree-files";
  const bool tree = mode == "tree-files" || mode == "tree-list";
  if (argc != (heads ? 3 : 4) || (!heads && mode != "list" && mode != "tree-list")) {
    std::fprintf(stderr,
                 "usage: floor_loop files DIRS_FILE | list DIRS_FILE DATA_FILE |\n"
                 "       floor_loop tree-files ROOT | tree-list ROOT DATA_FILE\n");
    return 2;
  }
  FloorTotals totals;
  if (tree) {
    FloorListPath(argv[2], heads, true, totals);
  } else {
    std::ifstream dirs(argv[2]);
    for (std::string dir; std::getline(dirs, dir);) FloorListPath(dir, heads, false, totals);
  }
  if (!heads) FloorReadWhole(argv[3], totals);
  std::printf("%ld files in %ld directories, %llu\n", totals.files, totals.dirs,
              static_cast<unsigned long long>(totals.sum));
  return 0;
}
