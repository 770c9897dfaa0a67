// A pupil's file: created at registration, loaded into ListBox1, rewritten whole.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "rules/dates.h"
#include "rules/player_file.h"
#include "players_support.h"

namespace {

using namespace players_testing;
namespace fs = std::filesystem;

// Tests a pupil's file through the form: registration writes it, choose loads it into ListBox1 and
// sets joueur, niveau, the caption and whether BitBtn1 ("Jouer") is enabled, and endGame rewrites
// it whole with a result line added. Each test lays out files, links, pipes or permissions under
// dataDirectory, then calls choose before endGame and reads back the form, presenter.errors and
// the bytes on disk. Permission cases run inside runWithoutRoot and restore the modes afterwards
// so later tests can read the files. A failed load keeps the previous pupil's level and caption
// but empties the list and disables Jouer; a name that matches no file empties the list without an
// error.
class PlayerFileTest : public PlayersTest {};

// The exact bytes a registration writes: three lines, each ending in "\n", at level 1; other tests
// build on it or compare whole files against it.
const std::string newFile = "Ton niveau :\n1\nTes résultats :\n";

TEST_F(PlayerFileTest, NewPupilHasThreeLinesAndLoadsWithItsCaption) {
  registerPupil("Léa");
  EXPECT_EQ(pupilFile("Léa"), newFile);

  choose("Léa");
  EXPECT_EQ(form->ListBox1->items(), (std::vector<std::string>{"Ton niveau :", "1", "Tes résultats :"}));
  EXPECT_EQ(joueur, "Léa");
  EXPECT_EQ(niveau, 1);
  EXPECT_TRUE(form->BitBtn1->enabled());
  EXPECT_EQ(form->caption(), " Zedix. Tu es Léa et tu joues au niveau 1.");
  EXPECT_TRUE(presenter.errors.empty());
}

TEST_F(PlayerFileTest, RewriteNormalisesEndingsAndKeepsEveryLine) {
  // CRLF, lone CR, an empty line, a byte 26, a last line without an ending.
  putPupilFile("bob", "Ton niveau :\r\n3\rTes résultats :\r\n\r\n1-1-10 -> a\x1A" "b\rfin");
  choose("bob");
  ASSERT_TRUE(presenter.errors.empty()) << lastError();
  EXPECT_EQ(form->ListBox1->items(),
            (std::vector<std::string>{"Ton niveau :", "3", "Tes résultats :", "", "1-1-10 -> a\x1A" "b", "fin"}));

  // The result line records the bounds, so they are set before endGame and the same 20 and 109 are
  // passed to the expected line.
  nmin = 20;
  nmax = 109;
  endGame(5);
  ASSERT_TRUE(presenter.errors.empty()) << lastError();
  const std::string line = resultLine(todayResultDate(), 3, 20, 109, 5);
  // Every line now ends in a single "\n", the empty line and byte 26 stay as they were, the
  // unterminated "fin" gains its ending, and the result line comes last.
  EXPECT_EQ(pupilFile("bob"), "Ton niveau :\n3\nTes résultats :\n\n1-1-10 -> a\x1A" "b\nfin\n" + line + "\n");
}

TEST_F(PlayerFileTest, LargeFileLoadsWhole) {
  // Endings across the reader's 64 KiB chunks, and one line longer than a chunk.
  std::string content = "Ton niveau :\r\n7\r\nTes résultats :\r\n";
  // Pads the file to 65535 bytes, so the "\r" of this "\r\n" is the last byte of the first chunk
  // and its "\n" the first byte of the second.
  content += std::string(65536 - content.size() - 1, 'x') + "\r\n";
  // A 200000-byte line spans several chunks and ends in a lone CR.
  content += std::string(200000, 'y') + "\r";
  // Pads up to 5 × 65536 − 1 bytes, so another "\r\n" is split across a chunk boundary.
  content += std::string(65536 * 5 - content.size() - 1, 'z') + "\r\n";
  for (int i = 0; i < 5000; ++i) content += "1-1-10 -> Niveau 7. Nombres 20 à 109 : " + std::to_string(i) + " point(s).\n";
  putPupilFile("bob", content);
  choose("bob");
  ASSERT_TRUE(presenter.errors.empty()) << lastError();
  EXPECT_EQ(niveau, 7);
  EXPECT_EQ(form->ListBox1->items(), referenceLines(content));
}

TEST_F(PlayerFileTest, TwoLineFileLosesNothingAcrossTwoRewrites) {
  putPupilFile("bob", "Ton niveau :\n2\n");
  choose("bob");
  // No results header: the two lines load and are kept through both rewrites, with each result
  // line appended after them.
  EXPECT_EQ(form->ListBox1->count(), 2u);

  endGame(4);
  const std::string first = resultLine(todayResultDate(), 2, nmin, nmax, 4);
  EXPECT_EQ(pupilFile("bob"), "Ton niveau :\n2\n" + first + "\n");

  // Reset as at the start of a game, so the second endGame is recorded too and both result lines
  // are expected.
  dejaSauve = 0;  // the next game starts
  endGame(3);
  const std::string second = resultLine(todayResultDate(), 2, nmin, nmax, 3);
  EXPECT_EQ(pupilFile("bob"), "Ton niveau :\n2\n" + first + "\n" + second + "\n");
  EXPECT_TRUE(presenter.errors.empty()) << lastError();
}

TEST_F(PlayerFileTest, LevelLineLoadsAsWrittenOrFailsTheConversion) {
  struct Case {
    std::string content;
    std::int32_t level;  // when it loads
    std::string error;   // when it does not
  };
  // The level line must be a plain decimal 32-bit integer: 2147483648 is one past the int32
  // maximum, a leading space fails, and a missing line reads as "". Quotes stop at 40 characters
  // followed by "…"; the last case counts characters, not bytes, so 39 x and one "é" fill the 40.
  const Case cases[] = {
      {"Ton niveau :\n9\nTes résultats :\n", 9, ""},
      {"Ton niveau :\n0\nTes résultats :\n", 0, ""},
      {"Ton niveau :\n-2\nTes résultats :\n", -2, ""},
      {"Ton niveau :\nabc\nTes résultats :\n", 0, "\"abc\" is an invalid integer."},
      {"Ton niveau :\n", 0, "\"\" is an invalid integer."},
      {"Ton niveau :", 0, "\"\" is an invalid integer."},
      {"", 0, "\"\" is an invalid integer."},
      {"Ton niveau :\n 5\n", 0, "\" 5\" is an invalid integer."},
      {"Ton niveau :\n2147483648\n", 0, "\"2147483648\" is an invalid integer."},
      // A long line is quoted by its start: the report must fit on the screen.
      {"Ton niveau :\n" + std::string(40, 'x') + "\n", 0, "\"" + std::string(40, 'x') + "\" is an invalid integer."},
      {"Ton niveau :\n" + std::string(10000, '7') + "\n", 0,
       "\"" + std::string(40, '7') + "…\" is an invalid integer."},
      {"Ton niveau :\n" + std::string(39, 'x') + "éé\n", 0,
       "\"" + std::string(39, 'x') + "é…\" is an invalid integer."},
  };
  registerPupil("bon");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    // Starting from a good pupil shows that a failed load leaves niveau and the caption as they
    // were.
    choose("bon");  // a good pupil first: "Jouer" enabled, level 1
    presenter.errors.clear();
    putPupilFile("autre", c.content);
    choose("autre");
    EXPECT_EQ(joueur, "autre");
    if (c.error.empty()) {
      EXPECT_TRUE(presenter.errors.empty()) << lastError();
      EXPECT_EQ(niveau, c.level);
      EXPECT_TRUE(form->BitBtn1->enabled());
      EXPECT_EQ(form->caption(), " Zedix. Tu es autre et tu joues au niveau " + std::to_string(c.level) + ".");
      EXPECT_EQ(form->ListBox1->items().at(1), std::to_string(c.level));
    } else {
      ASSERT_EQ(presenter.errors.size(), 1u);
      EXPECT_EQ(presenter.errors[0], widgets::errorReportText(c.error));
      EXPECT_EQ(niveau, 1);
      EXPECT_EQ(form->caption(), " Zedix. Tu es bon et tu joues au niveau 1.");
      EXPECT_EQ(form->ListBox1->count(), 0u);
      EXPECT_FALSE(form->BitBtn1->enabled()) << "a pupil whose file did not load cannot play";
    }
  }
}

