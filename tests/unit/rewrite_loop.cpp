// A writer for the tests to kill: rewrites one pupil's file through the program's
// own rewrite, with two contents in turn, until it is killed. A small program of
// its own, so that starting it costs the same whatever the size of the test.
//
//   rewrite_loop DIRECTORY NAME FILE-A FILE-B
//
// Writes "r" to its standard output once it is about to write.
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "players/class_folder.h"

namespace {
std::string contentOf(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  const std::string contents[] = {contentOf(argv[3]), contentOf(argv[4])};
  if (write(STDOUT_FILENO, "r", 1) != 1) return 1;
  for (unsigned round = 0;; ++round) writeWholeFile(argv[1], argv[2], contents[round % 2]);
}
