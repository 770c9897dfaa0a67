// The screens of the window and every way between them, headless, as a pupil
// moves through a game with the buttons and the menu.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "test_support.h"

using testing_support::FormTest;

namespace {

// The first three fields are the visibility of the entry, "Commencer" and end panels. The rest are
// whether the two timers, the answer box, BitBtn5 and "Jouer" are enabled.
struct Screen {
  bool entree, commence, fini, timer2, timer3, edit1, bitBtn5, bitBtn1;
  bool operator==(const Screen&) const = default;
};

// Prints a screen field by field, so that a failed comparison shows which flag differs.
std::ostream& operator<<(std::ostream& out, const Screen& s) {
  return out << "{Entree " << s.entree << ", commence " << s.commence << ", Fini " << s.fini << ", Timer2 "
             << s.timer2 << ", Timer3 " << s.timer3 << ", Edit1 " << s.edit1 << ", BitBtn5 " << s.bitBtn5
             << ", BitBtn1 " << s.bitBtn1 << "}";
}

// The five screens; "Jouer" varies on the entry, end and idle screens.
constexpr Screen entryScreen(bool jouer) { return {true, false, false, false, false, false, false, jouer}; }
// The answer box is already enabled but BitBtn5 is not, so no answer can be sent before the game
// starts.
constexpr Screen kReady{false, true, false, false, false, true, false, false};
// Timer2 runs the game's clock and BitBtn5 takes the answer.
constexpr Screen kGame{false, false, false, true, false, true, true, false};
constexpr Screen endScreen(bool jouer) { return {false, false, true, false, false, false, false, jouer}; }
// No panel is visible, only the game area; only "Jouer" can vary.
constexpr Screen idleScreen(bool jouer) { return {false, false, false, false, false, false, false, jouer}; }

class ScreenTest : public FormTest {
 protected:
  // The pupils' files live in Eleves/TAVEX. The base setup runs first, then the folder is made
  // before any test writes a pupil.
  void SetUp() override {
    FormTest::SetUp();
    std::filesystem::create_directories("Eleves/TAVEX");
  }

  Screen screen() const {
    return {form->Entree->visible(), form->commence->visible(), form->Fini->visible(),
            form->Timer2->enabled(),  form->Timer3->enabled(),   form->Edit1->enabled(),
            form->BitBtn5->enabled(), form->BitBtn1->enabled()};
  }

  // Writes the three header lines of a pupil file with no result yet.
  static void writePupil(const std::string& name, int level) {
    std::ofstream("Eleves/TAVEX/" + name) << "Ton niveau :\n" << level << "\nTes résultats :\n";
  }
  static std::string fileOf(const std::string& name) {
    std::ifstream in("Eleves/TAVEX/" + name);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  }
  // Counts newlines minus the three header lines, so a fresh pupil file gives 0 and each recorded
  // game adds 1.
  static int resultLines(const std::string& name) {
    const std::string content = fileOf(name);
    return static_cast<int>(std::count(content.begin(), content.end(), '\n')) - 3;
  }

  // Sets the name as a user would. As the first test shows, this is what enables "Jouer" when the
  // pupil has a file.
  void choose(const std::string& name) { form->ComboBox1->userSetText(name); }