TEST_F(PlayerFileTest, NameOfNoPupilEmptiesTheListAndKeepsTheRest) {
  registerPupil("bob");
  putPupilFile("bob", "Ton niveau :\n4\nTes résultats :\n");
  choose("bob");
  // Being typed, a name that reaches outside the directory, one cut by a NUL byte.
  for (const std::string& name : {std::string("bo"), std::string("../TAVEX/bob"), std::string("bob\0x", 5)}) {
    // The third name is 5 bytes with a NUL inside, kept whole by the length constructor; like the
    // others it opens nothing, reports nothing and leaves Jouer enabled.
    choose(name);
    EXPECT_EQ(joueur, name);
    EXPECT_EQ(form->ListBox1->count(), 0u);
    EXPECT_EQ(niveau, 4);
    EXPECT_TRUE(form->BitBtn1->enabled());
    EXPECT_EQ(form->caption(), " Zedix. Tu es bob et tu joues au niveau 4.");
  }
  EXPECT_TRUE(presenter.errors.empty()) << lastError();
}

TEST_F(PlayerFileTest, EntriesThatAreNotReadableFilesGiveTheErrorReport) {
  // A FIFO, a dangling link and a link to itself each give their own report text.
  ASSERT_EQ(mkfifo(pupilPath("tube").c_str(), 0666), 0);
  fs::create_symlink("absent", pupilPath("perdu"));
  fs::create_symlink("boucle", pupilPath("boucle"));
  struct Case {
    std::string name, error;
  };
  // The pipe has no writer: a blocking open would hang the window.
  const Case cases[] = {
      {"tube", "Not a regular file"}, {"perdu", "File not found"}, {"boucle", "Too many symbolic links"}};
  for (const Case& c : cases) {
    presenter.errors.clear();
    // Each choose must return on its own; for the FIFO that needs an open that does not wait for a
    // writer.
    choose(c.name);
    ASSERT_EQ(presenter.errors.size(), 1u) << c.name;
    EXPECT_EQ(presenter.errors[0], widgets::errorReportText(c.error)) << c.name;
    EXPECT_EQ(joueur, c.name);
    EXPECT_EQ(form->ListBox1->count(), 0u);
    EXPECT_FALSE(form->BitBtn1->enabled());
  }
}

