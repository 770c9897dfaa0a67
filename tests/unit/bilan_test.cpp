// The teacher's report: reading result lines and pupils' files, the summaries, the
// table, CSV fields and the page's escaping and charts.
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
#include "bilan/html_page.h"
#include "bilan/pupil_report.h"
#include "bilan/report_table.h"
#include "rules/dates.h"
#include "rules/player_file.h"
#include "support/headless.h"

namespace {

using namespace bilan;

TEST(ResultLineReading, ReadsBackWhatTheWriterWrites) {
  struct Case {
    int day, month, year;
    std::int32_t level, low, high, points;
  };
  const Case cases[] = {
      {7, 1, 10, 3, 20, 109, 12},  {1, 1, 0, 1, 20, 59, 1},      {31, 12, 99, 8, 99, 199, 25},
      {29, 2, 4, 2, 40, 99, 9},    {5, 3, 10, 0, 50, 109, 3},    {12, 11, 9, -2, 50, 109, 1},
      {1, 6, 26, 9, 99, 199, 10},  {28, 2, 1, 2147483647, -2147483647 - 1, 0, 100},
  };
  for (const Case& c : cases) {
    std::tm date{};
    date.tm_mday = c.day;
    date.tm_mon = c.month - 1;
    date.tm_year = 100 + c.year;
    const std::string line = resultLine(resultDate(date), c.level, c.low, c.high, c.points);
    ResultLineFields read;
    ASSERT_TRUE(parseResultLine(line, read)) << line;
    EXPECT_EQ(std::tie(read.day, read.month, read.year, read.level, read.low, read.high, read.points),
              std::tie(c.day, c.month, c.year, c.level, c.low, c.high, c.points))
        << line;
  }
}

TEST(ResultLineReading, TwoDigitYearsAreThisCentury) {
  Game game;
  ASSERT_TRUE(gameFromLine("1-1-00 -> Niveau 1. Nombres 20 à 59 : 4 point(s).", game));
  EXPECT_EQ(game.date, (Date{2000, 1, 1}));
  ASSERT_TRUE(gameFromLine("31-12-99 -> Niveau 8. Nombres 99 à 199 : 10 point(s).", game));
  EXPECT_EQ(game.date, (Date{2099, 12, 31}));
  EXPECT_EQ(std::tie(game.level, game.low, game.high, game.points), std::make_tuple(8, 99, 199, 10));
}

TEST(ResultLineReading, RefusesEveryOtherForm) {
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
    read.level = -99;
    EXPECT_FALSE(parseResultLine(line, read)) << line;
    EXPECT_EQ(read.level, -99) << "fields changed for a refused line: " << line;
  }
}

TEST(IsoDate, ParsesOnlyRealDaysInTheLongForm) {
  Date date;
  ASSERT_TRUE(parseIsoDate("2024-02-29", date));
  EXPECT_EQ(date, (Date{2024, 2, 29}));
  EXPECT_EQ(isoDate(date), "2024-02-29");
  EXPECT_EQ(frenchDate(date), "29/02/2024");
  for (const char* bad : {"2023-02-29", "2024-2-29", "2024-13-01", "2024-00-10", "2024-01-00", "2024-04-31",
                          "24-01-01", "2024/01/01", "2024-01-01x", "", "abcd-ef-gh", "2100-02-29"})
    EXPECT_FALSE(parseIsoDate(bad, date)) << bad;
}

PupilReport parse(const std::string& text, std::optional<Date> since = std::nullopt,
                  std::vector<Game>* games = nullptr) {
  PupilReport report;
  report.name = "Léa";
  PupilParser parser(report, since, [games](const Game& game) {
    if (games) games->push_back(game);
  });
  for (std::string_view line : splitLines(text)) parser.line(line);
  parser.finish();
  return report;
}

std::string game(int day, int level, int points) {
  const int low[] = {0, 20, 40, 20, 50, 60, 40, 50, 99}, high[] = {0, 59, 99, 109, 119, 139, 159, 199, 199};
  return std::to_string(day) + "-3-24 -> Niveau " + std::to_string(level) + ". Nombres " +
         std::to_string(low[level]) + " à " + std::to_string(high[level]) + " : " + std::to_string(points) +
         " point(s).\n";
}

