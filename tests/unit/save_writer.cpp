// One copy of the program, reduced to its saves, for the tests of many writers:
// loads the pupil's file, then records games through the program's own rewrite
// and merge, reloading the file after each as the window does.
//
//   save_writer DIRECTORY NAME COPY SAVES
//
// Game r of copy c is the line "1-1-10 -> Niveau 1. Nombres c à r : 1 point(s).".
// A save that fails is reported on standard error and counted; exits 1 if any did.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "players/class_folder.h"
#include "players/file_io.h"
#include "players/player_text.h"
#include "widgets/errors.h"

namespace {
std::string load(const std::string& directory, const std::string& name) {
  std::string text;
  readPlayerFile(directory, name, [&text](std::string_view chunk) { text.append(chunk); });
  return text;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  const std::string directory = argv[1], name = argv[2];
  const int copy = std::atoi(argv[3]), saves = std::atoi(argv[4]);
  int failures = 0;
  std::string loaded = load(directory, name);
  for (int round = 0; round < saves; ++round) {
    const std::string line = resultLine("1-1-10", 1, copy, round, 1);
    try {
      const std::vector<std::string_view> lines = splitLines(loaded);
      rewriteFile(directory, name, [&](std::optional<std::string_view> current) {
        return mergedPlayerFileContent(1, lines, current, line);
      });
      loaded = load(directory, name);
    } catch (const widgets::EInOutError& error) {
      std::fprintf(stderr, "copy %d, game %d: %s\n", copy, round, error.what());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
