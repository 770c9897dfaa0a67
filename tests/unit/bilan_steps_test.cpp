// The teacher's report, what to teach next: the errors at each step of the Z from
// the record of answers, the family's page, French spacing, and the three outputs
// telling the same levels.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <clocale>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "bilan/family_page.h"
#include "bilan/follow_up.h"
#include "bilan/french.h"
#include "bilan/html_page.h"
#include "bilan/report.h"
#include "bilan/steps.h"
#include "players/answer_records.h"
#include "rules/answer_record.h"
#include "support/headless.h"

namespace {

using namespace bilan;

// Each test runs in its own scratch working directory with a class folder. The private sub-folder
// .zedix/parties holds each pupil's records of answers, apart from the pupil files. mkdir's errors
// are not checked.
struct ClassFolder : ::testing::Test {
  testing_support::TempWorkingDirectory scratch{"zedix-bilan-steps"};
  const std::string folder = "classe/";
  void SetUp() override {
    mkdir("classe", 0755);
    mkdir("classe/.zedix", 0755);
    mkdir("classe/.zedix/parties", 0755);
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A pupil file: the level, then the given result lines written as they stand.
  void pupil(const std::string& name, const std::string& level, const std::string& games) {
    std::ofstream(folder + name, std::ios::binary) << "Ton niveau :\n" << level << "\nTes résultats :\n" << games;
  }
  // Checks as the pupils' program records them, each "wrong" the four flags of one
  // check ("1000": the first jump wrong), on the given day of December 2026.
  void answers(const std::string& name, const std::vector<std::string>& wrongs, int day = 15) {
    // Where the program keeps a pupil's checks once folded from its games: a
    // record batch in the pupil's folder of the private sub-folder.
    const std::string kept = folder + ".zedix/parties/" + name;
    // One folder per pupil and one batch file. The append mode lets a second call for the same
    // pupil add to the same batch, as the period test does.
    mkdir(kept.c_str(), 0755);
    std::ofstream out(kept + "/lot.0123456789abcdef0123456789abcdef", std::ios::binary | std::ios::app);
    int second = 0;
    for (const std::string& wrong : wrongs) {
      CheckedExercise check;
      check.game = "0123456789abcdef0123456789abcdef";
      // The day is padded to two digits: day 1 at the sixth check gives 2026-12-01T10:00:05. The
      // seconds restart at 0 on each call and wrap after 60 checks.
      check.when = "2026-12-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "T10:00:" +
                   (second < 10 ? "0" : "") + std::to_string(second);
      second = (second + 1) % 60;
      check.level = 4;
      check.start = 37;
      check.arrival = 86;
      // Every record is the same exercise, 37 to 86: tens 40 and 80, jumps 3, 40 and 6, difference
      // 49. Only the wrong flags differ.
      check.boxes = {"40", "80", "3", "40", "6", "49"};
      // The flag string must hold at least zStepCount characters; only '1' counts as wrong.
      for (int i = 0; i < zStepCount; ++i) check.wrong[i] = wrong[i] == '1';
      out << answerRecordLine(check);
    }
  }
};

std::vector<std::string> times(std::size_t count, const std::string& wrong) {
  return std::vector<std::string>(count, wrong);
}

// Joins two runs of checks, so a case reads as "6 of one, then 10 of another".
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(ClassFolder, TheStepThatDominatesTheErrors) {
  struct Case {
    const char* what;
    std::vector<std::string> checks;  // none: the pupil has no record (older games)
    std::array<std::size_t, zStepCount> errors;
    std::string verdict;
  };
  // Each wrong check is counted once, at the first step flagged wrong. 6 × "0011" adds 6 to the
  // third jump only, and "1001" adds to the first jump only. A verdict needs more than half of the
  // errors: 6 of 7 gives one, but 4 of 8 does not.
  const Case cases[] = {
      {"first jump", times(6, "1000") + times(10, "0000") + times(1, "0100"), {6, 1, 0, 0}, "premier saut"},
      {"second jump", times(5, "0100") + times(2, "0010"), {0, 5, 2, 0}, "deuxième saut"},
      {"third jump, a wrong sum after it counted once", times(6, "0011") + times(1, "1000"), {1, 0, 6, 0},
       "troisième saut"},
      {"the addition, when every jump was right", times(5, "0001") + times(1, "1001"), {1, 0, 0, 5},
       "la différence"},
      {"mixed: no step holds more than half", times(3, "1000") + times(3, "0100") + times(2, "0010"), {3, 3, 2, 0},
       "aucune étape ne domine"},
      {"exactly half is not more than half", times(4, "1000") + times(4, "0010"), {4, 0, 4, 0},
       "aucune étape ne domine"},
      {"too few errors to say", times(4, "1000") + times(20, "0000"), {4, 0, 0, 0},
       "trop peu d'erreurs pour conclure"},
      {"no error at all", times(12, "0000"), {0, 0, 0, 0}, "trop peu d'erreurs pour conclure"},
      {"older games, no record", {}, {0, 0, 0, 0}, "pas de réponses enregistrées"},
  };
  // A new name per case, so each pupil has a record of its own.
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "élève" + std::to_string(n++);
    pupil(name, "4", "");
    if (!c.checks.empty()) answers(name, c.checks);
    const StepErrors steps = readSteps(folder, name, std::nullopt);
    EXPECT_EQ(steps.errors, c.errors) << c.what;
    EXPECT_EQ(steps.checks, c.checks.size()) << c.what;
    EXPECT_EQ(stepVerdict(steps), c.verdict) << c.what;
  }
}

TEST_F(ClassFolder, OnlyTheChecksOfThePeriodCount) {
  pupil("Léa", "4", "");
  answers("Léa", times(9, "0100"), 1);
  answers("Léa", times(6, "1000"), 12);
  EXPECT_EQ(readSteps(folder, "Léa", std::nullopt).dominant(), ZStep::SecondJump);
  // Of the 15 checks, the 9 from the 1st of December are before the period, which leaves the 6
  // first-jump errors from the 12th.
  const StepErrors since = readSteps(folder, "Léa", Date{2026, 12, 10});
  EXPECT_EQ(since.checks, 6u);
  EXPECT_EQ(since.dominant(), ZStep::FirstJump);
}

// A batch's tallies are taken without its lines when they are whole; a head cut
// short or spoilt is passed over and the lines are counted.
TEST_F(ClassFolder, ABatchIsCountedFromItsTalliesWhenTheyAreWhole) {
  const std::string game = "0123456789abcdef0123456789abcdef";
  // The lines hold 6 checks with the first jump wrong. The tally gives 9 checks with the second
  // jump dominant, so the count shows which source was read.
  const std::string tally = "T1\t" + game + "\t2026-12-15\t9\t0\t7\t0\t0\n";
  const struct {
    const char* what;
    std::string head;
    std::size_t checks;
    std::optional<ZStep> dominant;
  } cases[] = {
      {"whole", "C1\t1\n" + tally, 9, ZStep::SecondJump},
      {"one tally short", "C1\t2\n" + tally, 6, ZStep::FirstJump},
      {"a tally spoilt", "C1\t1\n" + tally.substr(0, tally.size() - 3) + "x\n", 6, ZStep::FirstJump},
      {"cut inside the tally", "C1\t1\n" + tally.substr(0, 40), 6, ZStep::FirstJump},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = "élève" + std::to_string(n++);
    pupil(name, "4", "");
    // The lines say otherwise than the head: the count tells which was read.
    answers(name, times(6, "1000"));
    const std::string batch = folder + ".zedix/parties/" + name + "/lot.0123456789abcdef0123456789abcdef";
    const std::string lines = read(batch);
    // The head goes before the existing lines, and a head cut mid-line gets a newline so the lines
    // stay whole.
    std::ofstream(batch, std::ios::binary) << c.head << (c.head.back() == '\n' ? "" : "\n") << lines;
    const StepErrors steps = readSteps(folder, name, std::nullopt);
    EXPECT_EQ(steps.checks, c.checks) << c.what;
    EXPECT_EQ(steps.dominant(), c.dominant) << c.what;
    // The tally is dated the 15th and so are the lines, so a period from the 16th counts nothing,
    // whichever was read.
    EXPECT_EQ(readSteps(folder, name, Date{2026, 12, 16}).checks, 0u) << c.what << ": a day before the period";
  }
}

TEST(Steps, TheSentenceAndTheSharesReadAsFrench) {
  EXPECT_EQ(stepSentence("Léa", ZStep::FirstJump),
            "Léa se trompe surtout au premier saut : travailler les compléments à la dizaine.");
  EXPECT_EQ(stepSentence("Tom", ZStep::Difference),
            "Tom se trompe surtout à la différence : travailler l'addition des trois sauts.");
  StepErrors steps;
  // Shares are taken over the 10 errors, not the 30 checks: 7 of 10 is 70 %, written with a
  // no-break space before the sign.
  steps.errors = {7, 1, 2, 0};
  steps.checks = 30;
  EXPECT_EQ(stepShares(steps),
            "premier saut 70\u00A0%, deuxième saut 10\u00A0%, troisième saut 20\u00A0%, la différence 0\u00A0%");
}

TEST(French, SpacesAsPrintedInFrance) {
  const struct {
    std::string plain, printed;
    bool markup;
  } cases[] = {
      {"Classe : 3 élèves ; bravo ! Vraiment ?", "Classe\u202F: 3\u00A0élèves\u202F; bravo\u202F! Vraiment\u202F?", false},
      {"colonne « À suivre »", "colonne «\u00A0À suivre\u00A0»", false},
      {"(20 parties au niveau 5)", "(20\u00A0parties au niveau\u00A05)", false},
      {"<b>Léa :</b> <svg viewBox=\"0 0 700 240\">10 points : gagné</svg>",
       "<b>Léa\u202F:</b> <svg viewBox=\"0 0 700 240\">10\u00A0points\u202F: gagné</svg>", true},
  };
  // A narrow no-break space goes before : ; ! and ?, and a no-break space after a number and
  // inside guillemets. With markup on, tags and attribute values such as the viewBox stay as they
  // are.
  for (const auto& c : cases) EXPECT_EQ(frenchSpacing(c.plain, c.markup), c.printed) << c.plain;
  EXPECT_EQ(unbreakable("3 points au niveau 2"), "3\u00A0points\u00A0au\u00A0niveau\u00A02");
}

// The text a reader sees on a page: no style, no script, no tags, entities left.
std::string visibleText(std::string page) {
  // Style and script blocks go first, matched lazily with a back-reference so each ends at its own
  // closing tag. Then every remaining tag is removed.
  page = std::regex_replace(page, std::regex("<(style|script)>[\\s\\S]*?</\\1>"), "");
  return std::regex_replace(page, std::regex("<[^>]*>"), "");
}

// A class with every group, every step and a pupil without a record, made into
// every output at once.
struct WholeClass : ClassFolder {
  std::string terminal;
  // The terminal in UTF-8, as a teacher's is; GLib reads the character set once
  // per change of LC_CTYPE.
  std::string savedLocale = std::setlocale(LC_CTYPE, nullptr);
  void SetUp() override {
    ClassFolder::SetUp();
    std::setlocale(LC_CTYPE, "C.UTF-8");
  }
  void TearDown() override { std::setlocale(LC_CTYPE, savedLocale.c_str()); }
  // Five pupils cover every group. Léa goes by the first jump; Hugo has 16 games at level 2 and
  // goes by the difference; Emma never played; Zoé last played 1 November; Tom is at level 9, past
  // the last level. The extra pupils cycle through levels 1 to 8. "Ancien" has a record but no
  // pupil file.
  void makeClass(std::size_t extra = 0) {
    const std::string g = "1-12-26 -> Niveau 4. Nombres 50 à 119 : 3 point(s).\n";
    std::string stuck;
    for (int d = 1; d <= 16; ++d) stuck += std::to_string(d) + "-12-26 -> Niveau 2. Nombres 40 à 99 : 7 point(s).\n";
    pupil("Léa", "4", g + g + "15-12-26 -> Niveau 4. Nombres 50 à 119 : 2 point(s).\n");
    answers("Léa", times(6, "1000") + times(3, "0000"));
    pupil("Hugo", "2", stuck);
    answers("Hugo", times(6, "0001"));
    pupil("Emma", "1", "");
    pupil("Zoé", "3", "1-11-26 -> Niveau 3. Nombres 20 à 109 : 6 point(s).\n");
    pupil("Tom", "9", "14-12-26 -> Niveau 8. Nombres 99 à 199 : 12 point(s).\n");
    answers("Tom", times(3, "0100") + times(3, "0010"));
    for (std::size_t i = 0; i < extra; ++i)
      pupil("Élève " + std::to_string(10 + i), std::to_string(1 + i % 8),
            "10-12-26 -> Niveau " + std::to_string(1 + i % 8) + ". Nombres 20 à 59 : 5 point(s).\n");
    // A record whose pupil's file was deleted: nobody's data.
    answers("Ancien", times(8, "1000"));
  }
  ReportRequest request() const {
    ReportRequest r;
    r.folder = folder;
    // With the report made on 17 December, Zoé's last game on 1 November is 46 days back.
    r.rules.today = {2026, 12, 17};
    r.page.madeOn = "17/12/2026";
    r.page.folder = "/classe/";
    r.terminalWidth = 100;
    return r;
  }
  // Keeps what the report writes to the terminal; files go where the request names them.
  void produce(ReportRequest r) {
    std::ostringstream out;
    produceReport(r, out);
    terminal = out.str();
  }
};

TEST_F(WholeClass, EveryOutputSaysWhatBlocksAndThePageReadsAsFrench) {
  makeClass();
  ReportRequest r = request();
  r.html = "bilan.html";
  r.pupilsCsv = "eleves.csv";
  produce(r);
  const std::string page = read("bilan.html"), csv = read("eleves.csv");

  const std::string block = page.substr(page.find("<h2>Ce qui bloque</h2>"));
  EXPECT_NE(block.find("plus de la moitié des erreurs"), std::string::npos);  // the rule is on the page
  EXPECT_TRUE(std::regex_search(block, std::regex("Surtout au premier saut.*Léa</span>\u00A0\\(100\u00A0%")))
      << block.substr(0, 2000);
  EXPECT_TRUE(std::regex_search(block, std::regex("Surtout à la différence.*Hugo")));
  EXPECT_TRUE(std::regex_search(block, std::regex("Sans réponses enregistrées \\(2\\).*Emma.*Zoé")));
  EXPECT_NE(page.find("Léa se trompe surtout au premier saut\u202F: travailler les compléments à la dizaine."),
            std::string::npos);
  // A record whose pupil file is gone must appear in no output.
  EXPECT_EQ(page.find("Ancien"), std::string::npos);
  EXPECT_EQ(terminal.find("Ancien"), std::string::npos);
  EXPECT_EQ(csv.find("Ancien"), std::string::npos);
  // Lines as wrapped at the width joined again.
  const std::string flat = std::regex_replace(terminal, std::regex("\n    "), " ");
  EXPECT_NE(flat.find("Surtout au premier saut, jusqu'à la dizaine (1) — travailler les compléments à la "
                          "dizaine\u202F: Léa\u00A0(100\u00A0%)"),
            std::string::npos)
      << terminal;
  // The CSV separates fields with ';', writes decimals with a comma and ends each row with CRLF.
  EXPECT_NE(csv.find("Léa;4;3;2026-12-15;2,7;3;0;en difficulté;;9;100;0;0;0;premier saut\r\n"), std::string::npos)
      << csv;

  // Groups of their own, good news apart, each name with its reason.
  EXPECT_NE(terminal.find("À suivre (4\u00A0signalements, 2\u00A0bonnes nouvelles)\u202F:"), std::string::npos);
  for (const char* said : {"Jamais joué (1)\u202F: Emma\n", "Ont fini les\u00A08\u00A0niveaux (1)\u202F: Tom\n",
                           "Tom\u00A0(a\u00A0réussi\u00A0le\u00A0niveau\u00A08\u00A0le\u00A014/12/2026)",
                           "Hugo\u00A0(16\u00A0parties\u00A0au\u00A0niveau\u00A02)", "Zoé\u00A0(46\u00A0jours)"})
    EXPECT_NE(terminal.find(said), std::string::npos) << said << "\n" << terminal;
  // Emma never played, so she is not counted among the pupils idle for 14 days.
  EXPECT_EQ(terminal.find("Sans partie depuis 14 jours (2)"), std::string::npos);  // never played is not idle

  const std::string text = visibleText(page);
  std::smatch plain;
  // Any plain space before : ; ! ? or » in the text a reader sees is shown with 30 characters of
  // context on each side.
  EXPECT_FALSE(std::regex_search(text, plain, std::regex("(.{0,30}) (?:[:;!?]|»)(.{0,30})")))
      << "plain space before punctuation: " << plain.str();
  EXPECT_EQ(text.find("« "), std::string::npos);
}

TEST_F(WholeClass, ThePeriodIsSaidInEveryOutput) {
  makeClass();
  ReportRequest r = request();
  r.since = Date{2026, 12, 10};
  r.html = "bilan.html";
  r.pupilsCsv = "eleves.csv";
  produce(r);
  EXPECT_TRUE(terminal.starts_with("Parties comptées depuis le\u00A010/12/2026")) << terminal;
  // The CSV gives the date in ISO form; the terminal and the page write it day first.
  EXPECT_NE(read("eleves.csv").find("parties comptées depuis le 2026-12-10"), std::string::npos);
  EXPECT_NE(read("bilan.html").find("parties depuis le\u00A010/12/2026"), std::string::npos);
}

// The level of every pupil, as each output writes it.
TEST_F(WholeClass, TheThreeOutputsTellTheSameLevels) {
  // 5 named pupils and 25 extra ones make 30.
  makeClass(25);  // 30 pupils, Tom finished
  ReportRequest r = request();
  r.html = "bilan.html";
  r.pupilsCsv = "eleves.csv";
  produce(r);
  std::map<std::string, std::string> fromTerminal, fromCsv, fromPage;
  std::istringstream lines(terminal);
  // A terminal row: a name, possibly followed by a number ("Élève 10"), then the level as "fini",
  // a whole number, or a number with one decimal after a comma.
  const std::regex row("^(\\S+(?: \\d+)?) +(fini|\\d+|\\d+,\\d) +\\d+ .*");
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_match(line, m, row)) fromTerminal[m[1]] = m[2];
  }
  std::istringstream records(read("eleves.csv"));
  std::string record;
  std::getline(records, record);  // the header
  while (std::getline(records, record)) {
    // A CSV row's first two fields are the name and the level.
    const std::size_t first = record.find(';'), second = record.find(';', first + 1);
    fromCsv[record.substr(0, first)] = record.substr(first + 1, second - first - 1);
  }
  const std::string page = read("bilan.html");
  const std::regex pageRow("<tr[^>]*><td data-v=\"[^\"]*\">([^<]*)</td><td class=\"nombre\"[^>]*>([^<]*)</td>");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), pageRow); it != std::sregex_iterator(); ++it)
    fromPage[(*it)[1].str()] = (*it)[2];
  ASSERT_EQ(fromPage.size(), 30u);
  EXPECT_EQ(fromPage["Tom"], "fini");
  for (const auto& [name, level] : fromPage) {
    EXPECT_EQ(fromCsv[name], level) << name;
    EXPECT_EQ(fromTerminal[name], level) << name;
  }
  // The class's level: levels 1 to 8 only, a finished pupil counting for 8.
  double sum = 0;
  // The class mean counts a finished pupil as 8, and the CSV must write it the French way.
  for (const auto& [name, level] : fromPage) sum += level == "fini" ? 8 : std::stoi(level);
  EXPECT_EQ(fromCsv["Classe (30 élèves)"], frenchDecimal(sum / 30));
}