TEST(PupilFile, SumsTheGamesAndCountsTheLinesNotUnderstood) {
  const std::string text = "Ton niveau :\r\n9\r\nTes résultats :\r\n" + game(1, 7, 12) + game(2, 8, 4) +
                           "bonjour\n\n" + game(3, 8, 6) + game(4, 8, 9) + "4-3-24 -> Niveau 8.\n" +
                           game(5, 8, 7) + game(6, 8, 11) + "\n";
  const PupilReport report = parse(text);
  EXPECT_EQ(report.problem, "");
  EXPECT_EQ(report.level, 9);  // the level after passing 8
  EXPECT_EQ(report.games, 6u);
  EXPECT_EQ(report.lastDate, (Date{2024, 3, 6}));
  EXPECT_EQ(report.best, 12);
  EXPECT_EQ(report.levelsWon, 2u);
  ASSERT_TRUE(report.recentAverage());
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
  for (const Case& c : cases) {
    const PupilReport report = parse(c.text);
    EXPECT_EQ(report.level, c.level) << c.text;
    EXPECT_EQ(report.problem, c.problem) << c.text;
  }
  // A heading out of place is a line not understood; the games still count.
  const PupilReport moved = parse("Ton niveau :\n2\n" + game(1, 1, 3) + "Tes résultats :\n");
  EXPECT_EQ(moved.games, 1u);
  EXPECT_EQ(moved.unrecognised, 1u);
}

TEST(PupilFile, SinceKeepsTheLaterGamesAndOnlyThoseAreExported) {
  std::vector<Game> exported;
  const PupilReport report =
      parse("Ton niveau :\n2\nTes résultats :\n" + game(1, 1, 12) + game(4, 2, 3) + game(9, 2, 5), Date{2024, 3, 4},
            &exported);
  EXPECT_EQ(report.games, 2u);
  EXPECT_EQ(report.levelsWon, 0u);
  EXPECT_EQ(report.best, 5);
  ASSERT_EQ(exported.size(), 2u);
  EXPECT_EQ(exported[0].date, (Date{2024, 3, 4}));
  EXPECT_EQ(exported[1].points, 5);
  EXPECT_FALSE(parse("Ton niveau :\n2\n" + game(1, 1, 12), Date{2025, 1, 1}).recentAverage());
}

TEST(PupilFile, KeepsTheLastSixtyGamesForTheChartAndCountsThemAll) {
  std::string text = "Ton niveau :\n3\nTes résultats :\n";
  for (int i = 1; i <= 75; ++i) text += game(1 + i % 28, 1 + i % 8, i);
  const PupilReport report = parse(text);
  EXPECT_EQ(report.games, 75u);
  ASSERT_EQ(report.recent.size(), kChartGames);
  EXPECT_EQ(report.recent.front().points, 16);
  EXPECT_EQ(report.recent.back().points, 75);
  EXPECT_EQ(report.best, 75);
  EXPECT_DOUBLE_EQ(*report.recentAverage(), (71 + 72 + 73 + 74 + 75) / 5.0);
}

TEST(ClassSummary, AddsUpThePupils) {
  std::vector<PupilReport> pupils = {parse("Ton niveau :\n2\nTes résultats :\n" + game(1, 1, 12) + game(5, 2, 4)),
                                     parse("Ton niveau :\n5\nTes résultats :\n" + game(3, 5, 7)),
                                     parse("Ton niveau :\nx\n")};
  const ClassSummary summary = summarise(pupils);
  EXPECT_EQ(summary.pupils, 3u);
  EXPECT_EQ(summary.unreadable, 1u);
  EXPECT_EQ(summary.games, 3u);
  EXPECT_DOUBLE_EQ(*summary.averageLevel, 3.5);
  EXPECT_EQ(summary.lastDate, (Date{2024, 3, 5}));
  EXPECT_DOUBLE_EQ(*summary.recentAverage, (12 + 4 + 7) / 3.0);
  EXPECT_EQ(summary.best, 12);
  EXPECT_EQ(summary.levelsWon, 1u);
  EXPECT_EQ(classRow(summary, DateStyle::French),
            (Row{"Classe (3 élèves)", "3,5", "3", "05/03/2024", "7,7", "12", "1", "1 élève à vérifier"}));
  EXPECT_EQ(pupilRow(pupils[0], DateStyle::Iso), (Row{"Léa", "2", "2", "2024-03-05", "8,0", "12", "1", ""}));
}

