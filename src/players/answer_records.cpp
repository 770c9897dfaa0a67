#include "players/answer_records.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "players/game_files.h"
#include "rules/lines.h"

void forEachCheckedExerciseAsKept(const std::string& directory, const std::string& name,
                                  const std::function<void(const CheckedExercise&)>& visit) {
  // The checks of each game once, from the first file that holds them: a game is
  // in its own file until that is folded into a batch, and two copies may fold
  // the same game into two batches. A game's checks follow one another in a file,
  // so the sets are asked once a game, not once a line.
  std::unordered_set<std::string> gamesSeen;
  CheckedExercise check;
  forEachKeptRecord(directory, name, [&](std::string_view text) {
    std::unordered_set<std::string> gamesHere;
    std::string current;
    bool seenBefore = false;
    LineSplitter splitter;
    auto take = [&](std::string_view line) {
      if (!parseAnswerRecordLine(line, check)) return;
      if (check.game != current) {
        current = check.game;
        seenBefore = gamesSeen.count(current) != 0;
        if (!seenBefore) gamesHere.insert(current);
      }
      if (!seenBefore) visit(check);
    };
    splitter.feed(text, take);
    splitter.finish(take);
    gamesSeen.insert(gamesHere.begin(), gamesHere.end());
  });
}

void forEachCheckedExercise(const std::string& directory, const std::string& name,
                            const std::function<void(const CheckedExercise&)>& visit) {
  std::vector<CheckedExercise> checks;
  forEachCheckedExerciseAsKept(directory, name, [&](const CheckedExercise& check) { checks.push_back(check); });
  std::stable_sort(checks.begin(), checks.end(),
                   [](const CheckedExercise& a, const CheckedExercise& b) { return a.when < b.when; });
  for (const CheckedExercise& check : checks) visit(check);
}

void forEachGameTally(const std::string& directory, const std::string& name,
                      const std::function<void(const GameTally&)>& visit) {
  // As above: each game's from the first file that holds it. The games of the last
  // file need not be remembered: no file comes after it.
  std::unordered_set<std::string> gamesSeen;
  const auto tallies = [&](const std::vector<GameTally>& read, bool last) {
    std::unordered_set<std::string> gamesHere;
    for (const GameTally& tally : read) {
      if (!gamesSeen.empty() && gamesSeen.count(tally.game)) continue;
      if (!last) gamesHere.insert(tally.game);
      visit(tally);
    }
    gamesSeen.insert(gamesHere.begin(), gamesHere.end());
  };
  CheckedExercise check;
  GameTally tally;
  const auto text = [&](std::string_view content, bool last) {
    std::unordered_set<std::string> gamesHere;
    bool seenBefore = false;
    tally = GameTally{};
    const auto flush = [&] {
      if (tally.checks > 0 && !seenBefore) visit(tally);
      tally.checks = 0;
      tally.errors = {};
    };
    LineSplitter splitter;
    const auto take = [&](std::string_view line) {
      if (!parseAnswerRecordLine(line, check)) return;
      const std::string_view day = std::string_view(check.when).substr(0, 10);
      if (check.game != tally.game || day != tally.day) {
        flush();
        if (check.game != tally.game) {
          seenBefore = gamesSeen.count(check.game) != 0;
          if (!seenBefore && !last) gamesHere.insert(check.game);
        }
        tally.game = check.game;
        tally.day.assign(day);
      }
      tally.add(check);
    };
    splitter.feed(content, take);
    splitter.finish(take);
    flush();
    gamesSeen.insert(gamesHere.begin(), gamesHere.end());
  };
  forEachKeptTallyOrRecord(directory, name, tallies, text);
}