TEST_F(PlayerFileTest, UnreadableFileGivesTheErrorReportAndStaysAsItWas) {
  putPupilFile("secret", newFile);
  // Mode 0 takes every permission away; runWithoutRoot is needed because root passes permission
  // checks and would read the file.
  ASSERT_EQ(chmod(pupilPath("secret").c_str(), 0), 0);
  ASSERT_EQ(chmod(dataDirectory.c_str(), 0755), 0);
  runWithoutRoot([this] {
    choose("secret");
    ASSERT_EQ(presenter.errors.size(), 1u);
    EXPECT_EQ(presenter.errors[0], widgets::errorReportText("Access denied"));
    EXPECT_EQ(form->ListBox1->count(), 0u);
    EXPECT_FALSE(form->BitBtn1->enabled());
  });
  // Read access is restored only so pupilFile can show the bytes were never changed.
  chmod(pupilPath("secret").c_str(), 0644);
  EXPECT_EQ(pupilFile("secret"), newFile);
}

TEST_F(PlayerFileTest, RewriteThatCannotWriteLeavesTheOldFileWhole) {
  const std::string content = newFile + "1-1-10 -> Niveau 1. Nombres 50 à 109 : 3 point(s).\n";
  putPupilFile("bob", content);
  // A read-only data directory stops the rewrite from creating anything there; the old file must
  // stay byte for byte.
  ASSERT_EQ(chmod(dataDirectory.c_str(), 0555), 0);
  runWithoutRoot([this, content] {
    choose("bob");
    ASSERT_TRUE(presenter.errors.empty()) << lastError();
    endGame(5);  // the data directory belongs to root
    ASSERT_EQ(presenter.errors.size(), 1u);
    EXPECT_EQ(presenter.errors[0], widgets::errorReportText("Access denied"));
    EXPECT_EQ(pupilFile("bob"), content);
    // The score is kept so the game can still be recorded at a later save.
    EXPECT_EQ(score, 5) << "the game is still to be recorded";
  });
  chmod(dataDirectory.c_str(), 0755);
  // Only the private folder ".zedix" and the pupil remain, and ".zedix" is empty: the failed
  // rewrite left no temporary.
  EXPECT_EQ(entriesOf(dataDirectory), (std::vector<std::string>{".zedix", "bob"}));
  EXPECT_EQ(entriesOf(dataDirectory + ".zedix"), std::vector<std::string>{}) << "no temporary file left behind";
  EXPECT_EQ(pupilFile("bob"), content);
}