// --- reading files -------------------------------------------------------------

struct FolderTest : ::testing::Test {
  testing_support::TempWorkingDirectory scratch{"zedix-bilan"};
  const std::string folder = "classe/";
  void SetUp() override { mkdir("classe", 0755); }
  void put(const std::string& name, const std::string& content) {
    std::ofstream(folder + name, std::ios::binary) << content;
  }
};

TEST_F(FolderTest, ListsPupilsAsTheEntryScreenDoesAndNeverWaitsOnAPipe) {
  put("Zoé", "Ton niveau :\n1\n");
  put("adam", "Ton niveau :\n2\nTes résultats :\n" + game(2, 2, 10));
  put(".cache", "Ton niveau :\n1\n");
  mkdir("classe/sous-dossier", 0755);
  ASSERT_EQ(mkfifo("classe/tube", 0644), 0);
  EXPECT_EQ(pupilNames(folder), (std::vector<std::string>{".cache", "adam", "tube", "Zoé"}));

  const PupilReport pipe = readPupil(folder, "tube", std::nullopt);  // returns at once: no writer is needed
  EXPECT_EQ(pipe.problem, "ce n'est pas un fichier ordinaire (tube, périphérique ou socket)");
  EXPECT_EQ(readPupil(folder, "sous-dossier", std::nullopt).problem, "c'est un dossier, pas un fichier");
  EXPECT_TRUE(readPupil(folder, "parti", std::nullopt).gone);
  // A socket cannot even be opened: the same reason as the pipe.
  const int socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, "classe/prise");
  ASSERT_EQ(bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(readPupil(folder, "prise", std::nullopt).problem, pipe.problem);
  close(socketFd);
  EXPECT_FALSE(pipe.gone);
  const PupilReport adam = readPupil(folder, "adam", std::nullopt);
  EXPECT_EQ(adam.problem, "");
  EXPECT_EQ(adam.levelsWon, 1u);
}

TEST_F(FolderTest, ALinkIsReadOnlyWhenItLeadsToAPupilOfTheFolder) {
  put("adam", "Ton niveau :\n2\nTes résultats :\n" + game(2, 2, 10));
  std::ofstream("dehors", std::ios::binary) << "Ton niveau :\n5\nTes résultats :\n" + game(5, 5, 12);
  ASSERT_EQ(symlink("adam", "classe/alias"), 0);
  ASSERT_EQ(symlink("../dehors", "classe/fuite"), 0);
  EXPECT_EQ(readPupil(folder, "alias", std::nullopt).levelsWon, 1u);
  const PupilReport outside = readPupil(folder, "fuite", std::nullopt);
  EXPECT_EQ(outside.problem, "lecture refusée (droits d'accès)");
  EXPECT_EQ(outside.games, 0u);
}

TEST_F(FolderTest, AFileLargerThanTheBoundIsNotRead) {
  std::string text = "Ton niveau :\n4\nTes résultats :\n";
  while (text.size() < 200000) text += game(3, 4, 8);
  put("gros", text);
  std::size_t games = 0;
  const PupilReport big = readPupil(folder, "gros", std::nullopt, [&games](const Game&) { ++games; }, 100000);
  EXPECT_EQ(big.problem, "fichier trop grand (plus de 97 ko) : ce n'est pas un fichier d'élève");
  EXPECT_EQ(games, 0u);
  EXPECT_EQ(big.games, 0u);
  // Within the bound, the same file reads whole, in many chunks.
  const PupilReport whole = readPupil(folder, "gros", std::nullopt, {}, 1000000);
  EXPECT_EQ(whole.problem, "");
  EXPECT_EQ(whole.games, (text.size() - 31) / game(3, 4, 8).size());
}

// --- the table -------------------------------------------------------------------