  // Entry screen to ready screen for a pupil at a level.
  void ready(const std::string& name = "Léa", int level = 3) {
    writePupil(name, level);
    choose(name);
    form->BitBtn1->click();
  }
  void game(const std::string& name = "Léa", int level = 3) {
    ready(name, level);
    form->commence->click();
  }
  // Types the expected difference, read from the program's global, then sends it.
  void answerRight() {
    form->Edit1->setText(std::to_string(difference));
    form->BitBtn5->click();
  }
  // Five Timer3 ticks end the pause after an answer: the pause test shows Timer3 disabled
  // afterwards.
  void waitForNextExercise() {
    for (int i = 0; i < 5; ++i) form->Timer3->tick();
  }
  void scorePoints(int points) {
    for (int i = 0; i < points; ++i) {
      answerRight();
      waitForNextExercise();
    }
  }
  // Ticks until Timer2 disables itself, which is the end of the game's time.
  void runClockOut() {
    while (form->Timer2->enabled()) form->Timer2->tick();
  }
  void end(int points, const std::string& name = "Léa", int level = 3) {
    game(name, level);
    scorePoints(points);
    runClockOut();
  }
  // Whether the program was asked to end, read from the application instance.
  bool terminated() const { return widgets::Application::instance().terminated(); }
};

TEST_F(ScreenTest, AGameFromEntryToEndAndOn) {
  EXPECT_EQ(screen(), entryScreen(false));

  writePupil("Léa", 3);
  choose("Léa");
  EXPECT_EQ(screen(), entryScreen(true));

  form->BitBtn1->click();
  EXPECT_EQ(screen(), kReady);
  EXPECT_EQ(form->caption(), " Zedix. Tu es Léa et tu joues au niveau 3.");

  form->commence->click();
  EXPECT_EQ(screen(), kGame);
  EXPECT_EQ(form->Edit9->text(), std::to_string(depart));
  EXPECT_EQ(form->Edit5->text(), std::to_string(arrivee));

  scorePoints(2);
  runClockOut();
  EXPECT_EQ(screen(), endScreen(true));  // recorded, so the pupil is loaded again
  EXPECT_EQ(presenter.messages, std::vector<std::string>{"C'est fini pour cette fois."});
  EXPECT_EQ(resultLines("Léa"), 1);

  form->BitBtn2->click();  // "Continuer"
  EXPECT_EQ(screen(), kReady);
  form->commence->click();
  runClockOut();
  EXPECT_EQ(screen(), endScreen(false));  // no point: nothing recorded, "Jouer" was disabled
  form->BitBtn3->click();  // "Autre joueur"
  EXPECT_EQ(screen(), entryScreen(false));
  EXPECT_EQ(form->ComboBox1->text(), "Léa");
}

TEST_F(ScreenTest, EnterOnTheReadyScreenStartsTheGame) {
  ready();
  form->Edit3->typeChar('\r');
  EXPECT_EQ(screen(), kGame);
}

// Removing the file after the name is chosen leaves "Jouer" enabled, yet the click must stay on
// the entry screen.
TEST_F(ScreenTest, JouerDoesNothingForANameWithoutFile) {
  writePupil("Léa", 3);
  choose("Léa");
  std::filesystem::remove("Eleves/TAVEX/Léa");
  form->BitBtn1->click();
  EXPECT_EQ(screen(), entryScreen(true));

  // "Jouer" stays enabled while the name is edited into one without a file.
  writePupil("Léa", 3);
  choose("Léa");
  form->ComboBox1->typeText("x");
  // Typed characters are appended to the chosen name, and joueur follows the box.
  EXPECT_EQ(joueur, "Léax");
  form->BitBtn1->click();
  EXPECT_EQ(screen(), entryScreen(true));
}

// end(3) has already recorded the game, so quitting from the end panel must not add a second line.
TEST_F(ScreenTest, QuitterOnTheEndPanelEndsTheProgramWithoutRecordingAgain) {
  end(3);
  ASSERT_EQ(resultLines("Léa"), 1);
  form->BitBtn4->click();
  EXPECT_TRUE(terminated());
  EXPECT_EQ(resultLines("Léa"), 1);
}

// A game with points that is still running when the window closes is recorded with its score of 4.
TEST_F(ScreenTest, ClosingTheWindowRecordsTheGameInProgress) {
  game();
  scorePoints(4);
  form->close();
  EXPECT_TRUE(terminated());
  EXPECT_EQ(resultLines("Léa"), 1);
  EXPECT_NE(fileOf("Léa").find(" : 4 point(s).\n"), std::string::npos);
}

// Every command on every screen: what it leads to, and whether a game is written.
enum class Start { Entry, Ready, GameWithPoints, End, Idle };

// level is the pupil's level before the command and levelAfter the expected value of niveau after
// it; ends says the program must have been asked to end.
struct CommandCase {
  const char* command;
  Start start;
  int level;
  Screen after;
  int levelAfter;
  int linesWritten;  // result lines added by the command itself
  bool ends;
};

// The levels are bounded at 1 and 8. During a game with points a level command records it and goes
// to the ready screen, but at the bound the game goes on untouched. On the end panel at the bound
// the panel is hidden, which gives the idle screen.
const CommandCase kCommands[] = {
    // "Niveau précédent"
    {"MenuItem5", Start::Entry, 3, entryScreen(true), 3, 0, false},
    {"MenuItem5", Start::Ready, 3, kReady, 2, 0, false},
    {"MenuItem5", Start::Ready, 1, kReady, 1, 0, false},
    {"MenuItem5", Start::GameWithPoints, 3, kReady, 2, 1, false},
    {"MenuItem5", Start::GameWithPoints, 1, kGame, 1, 0, false},
    {"MenuItem5", Start::End, 3, kReady, 2, 0, false},
    {"MenuItem5", Start::End, 1, idleScreen(true), 1, 0, false},
    {"MenuItem5", Start::Idle, 1, idleScreen(true), 1, 0, false},
    // "Niveau suivant"
    {"MenuItem7", Start::Entry, 3, entryScreen(true), 3, 0, false},
    {"MenuItem7", Start::Ready, 3, kReady, 4, 0, false},
    {"MenuItem7", Start::Ready, 8, kReady, 8, 0, false},
    {"MenuItem7", Start::GameWithPoints, 3, kReady, 4, 1, false},
    {"MenuItem7", Start::GameWithPoints, 8, kGame, 8, 0, false},
    {"MenuItem7", Start::End, 3, kReady, 4, 0, false},
    {"MenuItem7", Start::End, 8, idleScreen(true), 8, 0, false},
    {"MenuItem7", Start::Idle, 8, idleScreen(true), 8, 0, false},
    // "Changer de joueur"
    {"MenuItem6", Start::Entry, 3, entryScreen(true), 3, 0, false},
    {"MenuItem6", Start::Ready, 3, entryScreen(false), 3, 0, false},
    {"MenuItem6", Start::GameWithPoints, 3, entryScreen(true), 3, 1, false},
    {"MenuItem6", Start::End, 3, endScreen(true), 3, 0, false},
    {"MenuItem6", Start::Idle, 1, entryScreen(true), 1, 0, false},
    // "Quitter"
    {"MenuItem4", Start::Entry, 3, entryScreen(true), 3, 0, true},
    {"MenuItem4", Start::Ready, 3, kReady, 3, 0, true},
    // The recording reloads the pupil, which enables "Jouer" just before the end.
    {"MenuItem4", Start::GameWithPoints, 3, {false, false, false, true, false, true, true, true}, 3, 1, true},
    {"MenuItem4", Start::End, 3, endScreen(true), 3, 0, true},
    // "A propos ...": a message, nothing else changes
    {"MenuItem2", Start::Ready, 3, kReady, 3, 0, false},
    {"MenuItem2", Start::GameWithPoints, 3, kGame, 3, 0, false},
    {"MenuItem2", Start::Idle, 1, idleScreen(true), 1, 0, false},
};

// Gives the start's part of each parameterised test name.
const char* startName(Start s) {
  switch (s) {
    case Start::Entry: return "entry";
    case Start::Ready: return "ready";
    case Start::GameWithPoints: return "game";
    case Start::End: return "end";
    case Start::Idle: return "idle";
  }
  return "?";
}

class MenuCommandTest : public ScreenTest, public ::testing::WithParamInterface<CommandCase> {
 protected:
  void SetUp() override { ScreenTest::SetUp(); }
  void TearDown() override { ScreenTest::TearDown(); }

