// The teacher's report: reading result lines and pupils' files, the summaries, the
// pupils to follow, the table, CSV fields and the page's escaping and charts.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <regex>

#include "bilan/class_folder.h"
#include "bilan/csv.h"
#include "bilan/follow_up.h"
#include "bilan/french.h"
#include "bilan/html_page.h"
#include "bilan/open_page.h"
#include "bilan/pupil_report.h"
#include "bilan/report_table.h"
#include "rules/dates.h"
#include "rules/player_file.h"
#include "support/headless.h"

namespace {

using namespace bilan;

// Checks the report code through GoogleTest, from one result line up to the finished page. Result
// lines must survive a round trip through resultLine and parseResultLine, and every other form is
// refused. PupilParser takes a pupil's file one line at a time and then finish(), and builds a
// PupilReport. That report feeds summarise or ClassSummary::add, assess and FollowUpList, which in
// turn give the terminal table's rows, the CSV records and the HTML page. Folder tests create real
// files, pipes, sockets and links in a scratch working directory to exercise readPupil. Tests that
// switch LC_CTYPE put the previous locale back through CharacterSet or terminalColumns, because
// the terminal output depends on it.
TEST(ResultLineReading, ReadsBackWhatTheWriterWrites) {
  // One round-trip case: the day, month and two-digit year as the line writes them, then the four
  // numbers written after the date.
  struct Case {
    int day, month, year;
    std::int32_t level, low, high, points;
  };
  // The cases cover both ends of the two-digit year (00 and 99), the leap day 29-2-04, a negative
  // level, and the 32-bit limits in the last case (largest level, smallest low).
  const Case cases[] = {
      {7, 1, 10, 3, 20, 109, 12},  {1, 1, 0, 1, 20, 59, 1},      {31, 12, 99, 8, 99, 199, 25},
      {29, 2, 4, 2, 40, 99, 9},    {5, 3, 10, 0, 50, 109, 3},    {12, 11, 9, -2, 50, 109, 1},
      {1, 6, 26, 9, 99, 199, 10},  {28, 2, 1, 2147483647, -2147483647 - 1, 0, 100},
  };
  for (const Case& c : cases) {
    // Value-initialising the std::tm zeroes every field, so only the three date fields below carry
    // meaning for resultDate.
    std::tm date{};
    date.tm_mday = c.day;
    // std::tm counts months from 0 and years from 1900. For the first case, month 1 becomes tm_mon
    // 0 and year 10 becomes tm_year 110, which is 2010.
    date.tm_mon = c.month - 1;
    date.tm_year = 100 + c.year;
    // The writer and the reader are tested as a pair: any format change has to be made on both
    // sides or this loop fails.
    const std::string line = resultLine(resultDate(date), c.level, c.low, c.high, c.points);
    ResultLineFields read;
    // ASSERT stops at the first refused line, so the comparison below never looks at fields a
    // failed parse left unset.
    ASSERT_TRUE(parseResultLine(line, read)) << line;
    // Tying all seven fields into tuples compares them in one expression, and the message prints
    // the offending line.
    EXPECT_EQ(std::tie(read.day, read.month, read.year, read.level, read.low, read.high, read.points),
              std::tie(c.day, c.month, c.year, c.level, c.low, c.high, c.points))
        << line;
  }
}

// Years are read into 2000–2099: "00" gives 2000 and "99" gives 2099, not 1999.
TEST(ResultLineReading, TwoDigitYearsAreThisCentury) {
  Game game;
  // gameFromLine fills a Game with a full Date. The same object is reused for the second line, so
  // every compared field must be rewritten by that call.
  ASSERT_TRUE(gameFromLine("1-1-00 -> Niveau 1. Nombres 20 à 59 : 4 point(s).", game));
  EXPECT_EQ(game.date, (Date{2000, 1, 1}));
  ASSERT_TRUE(gameFromLine("31-12-99 -> Niveau 8. Nombres 99 à 199 : 10 point(s).", game));
  EXPECT_EQ(game.date, (Date{2099, 12, 31}));
  // The level, the range 99–199 and the points come from the second line, which shows the first
  // line's values were replaced.
  EXPECT_EQ(std::tie(game.level, game.low, game.high, game.points), std::make_tuple(8, 99, 199, 10));
}

TEST(ResultLineReading, RefusesEveryOtherForm) {
  // Each entry differs from a valid line by a single detail: spacing, punctuation, case, the
  // accent, number form, date form, an impossible day, or two lines run together.
  const char* lines[] = {
      "",
      "Tes résultats :",
      "7-1-10 -> Niveau 3. Nombres 20 à 109 : 12 point(s)",     // no full stop
      "7-1-10 -> Niveau 3. Nombres 20 à 109 : 12 point(s). ",   // trailing space
      " 7-1-10 -> Niveau 3. Nombres 20 à 109 : 12 point(s).",   // leading space
      "7-1-10 Niveau 3. Nombres 20 à 109 : 12 point(s).",       // no arrow
      "7-1-10 -> niveau 3. Nombres 20 à 109 : 12 point(s).",    // case
      "7-1-10 -> Niveau 3. Nombres 20 a 109 : 12 point(s).",    // "a" for "à"
      "7-1-10 -> Niveau . Nombres 20 à 109 : 12 point(s).",     // no level
      "7-1-10 -> Niveau trois. Nombres 20 à 109 : 12 point(s).",
      "7-1-10 -> Niveau 3. Nombres 20 à 109 : douze point(s).",
      "7-1-10 -> Niveau 03. Nombres 20 à 109 : 12 point(s).",   // leading zero
      "7-1-10 -> Niveau +3. Nombres 20 à 109 : 12 point(s).",
      "7-1-10 -> Niveau -0. Nombres 20 à 109 : 12 point(s).",
      "7-1-10 -> Niveau 3. Nombres 20 à 109 : 2147483648 point(s).",  // past 32 bits
      "07-1-10 -> Niveau 3. Nombres 20 à 109 : 12 point(s).",   // day with a leading zero
      "7-01-10 -> Niveau 3. Nombres 20 à 109 : 12 point(s).",
      "7-1-2010 -> Niveau 3. Nombres 20 à 109 : 12 point(s).",  // four-digit year
      "7-1-5 -> Niveau 3. Nombres 20 à 109 : 12 point(s).",     // one-digit year
      "7/1/10 -> Niveau 3. Nombres 20 à 109 : 12 point(s).",
      "0-1-10 -> Niveau 3. Nombres 20 à 109 : 12 point(s).",    // day 0
      "32-1-10 -> Niveau 3. Nombres 20 à 109 : 12 point(s).",
      "7-13-10 -> Niveau 3. Nombres 20 à 109 : 12 point(s).",   // month 13
      "31-4-10 -> Niveau 3. Nombres 20 à 109 : 12 point(s).",   // 31 April
      "29-2-10 -> Niveau 3. Nombres 20 à 109 : 12 point(s).",   // not a leap year
      "7-1-10 -> Niveau 3. Nombres 20 à 109 : 12 point(s).7-1-10 -> Niveau 3. Nombres 20 à 109 : 12 point(s).",
  };
  for (const char* line : lines) {
    ResultLineFields read;
    // The sentinel -99 shows whether a refused line had already written some fields before the
    // parser gave up.
    read.level = -99;
    EXPECT_FALSE(parseResultLine(line, read)) << line;
    // A refusal must leave the output untouched, not half filled.
    EXPECT_EQ(read.level, -99) << "fields changed for a refused line: " << line;
  }
}

// parseDate takes ISO year-month-day or French day/month/year, with two-digit day and month and a
// four-digit year. Impossible days are refused, such as 29 February 2023, 31 April, day 00 and 29
// February 2100 (a century year not divisible by 400).
TEST(Dates, ParsesRealDaysInBothFormsAndCountsDays) {
  struct Case {
    const char* text;
    std::optional<Date> date;
  };
  const Case cases[] = {
      {"2024-02-29", Date{2024, 2, 29}}, {"29/02/2024", Date{2024, 2, 29}}, {"02/09/2024", Date{2024, 9, 2}},
      {"2023-02-29", {}}, {"29/02/2023", {}}, {"2024-2-29", {}},  {"2/9/2024", {}},   {"2024-13-01", {}},
      {"31/04/2024", {}}, {"00/01/2024", {}}, {"24-01-01", {}},   {"2024/01/01", {}}, {"2024-01-01x", {}},
      {"", {}},           {"ab/cd/efgh", {}}, {"2100-02-29", {}}, {"01-09-2024", {}},
  };
  for (const Case& c : cases) {
    // The date starts at a sentinel; when the text is refused, its value is not checked.
    Date date{1, 1, 1};
    EXPECT_EQ(parseDate(c.text, date), c.date.has_value()) << c.text;
    if (c.date) {
      EXPECT_EQ(date, *c.date) << c.text;
    }
  }
  EXPECT_EQ(isoDate({2024, 2, 29}), "2024-02-29");
  EXPECT_EQ(frenchDate({2024, 2, 29}), "29/02/2024");
  // dayNumber gives a running count of days, so a difference is a span. From 28 February to 1
  // March 2024 is 2, because 29 February exists that year.
  EXPECT_EQ(dayNumber({2024, 3, 1}) - dayNumber({2024, 2, 28}), 2);  // a leap year
  // Across the year end: 14 days from 17 to 31 December, plus 1 to reach 1 January, makes 15.
  EXPECT_EQ(dayNumber({2027, 1, 1}) - dayNumber({2026, 12, 17}), 15);
  // dateOfDay must undo dayNumber at both ends of the two-digit-year range and on a leap day.
  for (const Date& date : {Date{2000, 1, 1}, Date{2024, 2, 29}, Date{2099, 12, 31}})
    EXPECT_EQ(dateOfDay(dayNumber(date)), date);
}

// Runs PupilParser over text the way a file read would, without touching the disk. Each line goes
// to line() in order, and finish() comes after the last one. since drops earlier games, and each
// game the parser passes on is appended to games when that pointer is given.
PupilReport parse(const std::string& text, std::optional<Date> since = std::nullopt,
                  std::vector<Game>* games = nullptr) {
  PupilReport report;
  // A fixed name, which the pupil rows below expect to see in the first column.
  report.name = "Léa";
  // The lambda captures the pointer by value; when it is null, the games are dropped.
  PupilParser parser(report, since, [games](const Game& game) {
    if (games) games->push_back(game);
  });
  for (std::string_view line : splitLines(text)) parser.line(line);
  parser.finish();
  return report;
}

// Builds one valid result line dated in March 2024. The low and high arrays give each level's
// number range; index 0 is unused, so level must be 1 to 8. For example, game(4, 3, 11) gives
// "4-3-24 -> Niveau 3. Nombres 20 à 109 : 11 point(s).\n". Lines for level 12 are written out by
// hand elsewhere.
std::string game(int day, int level, int points) {
  const int low[] = {0, 20, 40, 20, 50, 60, 40, 50, 99}, high[] = {0, 59, 99, 109, 119, 139, 159, 199, 199};
  return std::to_string(day) + "-3-24 -> Niveau " + std::to_string(level) + ". Nombres " +
         std::to_string(low[level]) + " à " + std::to_string(high[level]) + " : " + std::to_string(points) +
         " point(s).\n";
}

TEST(PupilFile, SumsTheGamesAndCountsTheLinesNotUnderstood) {
  // Line by line: 1 heading, 2 level, 3 heading, 4–5 games, 6 "bonjour", 7 blank, 8–9 games, 10 a
  // cut-off game line, 11–12 games, 13 blank. CRLF endings in the header must not prevent reading
  // the level.
  const std::string text = "Ton niveau :\r\n9\r\nTes résultats :\r\n" + game(1, 7, 12) + game(2, 8, 4) +
                           "bonjour\n\n" + game(3, 8, 6) + game(4, 8, 9) + "4-3-24 -> Niveau 8.\n" +
                           game(5, 8, 7) + game(6, 8, 11) + "\n";
  const PupilReport report = parse(text);
  EXPECT_EQ(report.problem, "");
  // The level is taken from the file's second line, not from the games played.
  EXPECT_EQ(report.level, 9);  // the level after passing 8
  EXPECT_EQ(report.games, 6u);
  // The last date is 6 March, the day of the sixth game.
  EXPECT_EQ(report.lastDate, (Date{2024, 3, 6}));
  EXPECT_EQ(report.best, 12);
  // Two passes: 12 points at level 7 and 11 at level 8, both reaching the 10-point mark.
  EXPECT_EQ(report.levelsGained(), 2u);
  ASSERT_TRUE(report.recentAverage());
  // The recent average covers the last five games, so the first game's 12 points is left out: 37 /
  // 5 = 7.4.
  EXPECT_DOUBLE_EQ(*report.recentAverage(), (4 + 6 + 9 + 7 + 11) / 5.0);
  EXPECT_EQ(report.unrecognised, 2u);  // the blank lines are not counted
  ASSERT_EQ(report.quoted.size(), 2u);
  EXPECT_EQ(report.quoted[0].number, 6u);
  EXPECT_EQ(report.quoted[0].text, "bonjour");
  EXPECT_EQ(report.quoted[1].number, 10u);
}

TEST(PupilFile, TheLevelLineAndShortFiles) {
  struct Case {
    std::string text;
    std::optional<std::int32_t> level;
    std::string problem;
  };
  const Case cases[] = {
      {"Ton niveau :\n1\nTes résultats :\n", 1, ""},
      {"Ton niveau :\n-2\n", -2, ""},  // the pupil's program reads it too
      {"Ton niveau :\n+4", 4, ""},
      {"Ton niveau :\ntrois\nTes résultats :\n", std::nullopt,
       "niveau illisible : la deuxième ligne, « trois », n'est pas un nombre"},
      {"Ton niveau :\n\n", std::nullopt, "niveau illisible : la deuxième ligne, «  », n'est pas un nombre"},
      {"Ton niveau :\n", std::nullopt, "fichier incomplet : pas de ligne de niveau"},
      {"", std::nullopt, "fichier vide"},
  };
  // Each case checks the level and the problem text together, so an unreadable file gets no level.
  for (const Case& c : cases) {
    const PupilReport report = parse(c.text);
    EXPECT_EQ(report.level, c.level) << c.text;
    EXPECT_EQ(report.problem, c.problem) << c.text;
  }
  // A heading out of place is a line not understood; the games still count.
  const PupilReport moved = parse("Ton niveau :\n2\n" + game(1, 1, 3) + "Tes résultats :\n");
  // The results heading after a game line counts as not understood, but the game before it is
  // still counted.
  EXPECT_EQ(moved.games, 1u);
  EXPECT_EQ(moved.unrecognised, 1u);
}

// With since set to 4 March, the 1 March game is dropped. The games of 9 and 4 March are kept in
// file order, so exported[0] is the 9 March game (5 points) and exported[1] is dated 4 March. The
// level-1 pass on 1 March comes before since, so no level counts as gained.
TEST(PupilFile, SinceKeepsTheLaterGamesAndOnlyThoseAreExported) {
  std::vector<Game> exported;
  const PupilReport report =
      parse("Ton niveau :\n2\nTes résultats :\n" + game(1, 1, 12) + game(9, 2, 5) + game(4, 2, 3), Date{2024, 3, 4},
            &exported);
  EXPECT_EQ(report.games, 2u);
  EXPECT_EQ(report.levelsGained(), 0u);
  EXPECT_EQ(report.best, 5);
  EXPECT_EQ(report.lastDate, (Date{2024, 3, 9}));  // the latest game, not the last line
  ASSERT_EQ(exported.size(), 2u);
  EXPECT_EQ(exported[1].date, (Date{2024, 3, 4}));
  EXPECT_EQ(exported[0].points, 5);
  // Nothing counted since, yet the last game is still shown.
  const PupilReport before = parse("Ton niveau :\n2\n" + game(1, 1, 12), Date{2025, 1, 1});
  EXPECT_FALSE(before.recentAverage());
  EXPECT_EQ(before.lastDate, (Date{2024, 3, 1}));
}

TEST(PupilFile, KeepsTheLastSixtyGamesForTheChartAndCountsThemAll) {
  std::string text = "Ton niveau :\n3\nTes résultats :\n";
  // Points run from 1 to 75. The day cycles through 2..28 then 1, and the level cycles through
  // 1..8, so the game helper stays within its tables.
  for (int i = 1; i <= 75; ++i) text += game(1 + i % 28, 1 + i % 8, i);
  const PupilReport report = parse(text);
  EXPECT_EQ(report.games, 75u);
  ASSERT_EQ(report.recent.size(), kChartGames);
  // The chart keeps the last kChartGames games. A front of 16 means 75 − 60 + 1, so sixty games
  // are kept.
  EXPECT_EQ(report.recent.front().points, 16);
  EXPECT_EQ(report.recent.back().points, 75);
  EXPECT_EQ(report.best, 75);
  // The average covers the last five of all 75 games: 71 to 75, giving 73.
  EXPECT_DOUBLE_EQ(*report.recentAverage(), (71 + 72 + 73 + 74 + 75) / 5.0);
}

TEST(ClassSummary, AddsUpThePupils) {
  // Four pupils: level 2 with a level-1 pass (12 points) and 4 points at level 2; level 5 with one
  // game; the unreadable "x"; and level 9 with no games.
  std::vector<PupilReport> pupils = {parse("Ton niveau :\n2\nTes résultats :\n" + game(1, 1, 12) + game(5, 2, 4)),
                                     parse("Ton niveau :\n5\nTes résultats :\n" + game(3, 5, 7)),
                                     parse("Ton niveau :\nx\n"), parse("Ton niveau :\n9\n")};
  const ClassSummary summary = summarise(pupils);
  EXPECT_EQ(summary.pupils, 4u);
  EXPECT_EQ(summary.unreadable, 1u);
  // Only the first two pupils have games: 2 + 1 = 3.
  EXPECT_EQ(summary.games, 3u);
  EXPECT_DOUBLE_EQ(*summary.averageLevel, (2 + 5 + 8) / 3.0);  // "fini" counts as the last level, "x" not at all
  EXPECT_EQ(summary.lastDate, (Date{2024, 3, 5}));
  // Every counted game of the class: (12 + 4 + 7) / 3 = 7.666…, which the row below shows as
  // "7,7".
  EXPECT_DOUBLE_EQ(*summary.recentAverage, (12 + 4 + 7) / 3.0);
  EXPECT_EQ(summary.best, 12);
  EXPECT_EQ(summary.levelsGained, 1u);
  // byLevel[0] holds the pupils whose level could not be read.
  EXPECT_EQ(summary.byLevel[0], 1u);  // "x"
  EXPECT_EQ(summary.byLevel[2] + summary.byLevel[5] + summary.byLevel[9], 3u);
  FollowUpList followUps;
  // Only the report's day is given here, so the other rules keep their defaults.
  const FollowUpRules rules{{2024, 3, 9}};
  for (const PupilReport& pupil : pupils) followUps.add(pupil, assess(pupil, rules));
  // classRow writes French numbers with a decimal comma and, in this style, dates as
  // day/month/year. The follow-up counts come from followUps.add for each pupil.
  EXPECT_EQ(classRow(summary, followUps, DateStyle::French),
            (Row{"Classe (4 élèves)", "5,0", "3", "05/03/2024", "7,7", "12", "1", "1 signalement, 1 bonne nouvelle",
                 "1 élève à vérifier", "", "", "", "", "", "pas de réponses enregistrées"}));
  // In the ISO style the date is year-month-day. The recent average of this pupil is (12 + 4) / 2
  // = 8.0.
  EXPECT_EQ(pupilRow(pupils[0], assess(pupils[0], rules), DateStyle::Iso),
            (Row{"Léa", "2", "2", "2024-03-05", "8,0", "12", "1", "", "", "", "", "", "", "",
                 "pas de réponses enregistrées"}));
  // kLevel indexes the level column; level 9, one past the last, is shown as "fini".
  EXPECT_EQ(pupilRow(pupils[3], assess(pupils[3], rules), DateStyle::Iso)[kLevel], "fini");
}

// --- who needs the teacher's eye -------------------------------------------------

// One case: a tiny class of one pupil, the day of the report, what must be said.
TEST(FollowUps, EachRuleOnATinyClass) {
  // count games on consecutive days from firstDay, all at the same level and with the same points.
  auto games = [](int count, int firstDay, int level, int points) {
    std::string text;
    for (int i = 0; i < count; ++i) text += game(firstDay + i, level, points);
    return text;
  };
  // A level-3 file with no games; each case appends the games it needs.
  const std::string head = "Ton niveau :\n3\nTes résultats :\n";
  struct Case {
    const char* what;
    std::string file;
    Date today;
    // The idle threshold in days, passed to FollowUpRules next to today.
    int idleDays;
    std::vector<Concern> concerns;
    std::size_t gained;
    std::string reasons;  // every reason, joined by " | "
  };
  const Case cases[] = {
      {"registered, never played: a group of its own", head, {2024, 3, 20}, 14, {Concern::NeverPlayed}, 0, ""},
      {"played 13 days ago: not yet idle", head + game(7, 1, 7), {2024, 3, 20}, 14, {}, 0, ""},
      {"14 days ago: idle", head + game(6, 1, 7), {2024, 3, 20}, 14, {Concern::Idle}, 0, "14 jours"},
      {"idle after 3 days when asked", head + game(6, 1, 7), {2024, 3, 9}, 3, {Concern::Idle}, 0, "3 jours"},
      {"a game dated in the future is not idle", head + game(28, 1, 7), {2024, 3, 1}, 14, {}, 0, ""},
      {"struggling: 3.8 at level 2", head + game(1, 1, 12) + games(3, 2, 2, 3) + game(5, 2, 7) + game(6, 2, 3),
       {2024, 3, 10}, 14, {Concern::Struggling}, 1, "3,8 points au niveau 2"},
      {"5.4 is not struggling, at any level", head + games(5, 1, 8, 5) + game(6, 8, 7), {2024, 3, 10}, 14, {}, 0, ""},
      {"only the games at the level played last count", head + games(5, 1, 1, 9) + games(2, 6, 2, 2),
       {2024, 3, 10}, 14, {}, 0, ""},
      {"three weak games at the level suffice", head + games(3, 1, 4, 2), {2024, 3, 5}, 14, {Concern::Struggling},
       0, "2,0 points au niveau 4"},
      {"stuck: 15 games at level 4 without 10 points", head + games(15, 1, 4, 7), {2024, 3, 16}, 14,
       {Concern::Stuck}, 0, "15 parties au niveau 4"},
      {"14 games is not stuck yet", head + games(14, 1, 4, 7), {2024, 3, 15}, 14, {}, 0, ""},
      {"a pass within the run is not stuck (level 8 again after the last level)", head + games(10, 1, 8, 7) +
       game(11, 8, 10) + games(10, 12, 8, 7), {2024, 3, 22}, 14, {}, 1, ""},
      {"moved up 6 days ago", head + game(1, 3, 6) + game(4, 3, 11), {2024, 3, 10}, 14, {Concern::MovedUp}, 1,
       "a réussi le niveau 3 le 04/03/2024"},
      {"moved up 7 days ago is no longer news", head + game(4, 3, 11), {2024, 3, 11}, 14, {}, 1, ""},
      {"passing the last level finishes", head + game(4, 8, 12), {2024, 3, 5}, 14, {Concern::MovedUp}, 1,
       "a réussi le niveau 8 le 04/03/2024"},
      {"a file at the level after the last has finished", "Ton niveau :\n9\nTes résultats :\n" + game(4, 8, 12),
       {2024, 3, 12}, 14, {Concern::Finished}, 1, ""},
      {"levels gained: each passed level once, never more than the levels there are",
       head + games(3, 1, 1, 10) + games(20, 4, 2, 12) + games(8, 1, 8, 11) + game(25, 3, 10) +
           "1-3-24 -> Niveau 12. Nombres 1 à 2 : 15 point(s).\n",
       {2024, 3, 27}, 14, {Concern::MovedUp}, 4, "a réussi le niveau 3 le 25/03/2024"},
      {"a file that cannot be read is checked, not judged", "Ton niveau :\nneuf\n", {2024, 3, 1}, 14,
       {Concern::FileProblem}, 0, "niveau illisible : la deuxième ligne, « neuf », n'est pas un nombre"},
      {"several at once", head + games(20, 1, 1, 2), {2024, 4, 30}, 14,
       {Concern::Idle, Concern::Struggling, Concern::Stuck}, 0,
       "41 jours | 2,0 points au niveau 1 | 20 parties au niveau 1"},
  };
  for (const Case& c : cases) {
    const PupilReport pupil = parse(c.file);
    const FollowUp f = assess(pupil, FollowUpRules{c.today, c.idleDays});
    std::vector<Concern> concerns;
    std::string reasons;
    // Concerns are gathered in enum order, so reasons are joined in that same order.
    for (std::size_t i = 0; i < kConcerns; ++i)
      if (f.concerns[i]) {
        concerns.push_back(static_cast<Concern>(i));
        // concernReason builds each reason from the FollowUp and the pupil's own report.
        reasons += (reasons.empty() ? "" : " | ") + concernReason(static_cast<Concern>(i), f, pupil);
      }
    EXPECT_EQ(concerns, c.concerns) << c.what;
    EXPECT_EQ(reasons, c.reasons) << c.what;
    EXPECT_EQ(pupil.levelsGained(), c.gained) << c.what;
  }
}

TEST(FollowUps, GroupsListTheirFirstPupilsAndCountTheRest) {
  FollowUpList list;
  const FollowUpRules rules{{2024, 3, 20}};
  // Adds 7 more pupils than a group lists; each file has a level but no games.
  for (std::size_t i = 0; i < kListedPerGroup + 7; ++i) {
    PupilReport pupil = parse("Ton niveau :\n1\n");
    pupil.name = "Élève " + std::to_string(i);
    list.add(pupil, assess(pupil, rules));
  }
  // The index of the NeverPlayed group in counts and listed.
  const std::size_t idle = static_cast<std::size_t>(Concern::NeverPlayed);
  // counts includes every pupil, while listed keeps only the first kListedPerGroup in the order
  // they were added.
  EXPECT_EQ(list.counts[idle], kListedPerGroup + 7);
  EXPECT_EQ(list.listed[idle].size(), kListedPerGroup);
  EXPECT_EQ(list.listed[idle].front().name, "Élève 0");
  const std::string block = followUpBlock(list, rules);
  // The heading shows the full count, so 57 here means kListedPerGroup is 50.
  EXPECT_NE(block.find("Jamais joué (57)"), std::string::npos);
  // Non-breaking spaces keep "et 7 autres" together on one line of the page.
  EXPECT_NE(block.find("et\u00A07\u00A0autres"), std::string::npos);
  EXPECT_NE(block.find("inscrit·e, sans aucune partie"), std::string::npos);  // the rule is on the page
  // An empty list still produces a block, with its own sentence.
  EXPECT_NE(followUpBlock(FollowUpList{}, rules).find("Personne à signaler"), std::string::npos);
}

TEST(French, ElisionBeforeAVowelSound) {
  // "d'" is used before vowels, including accented ones and the joined Œ, before a lowercase
  // vowel, before "Hugo" and "Yves". "de" is used before "Yann", a lone "Y", non-Latin script, an
  // empty name and a name that is not UTF-8.
  const std::pair<const char*, const char*> cases[] = {
      {"Anaïs", "d'Anaïs"}, {"Zoé", "de Zoé"},   {"Éloïse", "d'Éloïse"}, {"Hugo", "d'Hugo"},
      {"Yves", "d'Yves"},   {"Yann", "de Yann"}, {"Œdipe", "d'Œdipe"},   {"ines", "d'ines"},
      {"李小龙", "de 李小龙"}, {"", "de "},         {"\xFF", "de \xFF"}, {"Y", "de Y"}};
  for (const auto& [name, said] : cases) EXPECT_EQ(ofName(name), said) << name;
  // Whole numbers carry no decimal part; others use a decimal comma.
  EXPECT_EQ(frenchNumber(5), "5");
  EXPECT_EQ(frenchNumber(7.5), "7,5");
}

// --- reading files -------------------------------------------------------------

struct FolderTest : ::testing::Test {
  // The relative paths below resolve inside the scratch working directory this member sets up.
  testing_support::TempWorkingDirectory scratch{"zedix-bilan"};
  // The trailing slash lets file paths be built by plain concatenation.
  const std::string folder = "classe/";
  // SetUp runs after the members are built, so "classe" is created inside the scratch directory.
  void SetUp() override { mkdir("classe", 0755); }
  void put(const std::string& name, const std::string& content) {
    // Binary mode writes the bytes as given. The temporary stream is closed at the end of the
    // statement, so the file is complete before any read.
    std::ofstream(folder + name, std::ios::binary) << content;
  }
};

// pupilNames keeps dot files and special files such as the pipe, leaves out subdirectories, and
// sorts without regard to case ("tube" comes before "Zoé").
TEST_F(FolderTest, ListsPupilsAsTheEntryScreenDoesAndNeverWaitsOnAPipe) {
  put("Zoé", "Ton niveau :\n1\n");
  put("adam", "Ton niveau :\n2\nTes résultats :\n" + game(2, 2, 10));
  put(".cache", "Ton niveau :\n1\n");
  mkdir("classe/sous-dossier", 0755);
  // A named pipe: opening it to read would normally wait until a writer appears.
  ASSERT_EQ(mkfifo("classe/tube", 0644), 0);
  EXPECT_EQ(pupilNames(folder), (std::vector<std::string>{".cache", "adam", "tube", "Zoé"}));

  const PupilReport pipe = readPupil(folder, "tube", std::nullopt);  // returns at once: no writer is needed
  EXPECT_EQ(pipe.problem, "ce n'est pas un fichier ordinaire (tube, périphérique ou socket)");
  EXPECT_EQ(readPupil(folder, "sous-dossier", std::nullopt).problem, "c'est un dossier, pas un fichier");
  // A name that is no longer in the folder is marked gone instead of being given a problem.
  EXPECT_TRUE(readPupil(folder, "parti", std::nullopt).gone);
  // A socket cannot even be opened: the same reason as the pipe.
  const int socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
  // Binding an AF_UNIX socket to a path creates a socket file in the folder, which readPupil must
  // turn away like the pipe.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, "classe/prise");
  ASSERT_EQ(bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(readPupil(folder, "prise", std::nullopt).problem, pipe.problem);
  // Closing the descriptor leaves the socket file in the scratch folder; it is not needed
  // afterwards.
  close(socketFd);
  EXPECT_FALSE(pipe.gone);
  const PupilReport adam = readPupil(folder, "adam", std::nullopt);
  EXPECT_EQ(adam.problem, "");
  // The pupil read through the plain file gains the one level passed at level 2 with 10 points.
  EXPECT_EQ(adam.levelsGained(), 1u);
}

TEST_F(FolderTest, ALinkIsReadOnlyWhenItLeadsToAPupilOfTheFolder) {
  put("adam", "Ton niveau :\n2\nTes résultats :\n" + game(2, 2, 10));
  std::ofstream("dehors", std::ios::binary) << "Ton niveau :\n5\nTes résultats :\n" + game(5, 5, 12);
  // A symlink's target is taken relative to the link's own directory: "adam" means classe/adam and
  // "../dehors" means the file outside the folder.
  ASSERT_EQ(symlink("adam", "classe/alias"), 0);
  ASSERT_EQ(symlink("../dehors", "classe/fuite"), 0);
  EXPECT_EQ(readPupil(folder, "alias", std::nullopt).levelsGained(), 1u);
  const PupilReport outside = readPupil(folder, "fuite", std::nullopt);
  // The link leaving the folder is given the access-rights reason, and none of its games are
  // counted.
  EXPECT_EQ(outside.problem, "lecture refusée (droits d'accès)");
  EXPECT_EQ(outside.games, 0u);
}

TEST_F(FolderTest, AFileLargerThanTheBoundIsNotRead) {
  // The file grows by whole game lines until it passes 200000 bytes, well past the bound of 100000
  // used first.
  std::string text = "Ton niveau :\n4\nTes résultats :\n";
  while (text.size() < 200000) text += game(3, 4, 8);
  put("gros", text);
  std::size_t games = 0;
  const PupilReport big = readPupil(folder, "gros", std::nullopt, [&games](const Game&) { ++games; }, 100000);
  // The size in the message is rounded down to kilobytes: 100000 / 1024 = 97.6, shown as 97.
  EXPECT_EQ(big.problem, "fichier trop grand (plus de 97 ko) : ce n'est pas un fichier d'élève");
  // The file is refused before parsing, so the callback never runs.
  EXPECT_EQ(games, 0u);
  EXPECT_EQ(big.games, 0u);
  // Within the bound, the same file reads whole, in many chunks.
  const PupilReport whole = readPupil(folder, "gros", std::nullopt, {}, 1000000);
  // With a bound of 1000000 the same file is read whole.
  EXPECT_EQ(whole.problem, "");
  // Every added line has the same length, so dividing the bytes after the heading lines by one
  // line's length gives the number of games.
  EXPECT_EQ(whole.games, (text.size() - 31) / game(3, 4, 8).size());
}

// --- the table -------------------------------------------------------------------

TEST(TerminalTable, DisplayWidthCountsColumnsNotBytes) {
  struct Case {
    std::string text;
    std::size_t width;
  };
  // Columns, not bytes or code points: plain and accented three-letter names take 3, each
  // ideograph takes 2, and the emoji after "Zoé " takes 2, for 6.
  const Case cases[] = {{"", 0},       {"Lea", 3},        {"Léa", 3},          {"Le\xCC\x81" "a", 3},
                        {"李小龙", 6}, {"Zoé 😀", 6},      {"a\xE2\x80\x8B" "b", 2}};
  for (const Case& c : cases) EXPECT_EQ(displayWidth(c.text), c.width) << c.text;
}

// The C library's own idea of the columns text takes, to check ours against.
std::size_t terminalColumns(std::string_view text) {
  // The name is copied right away, because the next setlocale call may overwrite the string it
  // returned.
  const char* previous = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = previous ? previous : "C";
  std::setlocale(LC_CTYPE, "C.UTF-8");
  // UTF-8 never yields more wide characters than bytes, and the extra slot leaves room for the
  // terminator.
  std::wstring wide(text.size() + 1, L'\0');
  const std::size_t length = std::mbstowcs(wide.data(), std::string(text).c_str(), wide.size());
  // mbstowcs returns (size_t)-1 on an invalid sequence. That case and wcswidth's -1 for a
  // character it cannot print both fail the EXPECT below.
  const int columns = length == static_cast<std::size_t>(-1) ? -1 : wcswidth(wide.c_str(), length);
  std::setlocale(LC_CTYPE, saved.c_str());
  EXPECT_GE(columns, 0) << text;
  return static_cast<std::size_t>(columns);
}

// The terminal's character set for one test, as the program takes it from the locale.
struct CharacterSet {
  // Saves the current LC_CTYPE name first, then switches; the destructor restores the saved name
  // when the test scope ends.
  explicit CharacterSet(const char* locale) : saved_(std::setlocale(LC_CTYPE, nullptr)) {
    std::setlocale(LC_CTYPE, locale);
  }
  ~CharacterSet() { std::setlocale(LC_CTYPE, saved_.c_str()); }
  std::string saved_;
};

TEST(TerminalTable, FitsItsWidthWithColumnsLinedUpAndControlsDefused) {
  const CharacterSet utf8("C.UTF-8");
  std::vector<PupilReport> pupils;
  // Names chosen to stress the table: wide characters, accents, a terminal escape sequence, and
  // one name too long for 80 columns.
  for (const char* name : {"Léa", "李小龙", "Ambre-Éloïse", "x\x1b[2Jy", "Marie-Adélaïde de la Tour-Dupont-Martin"}) {
    PupilReport pupil = parse("Ton niveau :\n2\nTes résultats :\n" + game(1, 1, 3));
    pupil.name = name;
    pupils.push_back(pupil);
  }
  for (std::size_t width : {80u, 100u}) {
    // The name column is sized from the long name's display width, and the table shrinks it to fit
    // the total width.
    const TerminalTable table(displayWidth(pupils.back().name), width);
    std::string text = table.header();
    for (const PupilReport& pupil : pupils) text += table.row(pupilRow(pupil, FollowUp{}, DateStyle::French));
    text += table.rule() + table.row(classRow(summarise(pupils), FollowUpList{}, DateStyle::French));
    // No escape byte may reach the terminal.
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    const std::vector<std::string_view> lines = splitLines(text);
    // Three heading lines, the five pupil rows, the rule and the class row make 10 lines.
    ASSERT_EQ(lines.size(), pupils.size() + 5);
    // Every row ends its level (right-aligned) where the heading "Niveau" ends.
    const std::size_t levelEnd = terminalColumns(lines[0].substr(0, lines[0].find("Niveau") + 6));
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_LE(terminalColumns(lines[i]), width) << lines[i];
      if (i < 3 || i == lines.size() - 2) continue;  // headings and rule
      // Pupil rows show level " 2 ". The last line is the class row, whose average level is " 2,0
      // ", since every pupil is at level 2.
      const std::size_t at = lines[i].find(i + 1 < lines.size() ? " 2 " : " 2,0 ");
      ASSERT_NE(at, std::string::npos) << lines[i];
      // Cutting just after the level text (2 bytes for " 2", 4 for " 2,0") gives the column where
      // it ends, which must match the end of the heading.
      EXPECT_EQ(terminalColumns(lines[i].substr(0, at + (i + 1 < lines.size() ? 2 : 4))), levelEnd) << lines[i];
    }
    const bool cut = width == 80;
    // At 80 columns the long name is cut and marked with an ellipsis; at 100 it fits whole.
    EXPECT_EQ(text.find("Marie-Adélaïde de la Tour-Dupont-Martin") == std::string::npos, cut) << width;
    EXPECT_EQ(text.find("…") != std::string::npos, cut) << width;
  }
}

TEST(TerminalTable, PlainAsciiWhenTheLocaleHasNoAccents) {
  {
    // In the C locale, accents are dropped, guillemets become << and >>, and anything else outside
    // ASCII becomes "?".
    const CharacterSet ascii("C");
    EXPECT_EQ(forTerminal("Élève « Zoé » : 3 parties, 李"), "Eleve << Zoe >> : 3 parties, ?");
    // Wrapping at 12 columns: "  un deux" is 9 wide and adding " trois" would make 15, so the line
    // breaks and continues with the four-space indent.
    EXPECT_EQ(wrapText(forTerminal("  un deux trois quatre"), 12, "    "), "  un deux\n    trois\n    quatre\n");
  }
  const CharacterSet utf8("C.UTF-8");
  // In UTF-8 the accents stay, and the escape byte is replaced by the replacement mark.
  EXPECT_EQ(forTerminal("Élève\x1b[2J"), "Élève\xEF\xBF\xBD[2J");  // as it is, controls defused
}

// --- CSV and HTML --------------------------------------------------------------

TEST(Csv, QuotesOnlyWhatNeedsItAndDoublesQuotes) {
  struct Case {
    std::string field, written;
  };
  // A field is quoted when it holds ";", a quote, CR, LF or leading spaces. Commas stay bare
  // because the separator is ";". Text a spreadsheet would run as a formula gets a leading quote,
  // but numbers such as -2, -7,5 and 12.5 are left as they are. The guard is applied before
  // quoting, so "=a;b" is both guarded and quoted.
  const Case cases[] = {
      {"Léa", "Léa"},
      {"Zoé; Max", "\"Zoé; Max\""},
      {"dit \"Bob\"", "\"dit \"\"Bob\"\"\""},
      {"deux\nlignes", "\"deux\nlignes\""},
      {"retour\r", "\"retour\r\""},
      {"  espaces", "\"  espaces\""},
      {"a,b", "a,b"},
      {"", ""},
      {"\xFF", "\xEF\xBF\xBD"},  // a name that is not UTF-8 reads as the replacement mark
      // What a spreadsheet would run as a formula is made text; numbers stay numbers.
      {"=1+1", "'=1+1"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"+33 6", "'+33 6"},
      {"-Léa", "'-Léa"},
      {"=a;b", "\"'=a;b\""},
      {"-2", "-2"},
      {"-7,5", "-7,5"},
      {"12.5", "12.5"},
      {"a=b", "a=b"},
  };
  for (const Case& c : cases) EXPECT_EQ(csvField(c.field), c.written) << c.field;
  // Fields are joined with ";" and each record ends with CRLF.
  EXPECT_EQ(csvRecord({"a;b", "c"}), "\"a;b\";c\r\n");
  std::string record;
  // The name is passed already escaped; the date is written ISO-style, followed by level, low,
  // high and points.
  appendGameCsvRecord(record, csvField("Zoé; \"Z\""), Game{{2010, 1, 7}, 3, 20, 109, 12});
  EXPECT_EQ(record, "\"Zoé; \"\"Z\"\"\";2010-01-07;3;20;109;12\r\n");
  EXPECT_EQ(gamesCsvHeader().substr(0, 3), "\xEF\xBB\xBF");

  // The guard is for spreadsheets only: the CSV of the pupils has it, the terminal
  // table's row and the page (below) show the name as it is.
  PupilReport pupil = parse("Ton niveau :\n2\nTes résultats :\n" + game(1, 1, 3));
  pupil.name = "=1+1";
  // rfind with position 0 tests for a prefix: the CSV row starts with the guarded name.
  EXPECT_EQ(csvRecord(pupilRow(pupil, FollowUp{}, DateStyle::Iso)).rfind("'=1+1;", 0), 0u);
  // The terminal row keeps the name exactly as it is.
  EXPECT_EQ(pupilRow(pupil, FollowUp{}, DateStyle::French).front(), "=1+1");
}

// Counts occurrences, overlapping ones included, since the search resumes one byte after each
// match: "aa" occurs twice in "aaa".
std::size_t count(const std::string& text, const std::string& pattern) {
  std::size_t n = 0;
  for (std::size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + 1)) ++n;
  return n;
}

