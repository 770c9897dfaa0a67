// The pure rules of the player files: lines, dates, result lines, pupil order.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "rules/dates.h"
#include "rules/player_file.h"
#include "players/pupil_list.h"
#include "players_support.h"

namespace {

using players_testing::LocaleScope;

std::vector<std::string> lines(std::string_view text) {
  std::vector<std::string> out;
  for (std::string_view line : splitLines(text)) out.emplace_back(line);
  return out;
}

TEST(SplitLines, EndsLinesAtLineFeedCarriageReturnOrBoth) {
  struct Case {
    std::string text;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"", {}},
      {"\n", {""}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\nb", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\n\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\n\nb\n", {"a", "", "b"}},
      {"\r", {""}},
      {"\r\n\r\n", {"", ""}},
      {std::string("x\x1Ay\nz", 5), {std::string("x\x1Ay", 3), "z"}},
      {std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
  };
  for (const Case& c : cases) EXPECT_EQ(lines(c.text), c.expected) << "text: " << c.text;
}

TEST(LineSplitter, GivesTheSameLinesWhateverTheChunks) {
  // Endings cut between chunks: CR | LF, a lone CR last in a chunk, long lines.
  std::mt19937 random(7);
  const char bytes[] = {'\r', '\n', 'a', '\x1A'};
  for (int round = 0; round < 400; ++round) {
    std::string text;
    const std::size_t length = random() % 40;
    for (std::size_t i = 0; i < length; ++i) text += bytes[random() % 4];
    for (std::size_t chunk = 1; chunk <= 9; ++chunk) {
      LineSplitter splitter;
      std::vector<std::string> got;
      auto keep = [&got](std::string_view line) { got.emplace_back(line); };
      for (std::size_t at = 0; at < text.size(); at += chunk) splitter.feed(std::string_view(text).substr(at, chunk), keep);
      splitter.finish(keep);
      ASSERT_EQ(got, players_testing::referenceLines(text)) << "chunks of " << chunk;
    }
  }
}

TEST(SplitLines, HasNoLengthLimit) {
  const std::string longLine(3'000'000, 'x');
  const auto got = lines(longLine + "\r\nfin");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], longLine);
  EXPECT_EQ(got[1], "fin");
}

TEST(PlayerFileContent, NewAndRewrittenFilesEndEveryLineWithOneLineFeed) {
  EXPECT_EQ(newPlayerFileContent("1"), "Ton niveau :\n1\nTes résultats :\n");
  EXPECT_EQ(rewrittenPlayerFileContent(-2, {"Ton niveau :", "7", "Tes résultats :", "", "old"}, "new"),
            "Ton niveau :\n-2\nTes résultats :\n\nold\nnew\n");
  // Fewer than three loaded lines: nothing to copy.
  EXPECT_EQ(rewrittenPlayerFileContent(4, {"Ton niveau :", "3"}, "r"), "Ton niveau :\n4\nr\n");
  EXPECT_EQ(rewrittenPlayerFileContent(1, {}, "r"), "Ton niveau :\n1\nr\n");
}