TEST(TerminalTable, DisplayWidthCountsColumnsNotBytes) {
  struct Case {
    std::string text;
    std::size_t width;
  };
  const Case cases[] = {{"", 0},       {"Lea", 3},        {"Léa", 3},          {"Le\xCC\x81" "a", 3},
                        {"李小龙", 6}, {"Zoé 😀", 6},      {"a\xE2\x80\x8B" "b", 2}};
  for (const Case& c : cases) EXPECT_EQ(displayWidth(c.text), c.width) << c.text;
}

// The C library's own idea of the columns text takes, to check ours against.
std::size_t terminalColumns(std::string_view text) {
  const char* previous = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = previous ? previous : "C";
  std::setlocale(LC_CTYPE, "C.UTF-8");
  std::wstring wide(text.size() + 1, L'\0');
  const std::size_t length = std::mbstowcs(wide.data(), std::string(text).c_str(), wide.size());
  const int columns = length == static_cast<std::size_t>(-1) ? -1 : wcswidth(wide.c_str(), length);
  std::setlocale(LC_CTYPE, saved.c_str());
  EXPECT_GE(columns, 0) << text;
  return static_cast<std::size_t>(columns);
}

TEST(TerminalTable, ColumnsLineUpForAccentedAndWideNamesAndControlsAreDefused) {
  std::vector<PupilReport> pupils;
  for (const char* name : {"Léa", "李小龙", "Ambre-Éloïse", "x\x1b[2Jy"}) {
    PupilReport pupil = parse("Ton niveau :\n2\nTes résultats :\n" + game(1, 1, 3));
    pupil.name = name;
    pupils.push_back(pupil);
  }
  const std::string table = terminalTable(pupils, summarise(pupils));
  EXPECT_EQ(table.find('\x1b'), std::string::npos);
  // Every row has its level (right-aligned) ending at the same column as the header's.
  std::size_t rows = 0, headerEnd = 0;
  const std::vector<std::string_view> lines = splitLines(table);
  ASSERT_GT(lines.size(), 1u);
  EXPECT_EQ(lines[1].find("Moyenne"), std::string::npos);
  EXPECT_NE(lines[1].find("5 dernières"), std::string::npos);  // the headings' second line
  for (std::string_view line : lines) {
    if (line.empty() || line.substr(0, 3) == "─" || line == lines[1]) continue;
    if (line.find("Lignes non") != std::string::npos) break;
    const std::size_t at = rows == 0 ? line.find("Niveau") + 6 : line.find(rows <= pupils.size() ? " 2 " : " 2,0 ") + (rows <= pupils.size() ? 2 : 4);
    const std::size_t column = terminalColumns(line.substr(0, at));
    if (rows == 0) headerEnd = column;
    EXPECT_EQ(column, headerEnd) << line;
    ++rows;
  }
  EXPECT_EQ(rows, pupils.size() + 2);
}

// --- CSV and HTML --------------------------------------------------------------

TEST(Csv, QuotesOnlyWhatNeedsItAndDoublesQuotes) {
  struct Case {
    std::string field, written;
  };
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
  EXPECT_EQ(csvRecord({"a;b", "c"}), "\"a;b\";c\r\n");
  std::string record;
  appendGameCsvRecord(record, csvField("Zoé; \"Z\""), Game{{2010, 1, 7}, 3, 20, 109, 12});
  EXPECT_EQ(record, "\"Zoé; \"\"Z\"\"\";2010-01-07;3;20;109;12\r\n");
  EXPECT_EQ(gamesCsvHeader().substr(0, 3), "\xEF\xBB\xBF");

  // The guard is for spreadsheets only: the CSV of the pupils has it, the terminal
  // table and the page show the name as it is.
  PupilReport pupil = parse("Ton niveau :\n2\nTes résultats :\n" + game(1, 1, 3));
  pupil.name = "=1+1";
  const ClassSummary summary = summarise({pupil});
  EXPECT_NE(pupilsCsv({pupil}, summary).find("\r\n'=1+1;"), std::string::npos);
  const std::string table = terminalTable({pupil}, summary);
  EXPECT_NE(table.find("=1+1"), std::string::npos);
  EXPECT_EQ(table.find("'=1+1"), std::string::npos);
  const std::string page = htmlPage({pupil}, summary, {"c/", "1/1/2025", std::nullopt});
  EXPECT_NE(page.find("=1+1"), std::string::npos);
  EXPECT_EQ(page.find("'=1+1"), std::string::npos);
}