// The page as the program writes it, into a scratch folder, read back.
PageInfo pageInfo(const std::string& className, const std::string& folder) {
  PageInfo info;
  info.className = className;
  info.folder = folder;
  // A fixed made-on date keeps the page text the same from one run to the next.
  info.madeOn = "17/12/2026";
  return info;
}

std::string pageFor(const std::vector<PupilReport>& pupils, PageInfo info = pageInfo("CM1", "/classe/")) {
  // Declared before the inner block, so the scratch directory outlives the writing and the read
  // that follows.
  testing_support::TempWorkingDirectory scratch{"zedix-page"};
  {
    // The inner block ends the page and the file before bilan.html is opened for reading.
    OutputFile out("bilan.html");
    HtmlPage page(out, info);
    ClassSummary summary;
    FollowUpList followUps;
    StepList steps;
    for (const PupilReport& pupil : pupils) {
      // Each pupil goes through the same steps in the same order: assess it, then add it to the
      // summary, the follow-ups and the steps, then write its section.
      const FollowUp followUp = assess(pupil, info.rules);
      summary.add(pupil);
      followUps.add(pupil, followUp);
      steps.add(pupil.name, pupil.steps);
      page.pupil(pupil, followUp);
    }
    page.finish(summary, followUps, steps);
    // commit is called after finish, while the file object is still alive.
    out.commit();
  }
  std::ifstream in("bilan.html", std::ios::binary);
  // Reads the whole file byte for byte into one string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Html, EscapesNamesAndLinesEverywhere) {
  const struct {
    std::string text, escaped;
  } cases[] = {{"Léa", "Léa"},
               {"<script>alert('x')</script>", "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"},
               {"Tom & \"Jerry\"", "Tom &amp; &quot;Jerry&quot;"},
               {"a\x01z", "a\xEF\xBF\xBDz"}};
  // htmlEscape replaces <, >, &, double and single quotes with entities, and control characters
  // with the replacement mark.
  for (const auto& c : cases) EXPECT_EQ(htmlEscape(c.text), c.escaped) << c.text;

  PupilReport pupil = parse("Ton niveau :\n2\nTes résultats :\n" + game(1, 1, 3) + "<b>&</b>\n");
  pupil.name = "<img src=x onerror=alert(1)>";
  // The pupil's name, a line not understood, the class name and the folder all carry markup, so
  // every place they appear is checked.
  const std::string page = pageFor({pupil}, pageInfo("<i>CM1</i>", "/classe/<u>/"));
  PupilReport formula = parse("Ton niveau :\n2\nTes résultats :\n" + game(1, 1, 3));
  formula.name = "=1+1";
  const std::string formulaPage = pageFor({formula});
  // The spreadsheet guard is not used on the page: the name appears as written, between tags.
  EXPECT_NE(formulaPage.find(">=1+1<"), std::string::npos);
  EXPECT_EQ(formulaPage.find("'=1+1"), std::string::npos);
  // None of the injected tags may survive unescaped anywhere on the page.
  for (const char* raw : {"<img", "<b>", "<i>", "<u>"}) EXPECT_EQ(page.find(raw), std::string::npos) << raw;
  EXPECT_NE(page.find("&lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
  EXPECT_NE(page.find("&lt;b&gt;&amp;&lt;/b&gt;"), std::string::npos);
  EXPECT_NE(page.find("<h1>Bilan de la classe &lt;i&gt;CM1&lt;/i&gt;</h1>"), std::string::npos);
  // Self-contained: nothing fetched; one script of its own, the sorting.
  for (const char* outside : {"src=\"", "href=\"", "url(", "@import", "https:"})
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  // Exactly one script element, the one that sorts the table.
  EXPECT_EQ(count(page, "<script"), 1u);
}

TEST(Html, SummaryAndTableFirstTheChartsAfterUnlessLeftOut) {
  std::vector<PupilReport> pupils;
  for (const char* name : {"Anaïs", "Zoé", "Emma"}) {
    // Two pupils at level 9, each with a level-8 pass on 2 March; the third is replaced below.
    pupils.push_back(parse("Ton niveau :\n9\nTes résultats :\n" + game(1, 2, 3) + game(2, 8, 11)));
    pupils.back().name = name;
  }
  // A file with a level and no games, which falls in the never-played group.
  pupils[2] = parse("Ton niveau :\n1\nTes résultats :\n");
  pupils[2].name = "Emma";
  PageInfo info = pageInfo("CM1", "/classe/");
  // Today is 5 March, three days after the passes, so they count as news.
  info.rules.today = {2024, 3, 5};
  const std::string page = pageFor(pupils, info);
  // Follow-ups, table and charts must come in that order, even though each pupil's section is
  // written before finish.
  const std::size_t followUps = page.find("<h2>À suivre</h2>"), table = page.find("<table id=\"tableau\">"),
                    charts = page.find("<h2>Les parties de chaque élève</h2>");
  ASSERT_NE(followUps, std::string::npos);
  EXPECT_LT(followUps, table);
  EXPECT_LT(table, charts);
  EXPECT_NE(page.find("Jamais joué (1)</b>"), std::string::npos);
  // Non-breaking spaces keep the reason attached to the name when the line wraps.
  EXPECT_NE(page.find("<span class=\"nom\">Zoé</span>\u00A0(a\u00A0réussi\u00A0le\u00A0niveau\u00A08\u00A0le\u00A002/03/2024)"),
            std::string::npos);
  // Rows in the folder's order, numbered for sorting back, and sortable values.
  EXPECT_LT(page.find("data-i=\"0\""), page.find("data-i=\"2\""));
  // data-v holds the sortable value: 9 behind "fini", and the ISO date behind the French one.
  EXPECT_NE(page.find("<td class=\"nombre\" data-v=\"9\">fini</td>"), std::string::npos);
  EXPECT_NE(page.find("data-v=\"2024-03-02\">02/03/2024</td>"), std::string::npos);
  // The chart heading uses the elided form, with the apostrophe escaped.
  EXPECT_NE(page.find("Points par partie d&#39;Anaïs"), std::string::npos);
  EXPECT_NE(page.find("Points par partie de Zoé"), std::string::npos);
  EXPECT_NE(page.find("@page { size: A4"), std::string::npos);

  // Without details, the per-pupil charts are left out, while the table and the class chart stay
  // and the document is still closed.
  info.details = false;
  const std::string brief = pageFor(pupils, info);
  EXPECT_EQ(brief.find("Points par partie"), std::string::npos);
  EXPECT_NE(brief.find("<table id=\"tableau\">"), std::string::npos);
  EXPECT_NE(brief.find("Élèves par niveau"), std::string::npos);
  EXPECT_TRUE(brief.ends_with("</html>\n"));
}

TEST(Charts, OneBarPerGameInTheLevelsColourWithThePassingBarAndEveryLevelInTheLegend) {
  std::string text = "Ton niveau :\n3\nTes résultats :\n";
  // 60 games: each level once (levels 8 and "12" included), the rest at level 1.
  for (int i = 0; i < 60; ++i) text += game(1 + i % 28, i < 53 ? 1 : i - 51, i == 59 ? 12 : 4);
  // Games 0–52 are at level 1, games 53–59 at levels 2 to 8, and the last scores 12, a pass at
  // level 8. This level-12 line makes a 61st game.
  text += "2-3-24 -> Niveau 12. Nombres 1 à 2 : 3 point(s).\n";
  const PupilReport pupil = parse(text);
  ASSERT_EQ(pupil.games, 61u);
  // Cutting at the last "2-3-24", which starts the appended line, leaves exactly the 60 generated
  // games.
  const std::string svg = pupilChartSvg(parse(text.substr(0, text.rfind("2-3-24"))));
  EXPECT_EQ(count(svg, "<title>"), 60u);
  // Matching the fill directly before <title> counts bars, not legend swatches: 53 bars are at
  // level 1.
  EXPECT_EQ(count(svg, std::string("fill=\"") + levelColour(1) + "\"><title>"), 53u);
  EXPECT_NE(svg.find("12 point(s), niveau 8"), std::string::npos);
  // The passing game is drawn with a dashed outline, and the 10-point line is labelled as the mark
  // of a gained level.
  EXPECT_NE(svg.find("stroke-dasharray"), std::string::npos);
  EXPECT_NE(svg.find("10\u00A0points\u202F: niveau gagné"), std::string::npos);
  for (int level = 1; level <= niveauMax; ++level)
    EXPECT_NE(svg.find(">Niveau " + std::to_string(level) + "</text>"), std::string::npos) << level;
  EXPECT_EQ(svg.find("Autre niveau"), std::string::npos);
  // Numbers with a dot whatever the locale: a comma would break the picture.
  EXPECT_FALSE(std::regex_search(svg, std::regex("=\"[0-9]+,[0-9]")));
  // A level outside the table is drawn grey and named so in the legend, which
  // still holds every level.
  const std::string grouped = pupilChartSvg(pupil);
  EXPECT_NE(grouped.find(">Autre niveau</text>"), std::string::npos);
  EXPECT_NE(grouped.find(">Niveau 8</text>"), std::string::npos);
}

TEST(Charts, ALongHistoryIsDrawnByWeekThenByMonth) {
  // Three games a day from 1 September 2020, alternating 8 and 4 points, so the average is 6.
  auto history = [](int games) {
    std::string text = "Ton niveau :\n3\nTes résultats :\n";
    Date day{2020, 9, 1};
    for (int i = 0; i < games; ++i) {
      // Integer division puts games 0, 1 and 2 on the first day, 3 to 5 on the next, and so on.
      const Date d = dateOfDay(dayNumber(day) + i / 3);  // three games a day
      // Day and month without leading zeros, and a two-digit year, as the result-line reader
      // requires.
      text += std::to_string(d.day) + "-" + std::to_string(d.month) + "-" + std::to_string(d.year % 100) +
              " -> Niveau 2. Nombres 40 à 99 : " + std::to_string(i % 2 ? 4 : 8) + " point(s).\n";
    }
    return parse(text);
  };
  // 600 games over 200 days are drawn as one bar per week, with no more than kChartBars bars.
  const PupilReport weeks = history(600);  // 200 days: 29 weeks
  std::string svg = pupilChartSvg(weeks);
  EXPECT_EQ(count(svg, "<title>"), weeks.weeks.size());
  EXPECT_LE(weeks.weeks.size(), kChartBars);
  // The week starting 31 August 2020 holds 1 to 6 September: six days of three games, 18 in all,
  // averaging 6 with a best of 8.
  EXPECT_NE(svg.find("<title>semaine du 31/08/2020 : 18 parties, 6,0 points en moyenne (meilleure 8), niveau 2"),
            std::string::npos);
  // 3000 games over 1000 days give more weeks than there are bars, so the chart switches to one
  // bar per month. September 2020 has 30 days × 3 = 90 games.
  const PupilReport months = history(3000);  // 1000 days: more weeks than bars
  svg = pupilChartSvg(months);
  EXPECT_EQ(count(svg, "<title>"), months.months.size());
  EXPECT_NE(svg.find("<title>septembre 2020 : 90 parties"), std::string::npos);
  EXPECT_NE(pupilSection(months).find("une barre par mois"), std::string::npos);
}

TEST(Charts, TheClassChartCountsPupilsPerLevel) {
  std::vector<PupilReport> pupils;
  // Each file is only a level line: 1, 1, 3, 9, 12 and an unreadable "x".
  for (const char* level : {"1", "1", "3", "9", "12", "x"}) pupils.push_back(parse(std::string("Ton niveau :\n") + level));
  const std::string svg = classChartSvg(summarise(pupils));
  EXPECT_NE(svg.find("<title>2 élèves au niveau 1</title>"), std::string::npos);
  EXPECT_NE(svg.find("<title>1 élève au niveau 3</title>"), std::string::npos);
  // Level 9 is counted as having passed all 8 levels and is labelled "Fini".
  EXPECT_NE(svg.find("<title>1 élève ayant réussi les 8 niveaux</title>"), std::string::npos);
  // Level 12 and the unreadable file share the bar for pupils without a level from 1 to 9.
  EXPECT_NE(svg.find("<title>2 élèves sans niveau de 1 à 9</title>"), std::string::npos);
  EXPECT_NE(svg.find(">Fini</text>"), std::string::npos);
  EXPECT_EQ(count(svg, "<rect"), 4u);  // levels 1, 3, 9 and the others
}

TEST(OpenPage, TheClassIsNamedAfterItsFolder) {
  const std::pair<const char*, const char*> cases[] = {
      {"/srv/classe/CM1-B/Eleves/TAVEX/", "CM1-B"}, {"/srv/classe/CM1-B/Eleves/TAVEX", "CM1-B"},
      {"/home/marie/Eleves/TAVEX/", ""},            {"/media/cle/CE2 Dupont/", "CE2 Dupont"},
      {"/Eleves/TAVEX/", ""},
  };
  // The class is named after the folder two levels above the "Eleves/TAVEX" part, whether or not
  // the path ends with a slash. The name is empty when that folder is the home directory passed
  // in, or when there is no such folder above it.
  for (const auto& [folder, name] : cases) EXPECT_EQ(classNameOf(folder, "/home/marie"), name) << folder;
  g_setenv("XDG_CACHE_HOME", "/tmp/zedix-bilan-cache-test", TRUE);
  // The expectation uses g_get_user_cache_dir() rather than the path just set, so it holds
  // whatever cache directory GLib reports. The page name is lower-cased, with accents dropped and
  // spaces and slashes turned into hyphens.
  EXPECT_EQ(cachedPagePath("CE2 Dupont/Éloïse"), std::string(g_get_user_cache_dir()) + "/zedix/bilan-ce2-dupont-eloise.html");
  // With an empty class name, the file is just "bilan.html".
  EXPECT_EQ(cachedPagePath(""), std::string(g_get_user_cache_dir()) + "/zedix/bilan.html");
}

}  // namespace