  // Each start is reached through the same helpers a pupil's clicks go through, so the table
  // checks the commands from screens the program really makes.
  void reach(Start start, int level) {
    switch (start) {
      case Start::Entry:
        writePupil("Léa", level);
        choose("Léa");
        break;
      case Start::Ready: ready("Léa", level); break;
      case Start::GameWithPoints:
        game("Léa", level);
        scorePoints(2);
        break;
      case Start::End: end(2, "Léa", level); break;
      case Start::Idle:
        // The end panel hidden by a level command at the bound.
        end(2, "Léa", level);
        (level <= 1 ? form->MenuItem5 : form->MenuItem7)->click();
        break;
    }
  }
};

// Result lines and messages are counted against their values just before the command, so lines
// written while reaching the start are not counted.
TEST_P(MenuCommandTest, LeadsWhereTheTableSays) {
  const CommandCase& c = GetParam();
  reach(c.start, c.level);
  const int linesBefore = resultLines("Léa");
  const std::size_t messagesBefore = presenter.messages.size();

  form->find<widgets::MenuItem>(c.command)->click();

  EXPECT_EQ(screen(), c.after);
  EXPECT_EQ(niveau, c.levelAfter);
  EXPECT_EQ(resultLines("Léa") - linesBefore, c.linesWritten);
  EXPECT_EQ(terminated(), c.ends);
  // The about message must mention "offert" and have an '@' after its first carriage return.
  if (std::string(c.command) == "MenuItem2") {
    ASSERT_EQ(presenter.messages.size(), messagesBefore + 1);
    const std::string& about = presenter.messages.back();
    const std::size_t cr = about.find('\r');
    ASSERT_NE(cr, std::string::npos);
    EXPECT_NE(about.find("offert"), std::string::npos);
    EXPECT_NE(about.find('@', cr), std::string::npos);  // the address on the second line
  } else {
    EXPECT_EQ(presenter.messages.size(), messagesBefore);
  }
}

// What screen() says is what shows: the entry panel, "Commencer" or the end panel,
// or none of them over the game area.
TEST_P(MenuCommandTest, SaysTheScreenThatShows) {
  using Shown = TForm1::Screen;
  auto check = [this](const char* when) {
    SCOPED_TRACE(when);
    // Each of the three panels must be visible exactly when the form's own screen value names it,
    // and none of them on the game or idle screen.
    const Shown shown = form->screen();
    EXPECT_EQ(form->Entree->visible(), shown == Shown::Entry);
    EXPECT_EQ(form->commence->visible(), shown == Shown::Ready);
    EXPECT_EQ(form->Fini->visible(), shown == Shown::End);
  };
  const CommandCase& c = GetParam();
  reach(c.start, c.level);
  check("before the command");
  // Indexed by the Start value, so this list must keep the order of the Start enumerators.
  const Shown expected[] = {Shown::Entry, Shown::Ready, Shown::Game, Shown::End, Shown::Idle};
  EXPECT_EQ(form->screen(), expected[static_cast<int>(c.start)]);
  form->find<widgets::MenuItem>(c.command)->click();
  check("after the command");
}

// Names read as command_start_levelN, for instance MenuItem5_ready_level3. No two rows of the
// table share command, start and level, so every name differs.
INSTANTIATE_TEST_SUITE_P(EveryScreen, MenuCommandTest, ::testing::ValuesIn(kCommands),
                         [](const ::testing::TestParamInfo<CommandCase>& p) {
                           return std::string(p.param.command) + "_" + startName(p.param.start) + "_level" +
                                  std::to_string(p.param.level);
                         });

// Ten points raise the pupil once in the file, to level + 1. The command then counts from that
// raised level: next gives 3 + 1 + 1 = 5, previous brings it back to 3, and next from 8 stays at
// the bound of 8.
TEST_F(ScreenTest, LevelCommandsAfterAWinCountFromTheRaisedLevel) {
  struct Case {
    widgets::MenuItem* TForm1::*command;
    int level;
    int prepared;
  };
  const Case cases[] = {
      {&TForm1::MenuItem7, 3, 5},
      {&TForm1::MenuItem5, 3, 3},
      {&TForm1::MenuItem7, 7, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    // Back to the entry screen, so each case starts a fresh game for the pupil.
    form->MenuItem6->click();  // back to the entry screen between cases
    game("Léa", c.level);
    scorePoints(10);
    (form.get()->*c.command)->click();
    EXPECT_EQ(screen(), kReady);
    EXPECT_EQ(niveau, c.prepared);
    // The file holds the first raise only.
    EXPECT_EQ(fileOf("Léa").substr(0, fileOf("Léa").find("\nTes")),
              "Ton niveau :\n" + std::to_string(c.level + 1));
  }
}

// At level 8, "Niveau suivant" must leave the game running: the score stays, nothing is recorded
// and the clock keeps counting.
TEST_F(ScreenTest, ALevelCommandAtTheBoundLetsTheGameGoOn) {
  game("Léa", 8);
  scorePoints(3);
  // The comma operator ticks the clock once, then reads progression as the baseline.
  const int progressed = (form->Timer2->tick(), progression);
  form->MenuItem7->click();
  EXPECT_EQ(screen(), kGame);
  EXPECT_EQ(score, 3);
  EXPECT_EQ(resultLines("Léa"), 0);
  form->Timer2->tick();
  EXPECT_EQ(progression, progressed + 1);
}

// A level command given while the pause after an answer is running shows the ready screen and
// stops Timer2, but Timer3 goes on.
TEST_F(ScreenTest, ALevelCommandDuringThePauseStillDrawsTheNextExercise) {
  game("Léa", 3);
  answerRight();
  ASSERT_TRUE(form->Timer3->enabled());
  form->MenuItem7->click();
  EXPECT_TRUE(form->commence->visible());
  EXPECT_FALSE(form->Timer2->enabled());
  EXPECT_TRUE(form->Timer3->enabled());

  waitForNextExercise();
  EXPECT_FALSE(form->Timer3->enabled());
  // When the pause ends the next exercise is drawn while the ready screen still shows, and BitBtn5
  // is already enabled.
  EXPECT_TRUE(form->BitBtn5->enabled());  // the exercise is open on the ready screen
  EXPECT_TRUE(form->commence->visible());
  EXPECT_GE(arrivee, 50);  // drawn from level 4's range
  EXPECT_LE(arrivee, 119);

  // Starting the game from there begins with a score of 0, so the point scored before the level
  // change is not carried over.
  form->commence->click();
  EXPECT_EQ(score, 0);
  EXPECT_EQ(screen(), kGame);
}

}  // namespace
