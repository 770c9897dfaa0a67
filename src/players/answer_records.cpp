/*
 * Reads a pupil's answer records file by file, through the kept-record walkers of game_files, and
 * keeps each game's lines only from the first file that holds it, driving FirstFileOfEachGame as
 * startFile, then takes per line, then endFile. forEachCheckedExercise buffers the taken checks
 * and sorts them by time before visiting; forEachGameTally streams, using stored tallies when
 * given and otherwise folding lines into a tally per game and day.
 */
#include "players/answer_records.h"

#include <algorithm>
#include <vector>

#include "players/game_files.h"
#include "rules/lines.h"

void FirstFileOfEachGame::startFile(bool last) {
  last_ = last;
  current_.clear();  // a game's answer in the file before is not this file's
}

bool FirstFileOfEachGame::takes(const std::string& game) {
  if (game != current_) {
    current_ = game;
    // Taken unless an earlier file already gave this game; the empty test skips hashing while the
    // first file is read.
    currentTaken_ = earlier_.empty() || earlier_.count(game) == 0;
    if (currentTaken_ && !last_) here_.insert(game);
  }
  return currentTaken_;
}

void FirstFileOfEachGame::endFile() {
  earlier_.insert(here_.begin(), here_.end());
  here_.clear();
}

void forEachCheckedExercise(const std::string& directory, const std::string& name,
                            const std::function<void(const CheckedExercise&)>& visit) {
  std::vector<CheckedExercise> checks;
  FirstFileOfEachGame once;
  CheckedExercise check;
  forEachKeptRecord(directory, name, [&](std::string_view text) {
    once.startFile();
    LineSplitter splitter;
    auto take = [&](std::string_view line) {
      if (parseAnswerRecordLine(line, check) && once.takes(check.game)) checks.push_back(check);
    };
    splitter.feed(text, take);
    splitter.finish(take);
    once.endFile();
  });
  // Stable, so checks with equal times stay in file order.
  std::stable_sort(checks.begin(), checks.end(),
                   [](const CheckedExercise& a, const CheckedExercise& b) { return a.when < b.when; });
  for (const CheckedExercise& sorted : checks) visit(sorted);
}

void forEachGameTally(const std::string& directory, const std::string& name,
                      const std::function<void(const GameTally&)>& visit) {
  FirstFileOfEachGame once;
  const auto tallies = [&](const std::vector<GameTally>& read, bool last) {
    once.startFile(last);
    for (const GameTally& tally : read)
      if (once.takes(tally.game)) visit(tally);
    once.endFile();
  };
  CheckedExercise check;
  GameTally tally;
  const auto text = [&](std::string_view content, bool last) {
    once.startFile(last);
    // Reset per file, so a tally never spans two files.
    tally = GameTally{};
    const auto flush = [&] {
      if (tally.checks > 0) visit(tally);
      tally.checks = 0;
      tally.errors = {};
    };
    LineSplitter splitter;
    const auto take = [&](std::string_view line) {
      if (!parseAnswerRecordLine(line, check) || !once.takes(check.game)) return;
      const std::string_view day = std::string_view(check.when).substr(0, 10);
      // A change of game or of day closes the tally: one game's checks over two days give two
      // tallies.
      if (check.game != tally.game || day != tally.day) {
        flush();
        tally.game = check.game;
        tally.day.assign(day);
      }
      tally.add(check);
    };
    splitter.feed(content, take);
    splitter.finish(take);
    flush();
    once.endFile();
  };
  forEachKeptTallyOrRecord(directory, name, tallies, text);
}
