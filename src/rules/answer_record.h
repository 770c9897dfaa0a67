#pragma once
// The record of how each answer was found: one line per check of an exercise
// ("Vérifier" or Enter), kept in the class folder's private sub-folder for the
// teacher's report. The pupil's own file is not touched by it.
//
// A line, fields separated by one tab, ending with one line feed:
//
//   R1 <game> <when> <level> <start> <arrival> <ten1> <ten2> <jump1> <jump2> <jump3> <answer> <wrong>
//
//   game     the game's id: 32 lower-case hexadecimal digits, drawn at random when
//            the game is recorded; every check of one game carries the same id
//   when     local time of the check, "2026-12-17T10:04:31"
//   level    the level played, start and arrival the exercise's two numbers (decimal)
//   ten1..answer  what the boxes held, as typed: Edit3 (the ten above the start),
//            Edit4 (the ten below the arrival), Edit6, Edit7, Edit8 (the three
//            jumps) and Edit1 (the difference); a backslash, tab, line feed or
//            carriage return in them is written \\, \t, \n, \r
//   wrong    four characters, '1' for wrong and '0' for right, in the order first
//            jump, second jump, third jump, difference, as the program judged them
//
// Anything else (another first field, a field missing or extra, a number that is
// not one) is not a line of the record and is skipped by readers.
#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

// The steps of the Z, in the order of the wrong flags.
enum class ZStep { FirstJump = 0, SecondJump = 1, ThirdJump = 2, Difference = 3 };
inline constexpr int zStepCount = 4;

// The boxes of one check, in the order of the line.
enum class ZBox { FirstTen = 0, SecondTen = 1, FirstJump = 2, SecondJump = 3, ThirdJump = 4, Answer = 5 };
inline constexpr int zBoxCount = 6;

struct CheckedExercise {
  std::string game;  // 32 lower-case hex digits
  std::string when;  // "YYYY-MM-DDTHH:MM:SS", local time
  std::int32_t level{0};
  std::int32_t start{0};
  std::int32_t arrival{0};
  std::array<std::string, zBoxCount> boxes;
  std::array<bool, zStepCount> wrong{};

  bool isWrong(ZStep step) const { return wrong[static_cast<int>(step)]; }
  const std::string& box(ZBox which) const { return boxes[static_cast<int>(which)]; }
};

// The errors a check counts at each step of the Z: a wrong jump at that jump; a
// wrong difference at the addition only when the three jumps were right (otherwise
// it carries a jump's error, already counted).
std::array<bool, zStepCount> stepErrors(const CheckedExercise& check);

// The line for a check, with its line feed.
std::string answerRecordLine(const CheckedExercise& check);

// Reads back a line that answerRecordLine wrote (with or without its line feed).
// False for anything else, check then unspecified.
bool parseAnswerRecordLine(std::string_view line, CheckedExercise& check);

// A new game id: 32 lower-case hex digits from the system's random source.
std::string newGameId();

// "2026-12-17T10:04:31" for a local time.
std::string recordTime(const std::tm& local);

// How long checks are kept: a school year and a half. Older ones are dropped at the
// next write of the record.
inline constexpr int answerRecordRetentionDays = 548;

// True when a check made at `when` ("YYYY-MM-DDTHH:MM:SS") is older than the
// retention on the local date `today`. A time that cannot be read is kept.
bool isPastRetention(std::string_view when, const std::tm& today);

// A game's checks of one day, counted: what a report needs of them without their
// lines. A record batch opens with the tallies of the checks it holds:
//
//   C1 <number of tally lines that follow>
//   T1 <game> <day> <checks> <errors at the first jump> <second jump> <third jump> <addition>
//
// fields separated by one tab, each line ending with one line feed; <day> is the
// first ten characters of the checks' time ("2026-12-17"), the errors counted as
// stepErrors counts them. A game has a tally line for each day it has checks on.
// Readers that want the checks themselves skip these lines; a batch whose tallies
// are missing, short or unreadable is counted from its check lines.
struct GameTally {
  std::string game;  // 32 lower-case hex digits
  std::string day;   // "YYYY-MM-DD"
  std::uint32_t checks{0};
  std::array<std::uint32_t, zStepCount> errors{};

  void add(const CheckedExercise& check);
};

// "C1\t<count>\n", and reading it back (false for anything else).
std::string tallyHeaderLine(std::size_t count);
bool parseTallyHeaderLine(std::string_view line, std::size_t& count);

// The line of a tally, with its line feed, and reading it back (with or without its
// line feed; false for anything else, tally then unspecified).
std::string gameTallyLine(const GameTally& tally);
bool parseGameTallyLine(std::string_view line, GameTally& tally);