TEST_F(PlayerFileTest, NamesOfDirectoriesLoadNothingAndSayNothing) {
  fs::create_directory(pupilPath("dossier"));
  fs::create_symlink("dossier", pupilPath("vers-dossier"));
  fs::create_symlink("/", pupilPath("racine"));
  registerPupil("bob");
  putPupilFile("bob", "Ton niveau :\n4\nTes résultats :\n");
  // The box emptied (select all, Backspace), ".", "..", a sub-folder, links to folders.
  for (const std::string name : {"", ".", "..", "dossier", "vers-dossier", "racine"}) {
    choose("bob");
    ASSERT_TRUE(form->BitBtn1->enabled());
    // Each of these names is a folder, or resolves to one, or names none, so nothing is loaded and
    // no error is shown, but Jouer is disabled.
    choose(name);
    EXPECT_TRUE(presenter.errors.empty()) << '"' << name << "\": " << lastError();
    EXPECT_EQ(joueur, name);
    EXPECT_EQ(form->ListBox1->count(), 0u);
    EXPECT_EQ(niveau, 4);
    EXPECT_EQ(form->caption(), " Zedix. Tu es bob et tu joues au niveau 4.");
    EXPECT_FALSE(form->BitBtn1->enabled()) << '"' << name << '"';
    // Even were it enabled, "Jouer" starts no game for a folder.
    form->BitBtn1->setEnabled(true);
    form->BitBtn1->click();
    EXPECT_TRUE(form->Entree->visible()) << '"' << name << '"';
  }
}

// Links out of the folder would let one pupil's entry make another's program show,
// and then copy into the folder, a file the class was never meant to read.
TEST_F(PlayerFileTest, LinksAreReadOnlyToAPupilOfTheFolder) {
  const std::string secret = "Ton niveau :\n6\nTes résultats :\nsecret\n";
  writeBytes("secret", secret);                  // beside the folders
  writeBytes("Eleves/cache", secret);            // one level up
  fs::create_directory(pupilPath("sous"));
  writeBytes(pupilPath("sous/cache"), secret);   // in a sub-folder: no pupil either
  putPupilFile("bob", "Ton niveau :\n3\nTes résultats :\nbob\n");
  const fs::path here = fs::current_path();
  struct Case {
    std::string name, target;
    bool loads;
  };
  // Targets that resolve to a pupil file inside the folder load, even by an absolute path, a
  // detour or a chain of links; targets outside, one level up, in a sub-folder, or reached through
  // another outside link are refused with "Access denied".
  const Case cases[] = {
      {"dehors", (here / "secret").string(), false},
      {"parent", "../cache", false},
      {"sous-cache", "sous/cache", false},
      {"par-chaine", "dehors", false},
      {"detour", "../TAVEX/../../secret", false},
      {"alias", "bob", true},
      {"alias-absolu", (here / dataDirectory / "bob").string(), true},
      {"alias-detour", "../TAVEX/bob", true},
      {"alias-chaine", "alias", true},
  };
  for (const Case& c : cases) fs::create_symlink(c.target, pupilPath(c.name));
  registerPupil("ana");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    choose("ana");
    presenter.errors.clear();
    choose(c.name);
    EXPECT_EQ(joueur, c.name);
    if (c.loads) {
      EXPECT_TRUE(presenter.errors.empty()) << lastError();
      EXPECT_EQ(form->ListBox1->items(), (std::vector<std::string>{"Ton niveau :", "3", "Tes résultats :", "bob"}));
      EXPECT_TRUE(form->BitBtn1->enabled());
      EXPECT_EQ(form->caption(), " Zedix. Tu es " + c.name + " et tu joues au niveau 3.");
    } else {
      ASSERT_EQ(presenter.errors.size(), 1u);
      EXPECT_EQ(presenter.errors[0], widgets::errorReportText("Access denied"));
      EXPECT_EQ(form->ListBox1->count(), 0u);
      EXPECT_FALSE(form->BitBtn1->enabled());
      EXPECT_EQ(niveau, 1);
      EXPECT_EQ(form->caption(), " Zedix. Tu es ana et tu joues au niveau 1.");
      form->BitBtn1->click();
      EXPECT_TRUE(form->Entree->visible()) << "no game for it";
    }
  }
  // A game played after all that copies nothing in, and the files outside stay.
  choose("ana");
  // After a full game no regular file under the data directory holds "secret", apart from the one
  // planted in the sub-folder.
  endGame(12);
  for (const auto& entry : fs::recursive_directory_iterator(dataDirectory)) {
    if (entry.is_regular_file() && !entry.is_symlink() && entry.path() != pupilPath("sous/cache")) {
      EXPECT_EQ(readBytes(entry.path()).find("secret"), std::string::npos) << entry.path();
    }
  }
  // The links are still links, and the files outside keep their bytes.
  for (const Case& c : cases) EXPECT_TRUE(fs::is_symlink(pupilPath(c.name))) << c.name;
  EXPECT_EQ(readBytes("secret"), secret);
  EXPECT_EQ(readBytes("Eleves/cache"), secret);
}

