#pragma once
// Every finished game is first written as a small file of its own in the class
// folder's private sub-folder, then added to the pupil's file. The pupil's file is
// rewritten as the union of what it holds and of these game files, so that a
// game a late writer dropped from it (a computer paused between reading and
// renaming, a network folder whose locks do not reach) comes back at the next save
// or start, and the teacher's report reads the same union.
//
// Where: ".zedix/parties/<pupil>/", one folder per pupil. A game file is named
// "partie.<line>.<id>": <line> is 16 hexadecimal digits drawn from its result line
// (so that a save reads only the game files whose line the pupil's file may lack),
// <id> the game's own 32 random hexadecimal digits (no other writer can make that
// name). It is made with O_EXCL, written, flushed to disk, and never rewritten:
//
//   <id> <when it was written: nanoseconds since 1970 by its writer's clock>
//   <level the pupil's file is to hold after the game>
//   <the game's result line>
//   <the record of its checked exercises, one line each (rules/answer_record.h)>
//
// Game files are folded into the pupil's record file ("lot.<id>", same folder)
// and removed only once the pupil's file holds them and they are older than
// gameFileRetentionDays by the file server's clock (the times of files it made,
// compared with each other): a writer paused for less than that is repaired.
// The writer's own time in a game file only orders the games a save puts back:
// by their date, then by that time (one writer's games in the order it played).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/answer_record.h"

// In the private sub-folder.
inline constexpr const char* gameFolderName = "parties";
inline constexpr const char* gameFilePrefix = "partie.";
inline constexpr const char* recordBatchPrefix = "lot.";

// A game file is a few kilobytes; one over this is no game of ours and is skipped.
inline constexpr std::uint64_t maxGameFileBytes = std::uint64_t{1} << 20;

// How long a game file stays once the pupil's file holds it.
inline constexpr int gameFileRetentionDays = 7;

struct FinishedGame {
  std::string id;          // 32 lower-case hexadecimal digits (newGameId)
  std::int32_t level{0};   // the level the pupil's file is to hold after it
  std::string resultLine;  // without its line feed
  std::string answers;     // record lines (answerRecordLine), each with its line feed
  std::int64_t written{0}; // set when its game file is written or read
};

// The game file's text, and reading it back (false for anything else).
std::string gameFileContent(const FinishedGame& game);
bool parseGameFile(std::string_view text, FinishedGame& game);

// The file name of a game: "partie.<line>.<id>".
std::string gameFileName(const FinishedGame& game);

// Records a finished game for the pupil `name` of the class folder `directory`:
// its game file first (once: a second call with the same id finds it there), then
// the pupil's file rewritten as the union of what it holds, the lines loaded (as
// mergedPlayerFileContent takes them), the game files, and the game. A save that
// would make the file larger than maxPlayerFileBytes is refused with "File too
// large" before anything is written. A missing pupil's file is made, unless
// mustExist ("File not found"). Where the private sub-folder cannot be used (a
// folder closed to new files, say), the file is rewritten as before, without a
// game file. Failures raise EInOutError; the game file, once written, stays.
// Returns what the pupil's file holds now, as written.
std::string recordGame(const std::string& directory, const std::string& name, const FinishedGame& game,
                const std::vector<std::string_view>& loadedLines, bool mustExist);

// The pupil's file as read (bytes) made the union with the pupil's game files, for
// a reader: unchanged when it holds them all.
void addKeptGames(const std::string& directory, const std::string& name, std::string& bytes);

// Every game file and record batch of the pupil, each handed to visit whole
// (its text); files that cannot be read are skipped.
void forEachKeptRecord(const std::string& directory, const std::string& name,
                       const std::function<void(std::string_view text)>& visit);

// The same files, for a reader that only counts the checks: a batch that opens
// with its tallies (rules/answer_record.h) is handed as those, read from its head
// without the rest; any other file as its text. last is set for the last file.
void forEachKeptTallyOrRecord(const std::string& directory, const std::string& name,
                              const std::function<void(const std::vector<GameTally>& tallies, bool last)>& tallies,
                              const std::function<void(std::string_view text, bool last)>& text);

// Folds the pupil's old game files into a record batch and removes them: those
// the pupil's file holds and that are older than gameFileRetentionDays, by the
// file server's clock (their times against that of a file made now). The batch
// is made with O_EXCL, written and flushed before anything is removed, holds the
// record of the games folded and of the batches it replaces, without the checks
// past answerRecordRetentionDays, each game's from the first file that holds it,
// and opens with their tallies; a file that cannot be read stops the folding
// (nothing is removed that is not in the new batch). Temporaries older than a
// day go too. Best effort: failures are ignored. A save runs it now and then,
// once the pupil has more than foldThreshold game files.
void tidyGameFiles(const std::string& directory, const std::string& name);
inline constexpr std::size_t foldThreshold = 32;

// At start-up: the game files and records of pupils whose file is gone are erased.
void eraseRecordsOfRemovedPupils(const std::string& directory);
