#pragma once
// The record of how each pupil found the answers (rules/answer_record.h), as a
// class folder keeps it: with each game in its game file, then folded into the
// pupil's record batches, all in the pupil's folder of the private sub-folder
// (players/game_files.h). Written by the program's save; read by the teacher's
// report. A pupil without a file of their own has no record that anyone reads,
// and it is erased at the next start.
#include <functional>
#include <string>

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

// The same checks, each game's once, in the order the files keep them (not by time):
// for readers that only count them, without holding a pupil's whole record.
void forEachCheckedExerciseAsKept(const std::string& directory, const std::string& name,
                                  const std::function<void(const CheckedExercise&)>& visit);

// The same checks counted, a tally per game and day, each game's once: from the
// tallies a batch opens with where it has them, without reading its lines; from
// the lines elsewhere. For the teacher's report over a whole school.
void forEachGameTally(const std::string& directory, const std::string& name,
                      const std::function<void(const GameTally&)>& visit);
