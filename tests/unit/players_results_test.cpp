// Recording a finished game and the level decision.
#include <filesystem>

#include "players/class_folder.h"
#include "rules/dates.h"
#include "rules/player_file.h"
#include "players/game_files.h"
#include "players/answer_records.h"
#include "engine/game_state.h"
#include "players_support.h"

namespace {

using namespace players_testing;
namespace fs = std::filesystem;

class ResultsTest : public PlayersTest {
 protected:
  // A registered pupil at this level, chosen in the combo box, playing numbers 20 to 109.
  void pupilAtLevel(const std::string& name, std::int32_t level) {
    registerPupil(name);
    putPupilFile(name, "Ton niveau :\n" + std::to_string(level) + "\nTes résultats :\n");
    choose(name);
    ASSERT_TRUE(presenter.errors.empty()) << lastError();
    nmin = 20;
    nmax = 109;
  }
  std::string fileAt(std::int32_t level, const std::string& results) const {
    return "Ton niveau :\n" + std::to_string(level) + "\nTes résultats :\n" + results;
  }
  std::string line(std::int32_t level, std::int32_t points) const {
    return resultLine(todayResultDate(), level, 20, 109, points) + "\n";
  }
  void expectCentred() const {
    EXPECT_GT(form->Label4->width(), 0);
    EXPECT_EQ(form->Label4->left(), (363 - form->Label4->width()) / 2);
  }
};

struct GameCase {
  std::string pupil;
  std::int32_t level, points;
  std::int32_t levelAfter;
  bool written;
  std::string message;  // empty: Label4 keeps "Tu passes"
};

class RecordingTest : public ResultsTest, public ::testing::WithParamInterface<GameCase> {};

TEST_P(RecordingTest, GameIsRecordedAndDecided) {
  const GameCase& c = GetParam();
  pupilAtLevel(c.pupil, c.level);

  endGame(c.points);
  ASSERT_TRUE(presenter.errors.empty()) << lastError();
  EXPECT_EQ(niveau, c.levelAfter);
  EXPECT_EQ(score, 0);
  EXPECT_EQ(dejaSauve, c.points == 0 ? 0 : 1);
  if (c.written) {
    // The line names the level played; the level line holds the decision.
    EXPECT_EQ(pupilFile(c.pupil), fileAt(c.levelAfter, line(c.level, c.points)));
    EXPECT_EQ(form->ListBox1->count(), 4u) << "reloaded";
    EXPECT_EQ(form->caption(),
              " Zedix. Tu es " + c.pupil + " et tu joues au niveau " + std::to_string(c.levelAfter) + ".");
  } else {
    EXPECT_EQ(pupilFile(c.pupil), fileAt(c.level, ""));
  }
  EXPECT_EQ(form->Label4->caption(), c.message.empty() ? "Tu passes" : c.message);
  if (!c.message.empty()) expectCentred();

  // A later call for the same game (the window closing) does nothing.
  const std::string after = pupilFile(c.pupil);
  widgets::dispatch([this] { form->FormClose(*form); });
  EXPECT_EQ(pupilFile(c.pupil), after);
  EXPECT_EQ(niveau, c.levelAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Games, RecordingTest,
    ::testing::Values(GameCase{"bob", 3, 0, 3, false, ""},
                      GameCase{"bob", 3, 1, 3, true, "Pas assez de points.\rTu restes au niveau 3."},
                      GameCase{"bob", 3, 9, 3, true, "Pas assez de points.\rTu restes au niveau 3."},
                      GameCase{"bob", 3, 10, 4, true, "Bravo !\rTu passes au niveau 4."},
                      GameCase{"bob", 8, 10, 9, true, "Bravo !\rTu passes au niveau 9."},
                      GameCase{"null", 1, 10, 2, false, "Bravo !\rTu passes au niveau 2."}));

TEST_F(ResultsTest, HandledGameIsNotWrittenAgain) {
  pupilAtLevel("bob", 2);
  endGame(4);
  const std::string once = pupilFile("bob");
  endGame(6);  // points again, but the game was handled
  EXPECT_EQ(pupilFile("bob"), once);
  EXPECT_EQ(form->Label4->caption(), "Pas assez de points.\rTu restes au niveau 2.");
}

TEST_F(ResultsTest, RecordingAfterARegistrationStaysWithThePupil) {
  pupilAtLevel("bob", 3);
  registerPupil("alice");  // the combo box now reads "Qui joue ?"
  ASSERT_EQ(form->ComboBox1->text(), "Qui joue ?");

  endGame(5);
  EXPECT_EQ(joueur, "bob");
  EXPECT_EQ(form->ComboBox1->text(), "bob");
  EXPECT_EQ(form->ListBox1->count(), 4u);
  dejaSauve = 0;  // the pupil goes on from the end panel
  endGame(12);

  EXPECT_EQ(pupilFile("bob"), fileAt(4, line(3, 5) + line(3, 12)));
  EXPECT_EQ(entriesOf(dataDirectory), (std::vector<std::string>{privateFolderName, "alice", "bob"}))
      << "no phantom pupil";
  EXPECT_EQ(pupilFile("alice"), fileAt(1, ""));
  EXPECT_TRUE(presenter.errors.empty()) << lastError();
}

// A game whose recording fails is decided all the same (the level raised once, the
// end panel's message), kept, tried again silently at each later save point, and
// recorded once the file can be written.
TEST_F(ResultsTest, FailedRecordingIsDecidedOnceKeptAndRecordedLater) {
  pupilAtLevel("bob", 3);
  const std::string before = pupilFile("bob");
  form->Label4->setCaption("avant");
  // Something the rewrite cannot replace stands where the file was.
  fs::rename(pupilPath("bob"), "Eleves/bob.saved");
  fs::create_directory(pupilPath("bob"));

  endGame(12);
  expectNotRecorded("Is a directory", "bob", "", 12, 3);
  EXPECT_EQ(form->Label4->caption(), "Bravo !\rTu passes au niveau 4.");
  EXPECT_EQ(entriesOf(dataDirectory), (std::vector<std::string>{privateFolderName, "bob"}));
  EXPECT_EQ(entriesOf(dataDirectory + privateFolderName), (std::vector<std::string>{gameFolderName, lockFileName}))
      << "no temporary file left behind";
  EXPECT_TRUE(entriesOf(dataDirectory + privateFolderName + "/" + gameFolderName + "/bob").empty())
      << "no game file or temporary: nothing was written";

  // A second save point fails too, without a word; the window closes once the file is back.
  widgets::dispatch([this] { form->sauveResultat(); });
  EXPECT_EQ(niveau, 4);
  EXPECT_EQ(pendingGames().size(), 1u);
  fs::remove(pupilPath("bob"));
  fs::rename("Eleves/bob.saved", pupilPath("bob"));
  EXPECT_EQ(pupilFile("bob"), before);
  widgets::dispatch([this] { form->FormClose(*form); });

  EXPECT_EQ(presenter.errors.size(), 1u) << lastError();
  EXPECT_EQ(niveau, 4);
  EXPECT_EQ(pupilFile("bob"), fileAt(4, line(3, 12)));
  EXPECT_TRUE(pendingGames().empty());
}

// Each check of an exercise goes into the game's record, what each box held and
// which were wrong, once for a check repeated as it was; the pupil's file is what
// it would be without the record.
TEST_F(ResultsTest, ChecksAreRecordedWithTheGameAndThePupilsFileIsUnchanged) {
  pupilAtLevel("bob", 3);
  form->commenceClick(*form);
  const std::int32_t top = (depart / 10 + 1) * 10, bottom = arrivee / 10 * 10;
  form->Edit3->setText(std::to_string(top));
  form->Edit4->setText(std::to_string(bottom));
  form->Edit6->setText(std::to_string(top - depart + 1));  // the first jump wrong
  form->Edit7->setText(std::to_string(bottom - top));
  form->Edit8->setText(std::to_string(arrivee - bottom));
  form->Edit1->setText(std::to_string(difference + 1));
  form->BitBtn5->click();
  form->BitBtn5->click();  // the same boxes checked again
  form->Edit1->setText(std::to_string(difference));
  form->BitBtn5->click();
  ASSERT_EQ(score, 1);
  const std::int32_t start = depart, arrival = arrivee;

  endGame(12);
  ASSERT_TRUE(presenter.errors.empty()) << lastError();
  EXPECT_EQ(pupilFile("bob"), fileAt(4, line(3, 12)));
  std::vector<CheckedExercise> checks;
  forEachCheckedExercise(dataDirectory, "bob", [&](const CheckedExercise& c) { checks.push_back(c); });
  ASSERT_EQ(checks.size(), 2u);
  EXPECT_EQ(checks[0].game, checks[1].game);
  EXPECT_EQ(checks[0].level, 3);
  EXPECT_EQ(checks[0].start, start);
  EXPECT_EQ(checks[0].arrival, arrival);
  EXPECT_EQ(checks[0].box(ZBox::FirstJump), std::to_string(top - start + 1));
  EXPECT_EQ(checks[0].wrong, (std::array<bool, zStepCount>{true, false, false, true}));
  EXPECT_EQ(checks[1].wrong, (std::array<bool, zStepCount>{true, false, false, false}));

  // The next game's checks carry an id of their own.
  form->commenceClick(*form);
  form->Edit1->setText("0");
  form->BitBtn5->click();
  endGame(2);
  checks.clear();
  forEachCheckedExercise(dataDirectory, "bob", [&](const CheckedExercise& c) { checks.push_back(c); });
  ASSERT_EQ(checks.size(), 3u);
  EXPECT_NE(checks[2].game, checks[0].game);
}

TEST_F(ResultsTest, NameWithASlashIsNeverWritten) {
  pupilAtLevel("bob", 2);
  joueur = "../bob";
  endGame(3);
  EXPECT_EQ(pupilFile("bob"), fileAt(2, ""));
  EXPECT_FALSE(fs::exists("Eleves/bob"));
  EXPECT_EQ(dejaSauve, 1);
  EXPECT_EQ(score, 0);
}

}  // namespace