TEST_F(PlayerFileTest, LinkChangedWhileLoadingNeverReadsOutside) {
  // A child swaps the link between a pupil of the folder and a file outside, as
  // fast as it can, while the pupil chooses it over and over: a check of the path
  // made before opening it would now and then let the outside file through.
  writeBytes("secret", "Ton niveau :\n6\nsecret\n");
  putPupilFile("bob", "Ton niveau :\n3\nbob\n");
  fs::create_symlink("bob", pupilPath("lien"));
  const std::string link = pupilPath("lien"), copy = pupilPath("lien.tmp");
  const std::string targets[] = {"bob", fs::absolute("secret").string()};
  // The child alternates the link's target; rename replaces the link in one step, so at any moment
  // "lien" points to one of the two targets.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    for (;;) {
      for (const std::string& target : targets) {
        unlink(copy.c_str());
        // _exit leaves the child without running the parent's exit handlers or test teardown.
        if (symlink(target.c_str(), copy.c_str()) != 0 || rename(copy.c_str(), link.c_str()) != 0) _exit(0);
      }
    }
  }
  // Kills and reaps the child when the test leaves this scope, an ASSERT's early return included.
  struct StopChild {
    pid_t pid;
    ~StopChild() {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  } stopChild{child};
  int loaded = 0, refused = 0;
  for (int round = 0; round < 2000; ++round) {
    presenter.errors.clear();
    // Choosing "bo" in between makes each choose of "lien" a fresh load.
    choose("bo");
    choose("lien");
    if (presenter.errors.empty()) {
      ASSERT_EQ(form->ListBox1->items(), (std::vector<std::string>{"Ton niveau :", "3", "bob"}));
      ++loaded;
    } else {
      // A refusal must be "Access denied" with an empty list, never the outside file's lines.
      ASSERT_EQ(presenter.errors.back(), widgets::errorReportText("Access denied"));
      ASSERT_EQ(form->ListBox1->count(), 0u);
      ++refused;
    }
  }
  // Seeing both outcomes shows the swaps really overlapped the loads.
  EXPECT_GT(loaded, 0);
  EXPECT_GT(refused, 0);
}

TEST_F(PlayerFileTest, SymbolicLinkIsReplacedNotWrittenThrough) {
  putPupilFile("cible", newFile);
  fs::create_symlink("cible", pupilPath("lien"));
  choose("lien");
  ASSERT_TRUE(presenter.errors.empty()) << lastError();
  endGame(2);
  ASSERT_TRUE(presenter.errors.empty()) << lastError();
  // The rewrite puts a regular file in the link's place and leaves the target "cible" as it was.
  EXPECT_FALSE(fs::is_symlink(pupilPath("lien")));
  EXPECT_EQ(pupilFile("lien"), newFile + resultLine(todayResultDate(), 1, nmin, nmax, 2) + "\n");
  EXPECT_EQ(pupilFile("cible"), newFile);
}

TEST_F(PlayerFileTest, NewFilesTakeTheirModeFromTheUmask) {
  // With umask 027 a file created with mode 0666 ends up as 0640, the mode checked below; the old
  // umask is restored before the check so later tests are unaffected.
  const mode_t previous = umask(027);
  registerPupil("bob");
  choose("bob");
  endGame(1);
  umask(previous);
  struct stat info {};
  ASSERT_EQ(stat(pupilPath("bob").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

}  // namespace
