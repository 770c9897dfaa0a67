#pragma once
// One pupil's file read into what the report shows: the level, a summary of the
// games, what the chart draws and the lines not understood. Everything here is
// bounded by one pupil's history, never by the class.
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bilan/steps.h"
#include "rules/levels.h"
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
// A day that exists, written AAAA-MM-JJ or JJ/MM/AAAA; false otherwise.
bool parseDate(std::string_view text, Date& date);
// Days since a fixed origin: the difference of two is the days between them.
long dayNumber(const Date& date);
Date dateOfDay(long day);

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
// Bars a chart draws at most: past this, games are grouped by week, then by month.
constexpr std::size_t kChartBars = 80;
// Lines not understood that are quoted in the report, per pupil.
constexpr std::size_t kQuotedLines = 3;

struct UnrecognisedLine {
  std::size_t number{0};  // from 1, as an editor counts
  std::string text;
};

// Games grouped for a long history: a week (from its Monday) or a month.
struct GameGroup {
  Date start;
  std::size_t games{0};
  std::int64_t points{0};
  std::int32_t best{0};
  std::int32_t level{0};  // the level of the group's last game
  double average() const { return games ? static_cast<double>(points) / static_cast<double>(games) : 0.0; }
};

// The latest games played at one level, back to the last change of level.
struct LevelRun {
  std::int32_t level{0};
  std::size_t games{0};
  std::size_t passed{0};  // games of the run that reached the passing score
  // The points of the run's last kAverageGames games, in a ring.
  std::array<std::int32_t, kAverageGames> lastPoints{};
  std::size_t averaged() const { return games < kAverageGames ? games : kAverageGames; }
  std::optional<double> average() const;
};

struct PupilReport {
  std::string name;
  std::string problem;  // why the file could not be read whole, in French; empty when fine
  bool gone{false};     // listed, then no longer there when opened
  std::optional<std::int32_t> level;
  std::string levelText;  // line 2 as found, when it is not a number

  std::size_t games{0};          // games counted (from the --depuis date on)
  std::optional<Date> lastDate;  // the latest game of the file, counted or not
  std::int32_t best{0};
  std::array<bool, niveauMax + 1> passed{};  // [L]: level L passed in a counted game
  std::deque<Game> recent;                     // the last kChartGames counted games, oldest first
  std::vector<GameGroup> weeks, months;        // every counted game, grouped
  LevelRun run;                                // the counted games at the level played last
  std::optional<Game> lastPass;                // the latest counted game that passed its level

  std::size_t unrecognised{0};
  std::vector<UnrecognisedLine> quoted;  // the first kQuotedLines of them

  StepErrors steps;  // from the record of answers, over the same period as the games

  bool finished() const { return level == niveauMax + 1; }
  // Mean points of the last kAverageGames games (fewer when fewer were played).
  std::optional<double> recentAverage() const;
  // Levels passed, each counted once: never more than the levels there are.
  std::size_t levelsGained() const;
};

// Builds a report line by line, in file order. Games before `since` are passed
// over; each counted game also goes to onGame (the per-game export). The weeks and
// months are grouped only when charts are drawn (grouping costs a calendar).
class PupilParser {
 public:
  PupilParser(PupilReport& report, std::optional<Date> since, std::function<void(const Game&)> onGame = {},
              bool charts = true);
  void line(std::string_view text);
  // After the last line: a file without a level line says so.
  void finish();

 private:
  void count(const Game& game);

  PupilReport& report_;
  std::optional<Date> since_;
  std::function<void(const Game&)> onGame_;
  bool charts_;
  PlayerFileReader reader_;  // counts the lines, from 1 as an editor does
  Date groupedDay_{};  // the day of the last game grouped, and its week
  long weekKey_{0};
  Date weekStart_{};
};

// The class as a whole, added up pupil by pupil as they are read.
struct ClassSummary {
  std::size_t pupils{0};
  std::size_t unreadable{0};  // pupils with a problem
  std::size_t games{0};
  std::optional<double> averageLevel;  // over the levels 1 to niveauMax, "fini" counting as the last
  std::optional<Date> lastDate;
  std::optional<double> recentAverage;  // over every pupil's last games together
  std::int32_t best{0};
  std::size_t levelsGained{0};
  std::size_t unrecognised{0};
  StepErrors steps;  // every pupil's together
  // Pupils by the level line of their files: [0] for none or out of range,
  // [1] to [niveauMax + 1] for the levels and the level past the last.
  std::array<std::size_t, niveauMax + 2> byLevel{};

  void add(const PupilReport& pupil);

 private:
  double levelSum_{0}, recentSum_{0};
  std::size_t levelled_{0}, recentCount_{0};
};

ClassSummary summarise(const std::vector<PupilReport>& pupils);

}  // namespace bilan