TEST(Html, EscapesNamesAndLinesEverywhere) {
  const struct {
    std::string text, escaped;
  } cases[] = {{"Léa", "Léa"},
               {"<script>alert('x')</script>", "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"},
               {"Tom & \"Jerry\"", "Tom &amp; &quot;Jerry&quot;"},
               {"a\x01z", "a\xEF\xBF\xBDz"}};
  for (const auto& c : cases) EXPECT_EQ(htmlEscape(c.text), c.escaped) << c.text;

  PupilReport pupil = parse("Ton niveau :\n2\nTes résultats :\n" + game(1, 1, 3) + "<b>&</b>\n");
  pupil.name = "<img src=x onerror=alert(1)>";
  const std::string page = htmlPage({pupil}, summarise({pupil}), {"./Eleves/TAVEX/", "17/12/2026", std::nullopt});
  EXPECT_EQ(page.find("<img"), std::string::npos);
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_NE(page.find("&lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
  EXPECT_NE(page.find("&lt;b&gt;&amp;&lt;/b&gt;"), std::string::npos);
  // Self-contained: nothing fetched, nothing run.
  for (const char* outside : {"<script", "src=\"", "href=\"", "url(", "@import"})
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
}

std::size_t count(const std::string& text, const std::string& pattern) {
  std::size_t n = 0;
  for (std::size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + 1)) ++n;
  return n;
}

TEST(Charts, OneBarPerGameInTheLevelsColourWithThePassingBar) {
  std::string text = "Ton niveau :\n3\nTes résultats :\n";
  for (int i = 0; i < 70; ++i) text += game(1 + i % 28, i < 65 ? 1 : 2, i < 69 ? 4 : 12);
  const PupilReport pupil = parse(text);
  const std::string svg = pupilChartSvg(pupil);
  EXPECT_EQ(count(svg, "<rect") - count(svg, "height=\"12\" fill="), 60u);  // bars, not legend squares
  EXPECT_EQ(count(svg, std::string("fill=\"") + levelColour(1) + "\"><title>"), 55u);
  EXPECT_EQ(count(svg, std::string("fill=\"") + levelColour(2) + "\"><title>"), 5u);
  EXPECT_NE(svg.find("12 point(s), niveau 2"), std::string::npos);
  EXPECT_NE(svg.find("stroke-dasharray"), std::string::npos);
  EXPECT_NE(svg.find("10 points : niveau gagné"), std::string::npos);
  // Numbers with a dot whatever the locale: a comma would break the picture.
  EXPECT_FALSE(std::regex_search(svg, std::regex("=\"[0-9]+,[0-9]")));

  const std::string page = htmlPage({pupil}, summarise({pupil}), {"c/", "1/1/2025", std::nullopt});
  EXPECT_NE(page.find("Les 60 dernières parties sur 70 ; les 10 plus anciennes sont dans le tableau des parties"),
            std::string::npos);
  EXPECT_NE(page.find("@page { size: A4"), std::string::npos);
  EXPECT_NE(page.find("break-inside: avoid"), std::string::npos);
}

TEST(Charts, TheClassChartCountsPupilsPerLevel) {
  std::vector<PupilReport> pupils;
  for (const char* level : {"1", "1", "3", "9", "12", "x"}) pupils.push_back(parse(std::string("Ton niveau :\n") + level));
  const std::string svg = classChartSvg(pupils);
  EXPECT_NE(svg.find("<title>2 élèves au niveau 1</title>"), std::string::npos);
  EXPECT_NE(svg.find("<title>1 élève au niveau 3</title>"), std::string::npos);
  EXPECT_NE(svg.find("<title>1 élève au niveau 9 (niveau 8 réussi)</title>"), std::string::npos);
  EXPECT_NE(svg.find("<title>2 élève(s) sans niveau de 1 à 9</title>"), std::string::npos);
  EXPECT_EQ(count(svg, "<rect"), 4u);  // levels 1, 3, 9 and the others
}

}  // namespace