TEST_F(WholeClass, TheFamilysPageSaysTheLevelWhatGoesWellAndWhatToPractise) {
  makeClass();
  ReportRequest r = request();
  r.html = "lea.html";
  r.page.className = "CM1-B";
  produceFamilyPage(r, "Léa");
  const std::string page = read("lea.html");
  for (const char* said : {"Le bilan de Léa sur Zedix", "Léa est au niveau\u00A04\u00A0sur\u00A08.",
                           "<h2>Ce qui va bien</h2>", "<h2>À travailler</h2>", "Le plus difficile est le premier saut",
                           "Combien pour aller de\u00A037\u00A0à\u00A040\u202F?", "<h2>Pour les parents</h2>", "<svg"})
    EXPECT_NE(page.find(said), std::string::npos) << said;
  EXPECT_EQ(page.find("Hugo"), std::string::npos);  // nobody else
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_FALSE(std::regex_search(visibleText(page), std::regex(" (?:[:;!?]|»)")));

  // Tom's page is written to the same path, replacing Léa's.
  produceFamilyPage(r, "Tom");
  EXPECT_NE(read("lea.html").find("Tom a réussi les\u00A08\u00A0niveaux de Zedix\u202F: bravo\u202F!"), std::string::npos);
}

TEST(Charts, AGameWithoutAPointIsAMarkAndTheLabelsKeepOffTheBars) {
  PupilReport pupil;
  pupil.name = "Léa";
  PupilParser parser(pupil, std::nullopt);
  parser.line("Ton niveau :");
  parser.line("2");
  parser.line("Tes résultats :");
  // Twenty games in March 2024, all 14 points except the 5th, which has none.
  for (int d = 1; d <= 20; ++d)
    parser.line(std::to_string(d) + "-3-24 -> Niveau 1. Nombres 20 à 59 : " + std::to_string(d == 5 ? 0 : 14) +
                " point(s).");
  parser.finish();
  const std::string svg = pupilChartSvg(pupil);
  // The 0-point game: a mark of its own, with its title.
  EXPECT_TRUE(std::regex_search(svg, std::regex("height=\"4\"[^>]*stroke=\"#222\"[^>]*><title>05/03/2024")));
  // Five dates along the axis, the first and the last among them.
  for (const char* date : {">01/03/2024<", ">05/03/2024<", ">09/03/2024<", ">13/03/2024<", ">20/03/2024<"})
    EXPECT_NE(svg.find(date), std::string::npos) << date;
  // The passing line's label and the level numbers are explained under the chart,
  // below the axis (y 170), never over the bars.
  std::smatch m;
  // The y of the "10 points" label must lie below the axis at 170, off the bars.
  ASSERT_TRUE(std::regex_search(svg, m, std::regex("<text x=\"[0-9.]+\" y=\"([0-9.]+)\"[^>]*>10\u00A0points")));
  EXPECT_GT(std::stod(m[1]), 170);
  EXPECT_NE(svg.find("le niveau joué, écrit quand il change"), std::string::npos);
}

}  // namespace
