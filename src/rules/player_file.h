#pragma once
// A pupil's file, as both programs write and read it: a heading, the level on the
// second line, the results heading, then one result line per game played.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/lines.h"

inline constexpr std::string_view levelHeading = "Ton niveau :";
inline constexpr std::string_view resultsHeading = "Tes résultats :";
// Lines are counted from 0 here: the heading is line 0, the level line 1.
inline constexpr std::size_t levelLineIndex = 1;

// What a line of a player file is, by its place in the file.
enum class PlayerLine {
  Heading,         // the first line, whatever it holds
  Level,           // the second line
  ResultsHeading,  // the third line, when it is the results heading
  Other,           // a result line, or anything else written there
};

// Reads a player file line after line and says what each line is. The one reader of
// the layout: the pupils' program loading a file and the teacher's report both use it.
class PlayerFileReader {
 public:
  // Cuts a chunk of the file into lines; visit(PlayerLine, std::string_view) for each.
  template <class Visit>
  void feed(std::string_view chunk, Visit&& visit) {
    splitter_.feed(chunk, [&](std::string_view text) { visit(next(text), text); });
  }
  // After the last chunk: a last line without an ending.
  template <class Visit>
  void finish(Visit&& visit) {
    splitter_.finish([&](std::string_view text) { visit(next(text), text); });
  }
  // A whole line, for a caller that cuts the lines itself.
  PlayerLine next(std::string_view text);

  std::size_t lines() const { return lines_; }
  bool hasLevelLine() const { return lines_ > levelLineIndex; }

 private:
  LineSplitter splitter_;
  std::size_t lines_{0};
};

// A new pupil's file: the heading, the level line, the results heading.
std::string newPlayerFileContent(const std::string& levelText);

// A rewritten file: the heading and the level, the older lines (the items after
// the first two of the loaded file), then the new result line.
std::string rewrittenPlayerFileContent(std::int32_t level, const std::vector<std::string_view>& loadedLines,
                                       const std::string& resultLine);

// The file rewritten under its lock, from the lines loaded and what the file holds
// now. While it still holds what was loaded (or nothing to read), it is made from
// the loaded lines, as above. Otherwise (another copy wrote it since, or it was
// emptied or cut short) no result line that either holds is dropped: the file's
// lines, then those of the loaded list that the file no longer has (as many times
// as the list has them), then the result line; the level is this game's, unless
// the file now holds a higher one.
std::string mergedPlayerFileContent(std::int32_t level, const std::vector<std::string_view>& loadedLines,
                                    std::optional<std::string_view> current, const std::string& resultLine);

// A game kept in a file of its own beside the pupil's file, until the pupil's
// file is known to hold it: the level its writer gave the pupil, and its line.
struct KeptGame {
  std::string_view line;
  std::int32_t level{0};
};

// The pupil's file as the union of what it holds (and the lines loaded, as
// mergedPlayerFileContent takes them) and the games kept beside it, counted as a
// multiset: a line that n kept games carry and the file holds m times is written
// max(n, m) times, so a game played twice stays twice and a game the file already
// holds is not doubled. The lines the file lacks come after its own, in the order
// given, then newGame when it is not empty (a game just played, which no file can
// hold yet). The level is the file's (or this game's, as mergedPlayerFileContent
// decides it), raised to that of any kept game the file lacked. A last line
// without its line feed that is no result line is a read cut short (a network
// folder's stale view) and is dropped: the games it held come back from their own
// files. heldCount, when given, receives for each kept game whether the file held it.
std::string unionPlayerFileContent(std::int32_t level, const std::vector<std::string_view>& loadedLines,
                                   std::optional<std::string_view> current, const std::vector<KeptGame>& kept,
                                   const std::string& newGame, std::vector<bool>* held = nullptr);

// "7-1-10 -> Niveau 3. Nombres 20 à 109 : 12 point(s)."
std::string resultLine(const std::string& date, std::int32_t level, std::int32_t low, std::int32_t high,
                       std::int32_t points);

// The pieces of a result line, as resultLine writes them: the date's day, month
// and two-digit year, the level played, the number range and the points.
struct ResultLineFields {
  int day{0};
  int month{0};
  int year{0};  // the two digits: 0 to 99
  std::int32_t level{0};
  std::int32_t low{0};
  std::int32_t high{0};
  std::int32_t points{0};
};

// Reads back a line that resultLine wrote: exactly that form, numbers in decimal as
// written (no leading zeros or "+"), a date that exists (day-month-yy). Anything else
// gives false, fields untouched.
bool parseResultLine(std::string_view line, ResultLineFields& fields);

// The level line (line 2 of a player file) as the pupils' program reads it: a
// decimal integer as strToInt takes it. False when it is not one.
bool parseLevelLine(std::string_view line, std::int32_t& level);

