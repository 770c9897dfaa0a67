#pragma once
// The record of how each pupil found the answers (rules/answer_record.h), as a
// class folder keeps it: with each game in its game file, then folded into the
// pupil's record batches, all in the pupil's folder of the private sub-folder
// (players/game_files.h). Written by the program's save; read by the teacher's
// report. A pupil without a file of their own has no record that anyone reads,
// and it is erased at the next start.
#include <functional>
#include <string>
#include <unordered_set>

#include "rules/answer_record.h"

// In the private sub-folder: a record file per pupil, named as the pupil's file,
// read before the game folder's (records written there whole, by hand or by a
// tool, are read as the oldest).
inline constexpr const char* answerRecordFolderName = "reponses";

// Hands every check recorded for the pupil `name` of the class folder `directory`
// to visit, oldest first, each game's once; lines that are not checks are
// skipped. Nothing when the pupil has no record yet; a file of the record that
// cannot be read is skipped.
void forEachCheckedExercise(const std::string& directory, const std::string& name,
                            const std::function<void(const CheckedExercise&)>& visit);


// The same checks counted, a tally per game and day, each game's once: from the
// tallies a batch opens with where it has them, without reading its lines; from
// the lines elsewhere. For the teacher's report over a whole school.
void forEachGameTally(const std::string& directory, const std::string& name,
                      const std::function<void(const GameTally&)>& visit);

// Which checks a reader takes: each game's from the first file of the pupil's
// record that holds them. A game is in its own file until it is folded into a
// batch, and two copies may fold the same game into two batches. A game's checks
// follow one another in a file, so a game is looked up once, not once a check.
class FirstFileOfEachGame {
 public:
  // A new file. The games of the last one need not be remembered.
  void startFile(bool last = false);
  // Whether the checks of this game in the file being read are taken.
  bool takes(const std::string& game);
  // The file is read: the games taken from it are not taken from later files.
  void endFile();

 private:
  std::unordered_set<std::string> earlier_, here_;
  std::string current_;
  bool currentTaken_{false};
  bool last_{false};
};
