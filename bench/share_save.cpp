// A game's save on a network share against g_file_set_contents_full of the same
// bytes over the same mount, driven by share_bench.py (see bench/README.md):
//
//   share_save FOLDER ROUNDS
//
// Each round saves one game of the pupil "Partage" as the program does it (its
// game file, then the pupil's file rewritten as the union with what it holds and
// the game files; what was written is what the window shows next), and writes the same bytes to "Temoin" with
// g_file_set_contents_full (consistent and durable: temporary, fsync, rename); in
// alternating order. Prints one line per round: "ROUND SAVE-MS PLAIN-MS".
// Around each of the two it checks for "/zedix-share-bench/begin <what>" and
// "/zedix-share-bench/end <what>", names that exist nowhere, so that a trace
// (strace) of the run can be cut into single saves.
#include <glib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "players/class_folder.h"
#include "players/file_io.h"
#include "players/game_files.h"
#include "rules/errors.h"
#include "rules/lines.h"
#include "rules/player_file.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string load(const std::string& directory, const std::string& name) {
  std::string text;
  readPlayerFile(directory, name, [&text](std::string_view chunk) { text.append(chunk); });
  return text;
}

void mark(const char* where, const char* what) {
  const std::string path = std::string("/zedix-share-bench/") + where + " " + what;
  (void)access(path.c_str(), F_OK);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string directory = argv[1], name = "Partage";
  const std::string plainPath = directory + "Temoin";
  const int rounds = std::atoi(argv[2]);
  writeWholeFile(directory, name, newPlayerFileContent("1"));
  std::string loaded = load(directory, name);
  for (int round = 0; round < rounds; ++round) {
    const std::string line = resultLine("1-1-10", 1, 20, 100 + round, 1);
    // The same bytes as the pupil's file after this round's game.
    const std::string content = rewrittenPlayerFileContent(1, splitLines(loaded), line);
    double saveMs = 0, plainMs = 0;
    auto save = [&] {
      mark("begin", "save");
      const auto start = Clock::now();
      const std::vector<std::string_view> lines = splitLines(loaded);
      loaded = recordGame(directory, name, FinishedGame{newGameId(), 1, line, ""}, lines, false);
      saveMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      mark("end", "save");
    };
    auto plain = [&] {
      mark("begin", "plain");
      const auto start = Clock::now();
      if (!g_file_set_contents_full(plainPath.c_str(), content.data(), static_cast<gssize>(content.size()),
                                    static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT |
                                                                       G_FILE_SET_CONTENTS_DURABLE),
                                    0666, nullptr)) {
        std::fprintf(stderr, "g_file_set_contents_full failed\n");
        std::exit(1);
      }
      plainMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      mark("end", "plain");
    };
    try {
      if (round % 2 == 0) {
        plain();
        save();
      } else {
        save();
        plain();
      }
    } catch (const EInOutError& error) {
      std::fprintf(stderr, "round %d: %s\n", round, error.what());
      return 1;
    }
    std::printf("%d %.3f %.3f\n", round, saveMs, plainMs);
    std::fflush(stdout);
  }
  return 0;
}
