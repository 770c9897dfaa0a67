#pragma once
// One pupil's file read into what the report shows: the level, the games (only
// their summary and the last few for the chart) and the lines not understood.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/player_file.h"

namespace bilan {

struct Date {
  int year{0};
  int month{0};
  int day{0};
  auto operator<=>(const Date&) const = default;
};

// 2010-01-07, as spreadsheets and ISO 8601 want it.
std::string isoDate(const Date& date);
// 07/01/2010, as a French reader expects it.
std::string frenchDate(const Date& date);
// Exactly AAAA-MM-JJ, a day that exists; false otherwise.
bool parseIsoDate(std::string_view text, Date& date);

struct Game {
  Date date;
  std::int32_t level{0};
  std::int32_t low{0};
  std::int32_t high{0};
  std::int32_t points{0};
};

// A result line as the pupil's program writes it; the two-digit year is 2000 + yy.
bool gameFromLine(std::string_view line, Game& game);

// Games kept per pupil for the chart (and the average of the last five).
constexpr std::size_t kChartGames = 60;
constexpr std::size_t kAverageGames = 5;
// Lines not understood that are quoted in the report, per pupil.
constexpr std::size_t kQuotedLines = 3;

struct UnrecognisedLine {
  std::size_t number{0};  // from 1, as an editor counts
  std::string text;
};

struct PupilReport {
  std::string name;
  std::string problem;  // why the file could not be read whole, in French; empty when fine
  bool gone{false};     // listed, then no longer there when opened
  std::optional<std::int32_t> level;
  std::string levelText;  // line 2 as found, when it is not a number

  std::size_t games{0};  // games counted (from the --depuis date on)
  std::optional<Date> lastDate;
  std::int32_t best{0};
  std::size_t levelsWon{0};
  std::deque<Game> recent;  // the last kChartGames counted games, oldest first

  std::size_t unrecognised{0};
  std::vector<UnrecognisedLine> quoted;  // the first kQuotedLines of them

  // Mean points of the last kAverageGames games (fewer when fewer were played).
  std::optional<double> recentAverage() const;
};

// Builds a report line by line, in file order. Games before `since` are passed
// over; each counted game also goes to onGame (the per-game export).
class PupilParser {
 public:
  PupilParser(PupilReport& report, std::optional<Date> since, std::function<void(const Game&)> onGame = {});
  void line(std::string_view text);
  // After the last line: a file without a level line says so.
  void finish();

 private:
  PupilReport& report_;
  std::optional<Date> since_;
  std::function<void(const Game&)> onGame_;
  PlayerFileReader reader_;  // counts the lines, from 1 as an editor does
};

// The class as a whole, for the last row of the table.
struct ClassSummary {
  std::size_t pupils{0};
  std::size_t unreadable{0};  // pupils with a problem
  std::size_t games{0};
  std::optional<double> averageLevel;
  std::optional<Date> lastDate;
  std::optional<double> recentAverage;  // over every pupil's last games together
  std::int32_t best{0};
  std::size_t levelsWon{0};
  std::size_t unrecognised{0};
};

ClassSummary summarise(const std::vector<PupilReport>& pupils);

}  // namespace bilan
