#include "players/answer_records.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "players/game_files.h"
#include "rules/lines.h"

void forEachCheckedExercise(const std::string& directory, const std::string& name,
                            const std::function<void(const CheckedExercise&)>& visit) {
  // The checks of each game once, from the first file that holds them: a game is
  // in its own file until that is folded into a batch, and two copies may fold
  // the same game into two batches.
  std::unordered_set<std::string> gamesSeen;
  std::vector<CheckedExercise> checks;
  forEachKeptRecord(directory, name, [&](std::string_view text) {
    std::unordered_set<std::string> gamesHere;
    CheckedExercise check;
    LineSplitter splitter;
    auto take = [&](std::string_view line) {
      if (!parseAnswerRecordLine(line, check)) return;
      if (gamesSeen.count(check.game) != 0) return;
      gamesHere.insert(check.game);
      checks.push_back(check);
    };
    splitter.feed(text, take);
    splitter.finish(take);
    gamesSeen.insert(gamesHere.begin(), gamesHere.end());
  });
  std::stable_sort(checks.begin(), checks.end(),
                   [](const CheckedExercise& a, const CheckedExercise& b) { return a.when < b.when; });
  for (const CheckedExercise& check : checks) visit(check);
}
