#pragma once
// The record of how each pupil found the answers (rules/answer_record.h), as a
// class folder keeps it: one file per pupil in the private sub-folder's
// "reponses/", named as the pupil's file. Written by the program's save; read by
// the teacher's report. A pupil without a file of their own has no record that
// anyone reads.
#include <functional>
#include <string>

#include "rules/answer_record.h"

// In the private sub-folder (privateFolderName of players/class_folder.h).
inline constexpr const char* answerRecordFolderName = "reponses";

// Hands every check recorded for the pupil `name` of the class folder `directory`
// to visit, oldest first; lines that are not checks are skipped. Nothing when the
// pupil has no record yet. A record that cannot be read raises EInOutError.
void forEachCheckedExercise(const std::string& directory, const std::string& name,
                            const std::function<void(const CheckedExercise&)>& visit);
