/*
 * Turns one pupil's file into a PupilReport and adds up the reports of a class.
 * PupilParser::line() takes the file's lines in order: the reader classifies each line, the level
 * line is stored, lines that are not games are counted and a few are quoted, and games dated
 * before `since` are skipped. Each counted game goes through count(), which updates the totals,
 * the passed levels, the recent games, the current level run and, when charts are on, the week and
 * month groups, and then goes to onGame. finish() must follow the last line. The date helpers
 * parse and print dates and convert between dates and day numbers, which the weekly grouping
 * needs.
 */
#include "bilan/pupil_report.h"

#include <algorithm>
#include <cstdio>

#include "rules/dates.h"
#include "rules/levels.h"
#include "rules/player_file.h"

namespace bilan {

std::string isoDate(const Date& date) {
  char text[32];
  // Zero-padded: {2010, 1, 7} gives "2010-01-07".
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

std::string frenchDate(const Date& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", date.day, date.month, date.year);
  return text;
}

namespace {

// Digits at text[from, from + length), as a number; false when one is not a digit.
bool digits(std::string_view text, std::size_t from, std::size_t length, int& value) {
  value = 0;
  // text must hold at least from + length characters; parseDate's size check of 10 ensures this
  // for each call it makes.
  for (std::size_t i = from; i < from + length; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

bool isRealDay(int year, int month, int day) {
  // A day past the month's length, as daysInMonth gives it for that month and year, is refused.
  return year >= 1 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(month, year);
}

}  // namespace

bool parseDate(std::string_view text, Date& date) {
  if (text.size() != 10) return false;
  int year = 0, month = 0, day = 0;
  bool read = false;
  // The separators decide the layout: "2010-01-07" and "07/01/2010" both give {2010, 1, 7}, while
  // "2010/01/07" matches neither and is refused.
  if (text[4] == '-' && text[7] == '-')
    read = digits(text, 0, 4, year) && digits(text, 5, 2, month) && digits(text, 8, 2, day);
  else if (text[2] == '/' && text[5] == '/')
    read = digits(text, 0, 2, day) && digits(text, 3, 2, month) && digits(text, 6, 4, year);
  if (!read || !isRealDay(year, month, day)) return false;
  date = {year, month, day};
  return true;
}

// The proleptic Gregorian calendar's day count (Howard Hinnant's days_from_civil).
long dayNumber(const Date& date) {
  // January and February are counted as the last months of the year before, so a leap day falls at
  // the end of the counted year. 1970-01-01 gives 0 and 2000-03-01 gives 11017.
  const long y = date.year - (date.month <= 2 ? 1 : 0);
  // Subtracting 399 makes the division round down for negative years.
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yearOfEra = y - era * 400;
  const long dayOfYear = (153 * (date.month + (date.month > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
  const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

Date dateOfDay(long day) {
  // The inverse of dayNumber: 11017 gives back 2000-03-01. mp counts months from March, with 0 for
  // March and 11 for February.
  day += 719468;
  const long era = (day >= 0 ? day : day - 146096) / 146097;
  const long dayOfEra = day - era * 146097;
  const long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long mp = (5 * dayOfYear + 2) / 153;
  const int d = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {static_cast<int>(yearOfEra + era * 400 + (m <= 2 ? 1 : 0)), m, d};
}

bool gameFromLine(std::string_view line, Game& game) {
  ResultLineFields fields;
  if (!parseResultLine(line, fields)) return false;
  // A two-digit year of 07 becomes 2007.
  game.date = {2000 + fields.year, fields.month, fields.day};
  game.level = fields.level;
  game.low = fields.low;
  game.high = fields.high;
  game.points = fields.points;
  return true;
}

std::optional<double> LevelRun::average() const {
  if (games == 0) return std::nullopt;
  double sum = 0;
  // The ring holds the last min(games, 5) points in no particular order, which does not change
  // their sum.
  for (std::size_t i = 0; i < averaged(); ++i) sum += lastPoints[i];
  return sum / static_cast<double>(averaged());
}

std::optional<double> PupilReport::recentAverage() const {
  if (recent.empty()) return std::nullopt;
  const std::size_t count = std::min(recent.size(), kAverageGames);
  double sum = 0;
  // These are the newest games, because recent keeps the oldest first.
  for (std::size_t i = recent.size() - count; i < recent.size(); ++i) sum += recent[i].points;
  return sum / static_cast<double>(count);
}

std::size_t PupilReport::levelsGained() const {
  // count() only marks levels 1 to niveauMax, so each level adds at most 1.
  return static_cast<std::size_t>(std::count(passed.begin(), passed.end(), true));
}

PupilParser::PupilParser(PupilReport& report, std::optional<Date> since, std::function<void(const Game&)> onGame,
                         bool charts)
    : report_(report), since_(since), onGame_(std::move(onGame)), charts_(charts) {}

void PupilParser::line(std::string_view text) {
  switch (reader_.next(text)) {
    case PlayerLine::Heading:  // "Ton niveau :", which the pupil's program skips too
    case PlayerLine::ResultsHeading:
      return;
    case PlayerLine::Level: {
      std::int32_t level = 0;
      if (parseLevelLine(text, level)) {
        report_.level = level;
      } else {
        // At most 80 characters are kept, for quoting in the problem message.
        report_.levelText = std::string(text.substr(0, 80));
        report_.problem = "niveau illisible : la deuxième ligne, « " + report_.levelText + " », n'est pas un nombre";
      }
      return;
    }
    case PlayerLine::Other:
      break;
  }
  if (text.empty()) return;  // a blank line holds no game and says nothing wrong

  Game game;
  if (!gameFromLine(text, game)) {
    ++report_.unrecognised;
    // Every such line is counted, but only the first three are quoted, with the number the reader
    // gives the current line.
    if (report_.quoted.size() < kQuotedLines)
      report_.quoted.push_back({reader_.lines(), std::string(text.substr(0, 120))});
    return;
  }
  // The last game is shown even when it is older than the period counted.
  if (!report_.lastDate || game.date > *report_.lastDate) report_.lastDate = game.date;
  // Games earlier than since stop here, so they are neither counted nor passed to onGame.
  if (since_ && game.date < *since_) return;
  count(game);
  if (onGame_) onGame_(game);
}

namespace {

// Adds the game to the last group, or to a new one when start differs from its.
void addToGroup(std::vector<GameGroup>& groups, bool newGroup, const Date& start, const Game& game) {
  if (newGroup || groups.empty()) {
    groups.emplace_back();
    groups.back().start = start;
  }
  GameGroup& group = groups.back();
  // The group's first game sets best whatever its points.
  if (group.games == 0 || game.points > group.best) group.best = game.points;
  ++group.games;
  group.points += game.points;
  group.level = game.level;
}

}  // namespace

void PupilParser::count(const Game& game) {
  PupilReport& r = report_;
  ++r.games;
  // The first counted game sets best even when its points are low or negative.
  if (r.games == 1 || game.points > r.best) r.best = game.points;
  const bool passes = passesLevel(game.points);
  if (passes) {
    // The level the game was played at is the one it passes; levels outside the
    // table (a hand-edited line) gain nothing.
    if (game.level >= 1 && game.level <= niveauMax) {
      r.passed[static_cast<std::size_t>(game.level)] = true;
      // Because of >=, a later pass on the same day replaces an earlier one, in file order.
      if (!r.lastPass || game.date >= r.lastPass->date) r.lastPass = game;
    }
  }
  r.recent.push_back(game);
  // Keeps at most 60 games: the 61st counted game drops the oldest.
  if (r.recent.size() > kChartGames) r.recent.pop_front();

  // A change of level starts a new run: levels 3, 3, 4 leave a run at level 4 with 1 game.
  if (r.run.games == 0 || game.level != r.run.level) {
    r.run = LevelRun{};
    r.run.level = game.level;
  }
  ++r.run.games;
  if (passes) ++r.run.passed;
  // The ring slot is (games − 1) mod 5: the 7th game of a run overwrites slot 1.
  r.run.lastPoints[(r.run.games - 1) % kAverageGames] = game.points;
  if (!charts_) return;

  // Games often share their day with the one before: the calendar is worked out
  // once a day, and a week's Monday once a week.
  bool newWeek = false;
  // Only a change of day triggers the day-number work; games on the same day join the week already
  // found.
  if (game.date != groupedDay_) {
    groupedDay_ = game.date;
    const long day = dayNumber(game.date);
    // Day 0 (1970-01-01) gives (0 + 3) mod 7 = 3, so its Monday is day −3, which is 1969-12-29.
    const long monday = day - (day + 3) % 7;  // day 0 was a Thursday
    newWeek = r.weeks.empty() || monday != weekKey_;
    if (newWeek) {
      weekKey_ = monday;
      weekStart_ = dateOfDay(monday);
    }
  }
  addToGroup(r.weeks, newWeek, weekStart_, game);
  const Date month{game.date.year, game.date.month, 1};
  // Months are keyed on their first day; a game starts a new group only when its month differs
  // from the last group's start.
  addToGroup(r.months, r.months.empty() || r.months.back().start != month, month, game);
}

void PupilParser::finish() {
  // A problem found earlier, such as an unreadable level line, is kept instead of this message.
  if (!reader_.hasLevelLine() && report_.problem.empty())
    report_.problem = reader_.lines() == 0 ? "fichier vide" : "fichier incomplet : pas de ligne de niveau";
}

void ClassSummary::add(const PupilReport& pupil) {
  ++pupils;
  if (!pupil.problem.empty()) ++unreadable;
  // A finished pupil plays the last level again: the average stays a level of the table.
  if (pupil.level && *pupil.level >= niveauMin && *pupil.level <= niveauMax + 1) {
    levelSum_ += std::min(*pupil.level, niveauMax);
    ++levelled_;
    averageLevel = levelSum_ / static_cast<double>(levelled_);
  }
  const bool known = pupil.level && *pupil.level >= 1 && *pupil.level <= niveauMax + 1;
  // Missing or out-of-range levels go to slot 0, so every pupil is counted exactly once.
  ++byLevel[known ? static_cast<std::size_t>(*pupil.level) : 0];
  // Only pupils who have counted games can set the class best.
  if (pupil.games > 0 && (games == 0 || pupil.best > best)) best = pupil.best;
  games += pupil.games;
  if (pupil.lastDate && (!lastDate || *pupil.lastDate > *lastDate)) lastDate = pupil.lastDate;
  const std::size_t count = std::min(pupil.recent.size(), kAverageGames);
  // Each pupil's last up to five games are pooled: a pupil with 5 games and one with 2 give a mean
  // over 7 games, not a mean of two means.
  for (std::size_t i = pupil.recent.size() - count; i < pupil.recent.size(); ++i) recentSum_ += pupil.recent[i].points;
  recentCount_ += count;
  if (recentCount_ > 0) recentAverage = recentSum_ / static_cast<double>(recentCount_);
  levelsGained += pupil.levelsGained();
  unrecognised += pupil.unrecognised;
  steps.add(pupil.steps);
}

ClassSummary summarise(const std::vector<PupilReport>& pupils) {
  ClassSummary summary;
  for (const PupilReport& pupil : pupils) summary.add(pupil);
  return summary;
}

}  // namespace bilan
