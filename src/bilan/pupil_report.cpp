#include "bilan/pupil_report.h"

#include <cstdio>

#include "rules/dates.h"
#include "rules/levels.h"
#include "rules/player_file.h"

namespace bilan {

std::string isoDate(const Date& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

std::string frenchDate(const Date& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", date.day, date.month, date.year);
  return text;
}

bool parseIsoDate(std::string_view text, Date& date) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  int parts[3] = {0, 0, 0};
  const std::size_t starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
  for (int i = 0; i < 3; ++i)
    for (std::size_t j = starts[i]; j < starts[i] + lengths[i]; ++j) {
      if (text[j] < '0' || text[j] > '9') return false;
      parts[i] = parts[i] * 10 + (text[j] - '0');
    }
  if (parts[0] < 1 || parts[1] < 1 || parts[1] > 12 || parts[2] < 1) return false;
  if (parts[2] > daysInMonth(parts[1], parts[0])) return false;
  date = {parts[0], parts[1], parts[2]};
  return true;
}

bool gameFromLine(std::string_view line, Game& game) {
  ResultLineFields fields;
  if (!parseResultLine(line, fields)) return false;
  game.date = {2000 + fields.year, fields.month, fields.day};
  game.level = fields.level;
  game.low = fields.low;
  game.high = fields.high;
  game.points = fields.points;
  return true;
}

std::optional<double> PupilReport::recentAverage() const {
  if (recent.empty()) return std::nullopt;
  const std::size_t count = recent.size() < kAverageGames ? recent.size() : kAverageGames;
  double sum = 0;
  for (std::size_t i = recent.size() - count; i < recent.size(); ++i) sum += recent[i].points;
  return sum / static_cast<double>(count);
}

PupilParser::PupilParser(PupilReport& report, std::optional<Date> since, std::function<void(const Game&)> onGame)
    : report_(report), since_(since), onGame_(std::move(onGame)) {}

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
    if (report_.quoted.size() < kQuotedLines)
      report_.quoted.push_back({reader_.lines(), std::string(text.substr(0, 120))});
    return;
  }
  if (since_ && game.date < *since_) return;
  ++report_.games;
  report_.lastDate = game.date;
  if (report_.games == 1 || game.points > report_.best) report_.best = game.points;
  if (passesLevel(game.points)) ++report_.levelsWon;
  report_.recent.push_back(game);
  if (report_.recent.size() > kChartGames) report_.recent.pop_front();
  if (onGame_) onGame_(game);
}

void PupilParser::finish() {
  if (!reader_.hasLevelLine() && report_.problem.empty())
    report_.problem = reader_.lines() == 0 ? "fichier vide" : "fichier incomplet : pas de ligne de niveau";
}

ClassSummary summarise(const std::vector<PupilReport>& pupils) {
  ClassSummary summary;
  double levels = 0, recentSum = 0;
  std::size_t levelled = 0, recentCount = 0;
  for (const PupilReport& pupil : pupils) {
    ++summary.pupils;
    if (!pupil.problem.empty()) ++summary.unreadable;
    if (pupil.level) {
      levels += *pupil.level;
      ++levelled;
    }
    if (pupil.games > 0 && (summary.games == 0 || pupil.best > summary.best)) summary.best = pupil.best;
    summary.games += pupil.games;
    if (pupil.lastDate && (!summary.lastDate || *pupil.lastDate > *summary.lastDate)) summary.lastDate = pupil.lastDate;
    const std::size_t count = pupil.recent.size() < kAverageGames ? pupil.recent.size() : kAverageGames;
    for (std::size_t i = pupil.recent.size() - count; i < pupil.recent.size(); ++i) recentSum += pupil.recent[i].points;
    recentCount += count;
    summary.levelsWon += pupil.levelsWon;
    summary.unrecognised += pupil.unrecognised;
  }
  if (levelled > 0) summary.averageLevel = levels / static_cast<double>(levelled);
  if (recentCount > 0) summary.recentAverage = recentSum / static_cast<double>(recentCount);
  return summary;
}

}  // namespace bilan
