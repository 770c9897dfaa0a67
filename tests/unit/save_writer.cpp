// One copy of the program, reduced to its saves, for the tests of many writers:
// loads the pupil's file, then records games as the program does (a game file,
// then the pupil's file as the union), showing after each what was written, as
// the window does.
//
//   save_writer DIRECTORY NAME COPY SAVES
//
// Game r of copy c is the line "1-1-10 -> Niveau 1. Nombres c à r : 1 point(s).", with
// one check in the record of answers, from c to r as well.
// A save that fails is reported on standard error and kept to be saved again, as
// the program keeps it; exits 1 if a game was never saved.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

#include "players/class_folder.h"
#include "players/file_io.h"
#include "players/game_files.h"
#include "rules/answer_record.h"
#include "rules/dates.h"
#include "rules/lines.h"
#include "rules/player_file.h"
#include "rules/errors.h"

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
  std::string loaded = load(directory, name);
  // As the program does, a game whose save failed is kept and saved again first
  // at the next save, in order: only a game that never gets saved is lost.
  std::deque<FinishedGame> waiting;
  int failures = 0;
  auto saveWaiting = [&] {
    while (!waiting.empty()) {
      try {
        const std::vector<std::string_view> lines = splitLines(loaded);
        // A game saved again keeps its id: its game file is found there.
        loaded = recordGame(directory, name, waiting.front(), lines, false);
        waiting.pop_front();
      } catch (const EInOutError& error) {
        std::fprintf(stderr, "copy %d, %zu game(s) waiting: %s\n", copy, waiting.size(), error.what());
        ++failures;
        return;
      }
    }
  };
  for (int round = 0; round < saves; ++round) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    CheckedExercise check;
    check.game = newGameId();
    check.when = recordTime(local);
    check.level = 1;
    check.start = copy;
    check.arrival = round;
    check.boxes = {"10", "20", "1", "2", "3", "6"};
    check.wrong = {true, false, false, false};
    waiting.push_back(FinishedGame{check.game, 1, resultLine("1-1-10", 1, copy, round, 1), answerRecordLine(check)});
    saveWaiting();
  }
  for (int retry = 0; retry < 10 && !waiting.empty(); ++retry) saveWaiting();
  if (failures > 0) std::fprintf(stderr, "copy %d: %d save(s) failed and were tried again\n", copy, failures);
  return waiting.empty() ? 0 : 1;
}
