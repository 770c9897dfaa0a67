// The pupil list built from the data directory, and registration.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "players_support.h"

namespace {

using namespace players_testing;
namespace fs = std::filesystem;

// Adds nothing to PlayersTest; the first test below shows that its set-up leaves Eleves/TAVEX made
// and the pupil list empty.
class DirectoryTest : public PlayersTest {};

// The name box shows the "Qui joue ?" prompt while no pupil is chosen.
TEST_F(DirectoryTest, FirstStartMakesTheDataDirectoryAndListsNothing) {
  EXPECT_TRUE(fs::is_directory("Eleves"));
  EXPECT_TRUE(fs::is_directory("Eleves/TAVEX"));
  EXPECT_TRUE(form->ComboBox1->items().empty());
  EXPECT_EQ(form->ComboBox1->text(), "Qui joue ?");
}

TEST_F(DirectoryTest, ListsEveryEntryThatIsNotADirectory) {
  // A fixed locale, so that the order of the pupil names expected below does not vary from machine
  // to machine.
  LocaleScope locale("C.UTF-8");
  writeBytes(pupilPath(".cache"), "");
  writeBytes(pupilPath("bob"), "");
  writeBytes("Eleves/ailleurs", "");
  fs::create_directory(pupilPath("sous"));
  ASSERT_EQ(mkfifo(pupilPath("tube").c_str(), 0666), 0);
  // Links count by what they point to: "lien" reaches a file outside the folder and is listed as a
  // pupil, "vers-sous" goes with the directories, and "perdu", which points nowhere, is in neither
  // list.
  fs::create_symlink("absent", pupilPath("perdu"));
  fs::create_symlink("../ailleurs", pupilPath("lien"));
  fs::create_symlink("sous", pupilPath("vers-sous"));
  // Emptied here so that the first count is this one scan's names alone.
  form->ListBox2->clear();

  form->Toutdebut();
  EXPECT_EQ(form->ComboBox1->items(), (std::vector<std::string>{".cache", "bob", "lien", "tube"}));
  std::vector<std::string> directories = form->ListBox2->items();
  // Only which directories are found is checked, not their order.
  std::sort(directories.begin(), directories.end());
  // .zedix: the program's own, made at start-up.
  EXPECT_EQ(directories, (std::vector<std::string>{".", "..", ".zedix", "sous", "vers-sous"}));

  // The hidden list is never emptied: it takes one set of names per scan.
  form->Toutdebut();
  // 10 is the five directory names of each of the two scans, counted from the list emptied above.
  EXPECT_EQ(form->ListBox2->count(), 10u);
}

// A scan puts the prompt back in the name box, but the chosen pupil and the three lines of his new
// file stay.
TEST_F(DirectoryTest, ScanLeavesThePupilInPlayAlone) {
  registerPupil("bob");
  choose("bob");
  form->ComboBox1->setText("bob");
  form->Toutdebut();
  EXPECT_EQ(form->ComboBox1->text(), "Qui joue ?");
  EXPECT_EQ(joueur, "bob");
  EXPECT_EQ(form->ListBox1->count(), 3u);
}

TEST_F(DirectoryTest, RegisteredPupilsAreSortedIgnoringCase) {
  for (const char* name : {"C.UTF-8", "fr_FR.UTF-8"}) {
    LocaleScope locale(name);
    ASSERT_TRUE(locale.ok()) << name << " is missing: run scripts/install-deps.sh test";
    // Each locale starts from an empty folder, so the two registrations are the only pupils.
    fs::remove_all(dataDirectory);
    fs::create_directory(dataDirectory);
    form->Toutdebut();  // the folder emptied behind the program's back: a new start
    registerPupil("Zoé");
    registerPupil("adam");
    // "adam" comes first in both locales, although in byte order the capital "Z" comes before "a".
    EXPECT_EQ(form->ComboBox1->items(), (std::vector<std::string>{"adam", "Zoé"})) << name;
  }
}

// A registration puts the one new name in the list; the list must be the one a new
// scan (a restart) would show, whatever sorts around the new name.
TEST_F(DirectoryTest, RegistrationListsTheNameWhereAScanWould) {
  const std::vector<std::string> class_{"adam",  "Adam", "ADAM",  "Zoé", "zoe", "Zoe",  "éloïse", "Eloise",
                                        "elodie", "Élodie", "léa", "Lea", "lea", "10",   "2",     "1b",
                                        "b10",   "b2",   "B2",    "  deux", "~tilde~", "Œdipe", "oe", "_x"};
  const std::string newcomers[] = {"adam2",  "Adám", "aDam", "zoë", "Zoé2", "Eloïse", "élodie", "LÉA", "1",
                                   "02",     "b1",   "b10a", "B10", " deux", "~",     "œdipe", "a",   "zz", "ÿ"};
  for (const char* locale : {"C.UTF-8", "fr_FR.UTF-8"}) {
    LocaleScope scope(locale);
    ASSERT_TRUE(scope.ok()) << locale << " is missing: run scripts/install-deps.sh test";
    // For each newcomer the same class is written again, so only that one name differs from the
    // scan made before it.
    for (const std::string& newcomer : newcomers) {
      fs::remove_all(dataDirectory);
      fs::create_directory(dataDirectory);
      for (const std::string& name : class_) writeBytes(pupilPath(name), "Ton niveau :\n1\nTes résultats :\n");
      form->Toutdebut();
      registerPupil(newcomer);
      const std::vector<std::string> registered = form->ComboBox1->items();
      EXPECT_EQ(form->ComboBox1->text(), "Qui joue ?");
      form->Toutdebut();
      EXPECT_EQ(registered, form->ComboBox1->items()) << locale << ", " << newcomer;
      // None of the newcomers matches a name of the class exactly, so each registration adds
      // exactly one name.
      EXPECT_EQ(registered.size(), class_.size() + 1) << newcomer;
    }
  }
  EXPECT_TRUE(presenter.errors.empty()) << lastError();
}

TEST_F(DirectoryTest, RegistrationRefusesSomeNamesSilently) {
  writeBytes(pupilPath("bob"), "Ton niveau :\n5\n");
  fs::create_directory(pupilPath("sous"));
  // 241 bytes, one more than the longest name accepted in the test below.
  const std::string tooLong(241, 'x');
  const std::string refused[] = {"",   " ",   "Inscrire nouveau joueur ici.", "a/b", "/", "bob", "sous", ".",
                                 "..", tooLong, std::string("a\0b", 3),
                                 // control characters, pasted: line feed, carriage return, tab,
                                 // an escape sequence, the first and the last, delete
                                 "Léa\n", "a\rb", "a\tb", "\x1b[31mrouge", "\x01", "a\x1f", "\x7f", ".zedix"};
  const auto before = entriesOf(dataDirectory);
  for (const std::string& name : refused) {
    form->ComboBox1->setText("rien");
    registerPupil(name);
    // A refused name writes nothing, shows no message or error, and leaves the name in its box and
    // the list unscanned.
    EXPECT_EQ(entriesOf(dataDirectory), before) << name;
    EXPECT_EQ(form->ComboBox1->text(), "rien") << name << ": no new scan";
    EXPECT_EQ(form->Edit2->text(), name);
  }
  // "bob" was in the list of refused names, and its existing file keeps its level 5.
  EXPECT_EQ(readBytes(pupilPath("bob")), "Ton niveau :\n5\n");
  EXPECT_TRUE(presenter.errors.empty()) << lastError();
  EXPECT_TRUE(presenter.messages.empty());
}

TEST_F(DirectoryTest, RegistrationTakesTheNameExactlyAsTyped) {
  // 238 "x" and an "é" of two UTF-8 bytes make 240 bytes, so the limit counts bytes and not
  // letters.
  const std::string longest(240 - 2, 'x');
  const std::string accepted[] = {"  deux", "é", "null", "Inscrire nouveau joueur ici. ", "Adam", "adam",
                                  longest + "é", "~tilde~"};
  for (const std::string& name : accepted) {
    registerPupil(name);
    // Spaces, case and the prompt's text with one more space are kept as typed: "Adam" and "adam"
    // become two files.
    EXPECT_EQ(readBytes(pupilPath(name)), "Ton niveau :\n1\nTes résultats :\n") << name;
    EXPECT_EQ(form->Edit2->text(), name) << "the name stays in the box";
  }
  std::vector<std::string> listed = form->ComboBox1->items();
  std::sort(listed.begin(), listed.end());
  std::vector<std::string> expected(std::begin(accepted), std::end(accepted));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(form->ComboBox1->text(), "Qui joue ?");
  EXPECT_TRUE(presenter.errors.empty()) << lastError();
}

// Registering a second pupil leaves the first one in play, and his file stays shown.
TEST_F(DirectoryTest, RegistrationDoesNotChooseThePupil) {
  registerPupil("bob");
  choose("bob");
  registerPupil("alice");
  EXPECT_EQ(joueur, "bob");
  EXPECT_EQ(form->ListBox1->items().at(0), "Ton niveau :");
}

TEST_F(DirectoryTest, WithoutADataDirectoryTheListIsEmptyAndRegistrationFails) {
  fs::remove_all("Eleves");
  // A plain file in place of the data directory makes every path below it fail.
  writeBytes("Eleves", "not a directory");
  form->Toutdebut();
  EXPECT_TRUE(form->ComboBox1->items().empty());
  EXPECT_TRUE(presenter.errors.empty()) << "the scan fails silently";

  form->ComboBox1->setText("rien");
  registerPupil("bob");
  ASSERT_EQ(presenter.errors.size(), 1u);
  EXPECT_EQ(presenter.errors[0], widgets::errorReportText("Path not found"));
  // The text is still "rien", which shows that no scan ran after the failure.
  EXPECT_EQ(form->ComboBox1->text(), "rien") << "the error ends the handler before the scan";
  EXPECT_EQ(readBytes("Eleves"), "not a directory");
}

TEST_F(DirectoryTest, DoubleClickEmptiesTheNameBoxAndFocusesIt) {
  EXPECT_EQ(form->Edit2->text(), "Inscrire nouveau joueur ici.");
  // The focus starts elsewhere, so focusing the box can only come from the double click.
  form->Edit9->setFocus();
  form->Edit2->doubleClick();
  EXPECT_EQ(form->Edit2->text(), "");
  EXPECT_TRUE(form->Edit2->focused());
}

}  // namespace