TEST(PlayerFileContent, RewriteKeepsWhatAnotherCopyWroteSinceTheLoad) {
  const std::vector<std::string_view> loaded = {"Ton niveau :", "3", "Tes résultats :", "a"};
  struct Case {
    const char* what;
    std::int32_t level;
    std::optional<std::string> current;
    std::string expected;
  };
  const Case cases[] = {
      // Still what was loaded: made from the loaded lines, this game's level even
      // when lower (a pupil who went down a level on the menu).
      {"unchanged", 2, "Ton niveau :\n3\nTes résultats :\na\n", "Ton niveau :\n2\nTes résultats :\na\nnew\n"},
      {"unchanged, other endings", 4, "Ton niveau :\r\n3\rTes résultats :\r\na",
       "Ton niveau :\n4\nTes résultats :\na\nnew\n"},
      {"no file to read", 3, std::nullopt, "Ton niveau :\n3\nTes résultats :\na\nnew\n"},
      // Another copy wrote it: its lines stay, and the higher level of the two.
      {"a game added, level raised there", 3, "Ton niveau :\n5\nTes résultats :\na\nb\n",
       "Ton niveau :\n5\nTes résultats :\na\nb\nnew\n"},
      {"a game added, level raised here", 6, "Ton niveau :\n5\nTes résultats :\na\nb\n",
       "Ton niveau :\n6\nTes résultats :\na\nb\nnew\n"},
      // Emptied or cut short since the load (a crash in the middle of an in-place
      // rewrite, a copy that takes no lock): what the list holds comes back.
      {"emptied", 3, "", "Ton niveau :\n3\nTes résultats :\na\nnew\n"},
      {"lines taken away", 3, "Ton niveau :\n3\nTes résultats :\n", "Ton niveau :\n3\nTes résultats :\na\nnew\n"},
      // A read cut short in a line (a network folder's stale view): the piece of a
      // line is no line of the file; a whole last line without its ending is.
      {"cut in the heading", 3, "Ton niveau :\n3\nTes rés", "Ton niveau :\n3\nTes résultats :\na\nnew\n"},
      {"cut in a result", 3, "Ton niveau :\n3\nTes résultats :\nb\n1-1-10 -> Niv",
       "Ton niveau :\n3\nTes résultats :\nb\na\nnew\n"},
      {"a whole result without its ending", 3,
       "Ton niveau :\n3\nTes résultats :\nb\n1-1-10 -> Niveau 3. Nombres 20 à 109 : 5 point(s).",
       "Ton niveau :\n3\nTes résultats :\nb\n1-1-10 -> Niveau 3. Nombres 20 à 109 : 5 point(s).\na\nnew\n"},
      {"level line not a number", 3, "Ton niveau :\nx\nTes résultats :\na\nb\n",
       "Ton niveau :\n3\nTes résultats :\na\nb\nnew\n"},
      {"one line", 3, "Ton niveau :\n", "Ton niveau :\n3\nTes résultats :\na\nnew\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(mergedPlayerFileContent(c.level, loaded, c.current, "new"), c.expected) << c.what;

  // Lines counted, not just seen: a game played twice with the same outcome on one
  // day is two lines, and the file that lost one of them gets it back once.
  const std::vector<std::string_view> twice = {"Ton niveau :", "3", "Tes résultats :", "a", "b", "a", "a"};
  EXPECT_EQ(mergedPlayerFileContent(3, twice, std::string("Ton niveau :\n4\nTes résultats :\na\nc\nb\n"), "new"),
            "Ton niveau :\n4\nTes résultats :\na\nc\nb\na\na\nnew\n");

  // A list that a failed load left empty: the file's lines are kept all the same.
  EXPECT_EQ(mergedPlayerFileContent(1, {}, std::string("Ton niveau :\n2\nTes résultats :\na\n"), "new"),
            "Ton niveau :\n2\nTes résultats :\na\nnew\n");
}

// Both programs read a file through this reader: what it calls each line is the layout.
TEST(PlayerFileReader, NamesEachLineByItsPlace) {
  using K = PlayerLine;
  struct Case {
    std::string text;
    std::vector<std::pair<K, std::string>> lines;
    bool hasLevel;
  };
  const std::string game = "7-1-10 -> Niveau 3. Nombres 20 à 109 : 12 point(s).";
  const Case cases[] = {
      {"Ton niveau :\r\n3\rTes résultats :\n" + game + "\nTes résultats :",
       {{K::Heading, "Ton niveau :"}, {K::Level, "3"}, {K::ResultsHeading, "Tes résultats :"}, {K::Other, game},
        {K::Other, "Tes résultats :"}},
       true},
      // The third line is a result line when it is not the heading.
      {"x\n\n" + game + "\n", {{K::Heading, "x"}, {K::Level, ""}, {K::Other, game}}, true},
      {"Ton niveau :\n", {{K::Heading, "Ton niveau :"}}, false},
      {"", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Fed a byte at a time: the kinds do not depend on how the file arrives.
    PlayerFileReader reader;
    std::vector<std::pair<K, std::string>> seen;
    auto take = [&seen](K kind, std::string_view line) { seen.emplace_back(kind, std::string(line)); };
    for (char byte : c.text) reader.feed(std::string_view(&byte, 1), take);
    reader.finish(take);
    EXPECT_EQ(seen, c.lines);
    EXPECT_EQ(reader.hasLevelLine(), c.hasLevel);
  }
}

TEST(ResultDate, DayMonthAndTwoDigitYearWithoutLeadingZeros) {
  struct Case {
    int day, month, year;
    const char* expected;
  };
  const Case cases[] = {
      {5, 3, 2010, "5-3-10"}, {12, 11, 2009, "12-11-09"}, {7, 1, 2010, "7-1-10"},
      {31, 12, 2000, "31-12-00"}, {1, 1, 2105, "1-1-05"},
  };
  for (const Case& c : cases) {
    std::tm date{};
    date.tm_mday = c.day;
    date.tm_mon = c.month - 1;
    date.tm_year = c.year - 1900;
    EXPECT_EQ(resultDate(date), c.expected);
  }
}

TEST(ResultDate, IgnoresTheLocale) {
  LocaleScope french("fr_FR.UTF-8");
  ASSERT_TRUE(french.ok()) << "fr_FR.UTF-8 is missing: run scripts/install-deps.sh test";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  EXPECT_EQ(todayResultDate(), resultDate(local));
}

TEST(ResultLine, JoinsItsPiecesExactly) {
  EXPECT_EQ(resultLine("7-1-10", 3, 20, 109, 12), "7-1-10 -> Niveau 3. Nombres 20 à 109 : 12 point(s).");
  EXPECT_EQ(resultLine("1-1-00", -2, 50, 109, 1), "1-1-00 -> Niveau -2. Nombres 50 à 109 : 1 point(s).");
}

TEST(SortPupilNames, IgnoresCaseAndFollowsTheLocale) {
  struct Case {
    const char* locale;
    std::vector<std::string> expected;
  };
  // Under French, É sorts with E; under C.UTF-8 it sorts by code point, after z.
  const Case cases[] = {
      {"fr_FR.UTF-8", {"adam", "Adèle", "Émile", "ZOÉ", "Zoé", "zoé"}},
      {"C.UTF-8", {"adam", "Adèle", "ZOÉ", "Zoé", "zoé", "Émile"}},
  };
  for (const Case& c : cases) {
    LocaleScope scope(c.locale);
    ASSERT_TRUE(scope.ok()) << c.locale << " is missing: run scripts/install-deps.sh test";
    std::vector<std::string> names = {"Zoé", "Émile", "adam", "ZOÉ", "Adèle", "zoé"};
    sortPupilNames(names);
    EXPECT_EQ(names, c.expected) << c.locale;
  }
}

TEST(SortPupilNames, TakesNamesThatAreNotUtf8) {
  LocaleScope scope("C.UTF-8");
  std::vector<std::string> names = {"b", std::string("\xff\xfe", 2), "A", std::string("a\xc3", 2)};
  sortPupilNames(names);
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names[0], "A");
}

}  // namespace
