// A class folder in the states that other accounts, other programs and other
// computers leave it in: a ".zedix" that is no folder or not ours to write in, a
// pupil's file that may not be written, lock entries left behind, a file written
// by a copy that no lock stopped, a file far too large.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "players/class_folder.h"
#include "rules/dates.h"
#include "rules/lines.h"
#include "rules/player_file.h"
#include "players_support.h"

namespace {

using namespace players_testing;
namespace fs = std::filesystem;

const std::string newFile = "Ton niveau :\n1\nTes résultats :\n";

std::string privateFolder() { return dataDirectory + privateFolderName; }

class SharedFolderTest : public PlayersTest {
 protected:
  std::string gameLine(std::int32_t level, std::int32_t points) const {
    return resultLine(todayResultDate(), level, nmin, nmax, points) + "\n";
  }
};

// Whatever stands at ".zedix" (a pupil's file that a faithful copy registered, a
// link, a pipe), pupils still register and games are still recorded, and a
// ".zedix" that is a file stays a pupil who can play.
TEST_F(SharedFolderTest, ADotZedixThatIsNoFolderBlocksNothing) {
  struct Case {
    const char* what;
    std::function<void()> make;
    bool isPupil;
  };
  const Case cases[] = {
      {"a pupil's file", [this] { putPupilFile(privateFolderName, newFile); }, true},
      {"a link to a folder", [] { fs::create_symlink("..", privateFolder()); }, false},
      {"a dangling link", [] { fs::create_symlink("nulle-part", privateFolder()); }, false},
      {"a pipe", [] { ASSERT_EQ(mkfifo(privateFolder().c_str(), 0666), 0); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dataDirectory);
    fs::create_directories(dataDirectory);
    c.make();
    startAgain();
    presenter.errors.clear();
    registerPupil("bob");
    choose("bob");
    endGame(12);
    ASSERT_TRUE(presenter.errors.empty()) << lastError();
    EXPECT_EQ(pupilFile("bob"), "Ton niveau :\n2\nTes résultats :\n" + gameLine(1, 12));
    EXPECT_EQ(entriesOf(dataDirectory), (std::vector<std::string>{privateFolderName, "bob"})) << "nothing stray";
    EXPECT_FALSE(fs::is_directory(fs::symlink_status(privateFolder())));
    const std::vector<std::string> listed = form->ComboBox1->items();
    EXPECT_EQ(std::find(listed.begin(), listed.end(), privateFolderName) != listed.end(), c.isPupil);
  }
  // The pupil named ".zedix" plays and is recorded, in place.
  fs::remove(privateFolder());
  putPupilFile(privateFolderName, newFile);
  choose(privateFolderName);
  dejaSauve = 0;
  endGame(3);
  ASSERT_TRUE(presenter.errors.empty()) << lastError();
  EXPECT_EQ(pupilFile(privateFolderName), newFile + gameLine(1, 3));
}

// A class folder closed to new files, its ".zedix" made earlier by an account that
// alone may write there (a teacher's): the pupils' writable files are rewritten in
// place, under their own locks.
TEST_F(SharedFolderTest, PrivatePlaceOfAnotherAccountFallsBackToInPlace) {
  const std::string content = newFile + "1-1-10 -> Niveau 1. Nombres 10 à 69 : 3 point(s).\n";
  putPupilFile("bob", content);
  ASSERT_EQ(chmod(pupilPath("bob").c_str(), 0666), 0);
  writeBytes(privateFolder() + "/" + lockFileName, "");
  ASSERT_EQ(chmod((privateFolder() + "/" + lockFileName).c_str(), 0444), 0);
  ASSERT_EQ(chmod(privateFolder().c_str(), 0555), 0);
  ASSERT_EQ(chmod(dataDirectory.c_str(), 0555), 0);
  runWithoutRoot([this, content] {
    choose("bob");
    endGame(4);
    ASSERT_TRUE(presenter.errors.empty()) << lastError();
    EXPECT_EQ(pupilFile("bob"), content + gameLine(1, 4));
  });
  chmod(dataDirectory.c_str(), 0755);
  chmod(privateFolder().c_str(), 0755);
  EXPECT_EQ(entriesOf(dataDirectory), (std::vector<std::string>{privateFolderName, "bob"}));
}

// A file this account may not write, in a folder where it may write everything
// else: not replaced behind its owner's back. The error report, the file as it was,
// the game still to be recorded.
TEST_F(SharedFolderTest, ReadOnlyPupilFileIsNotReplaced) {
  putPupilFile("bob", newFile);
  ASSERT_EQ(chmod(pupilPath("bob").c_str(), 0444), 0);
  ASSERT_EQ(chmod(dataDirectory.c_str(), 0777), 0);
  ASSERT_EQ(chmod(privateFolder().c_str(), 0777), 0);
  struct stat before {};
  ASSERT_EQ(stat(pupilPath("bob").c_str(), &before), 0);
  runWithoutRoot([this] {
    choose("bob");
    ASSERT_TRUE(presenter.errors.empty()) << lastError();
    endGame(12);
    expectNotRecorded("Access denied", "bob", newFile, 12, 1);
  });
  struct stat after {};
  ASSERT_EQ(stat(pupilPath("bob").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_mode & 07777, 0444u);
}

// Lock entries that older copies make (and leave when they die) hold no save of
// this version, whoever they name: the game files make the save safe without
// them. They are left to the copies that made them.
TEST_F(SharedFolderTest, LockEntriesOfOlderCopiesHoldNoSave) {
  registerPupil("bob");
  choose("bob");
  const std::string entry = privateFolder() + "/" + lockEntryPrefix + "0123456789abcdef";
  std::string expected = pupilFile("bob");
  for (const std::string& holder : {std::string("poste-voisin 4242 0 0\n"), std::string()}) {
    SCOPED_TRACE(holder);
    writeBytes(entry, holder);
    dejaSauve = 0;
    endGame(2);
    ASSERT_TRUE(presenter.errors.empty()) << lastError();
    expected += gameLine(1, 2);
    EXPECT_EQ(pupilFile("bob"), expected);
    EXPECT_EQ(readBytes(entry), holder);
  }
}

// A writer that none of the locks stopped (an older copy on another computer)
// writes the file between the re-read and the rename: the rewrite sees the file
// changed, reads it again and keeps that writer's game too.
TEST_F(SharedFolderTest, FileWrittenDuringTheRewriteIsReadAgain) {
  putPupilFile("bob", newFile);
  const std::string other = newFile + "1-1-10 -> Niveau 1. Nombres 10 à 69 : 5 point(s).\n";
  int calls = 0;
  rewriteFile(dataDirectory, "bob", [&](std::optional<std::string_view> current) {
    if (++calls == 1) {
      EXPECT_EQ(*current, newFile);
      writeBytes(pupilPath("bob"), other);
    }
    return std::string(*current) + "ici\n";
  });
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(pupilFile("bob"), other + "ici\n");
}

// A file far larger than any pupil's is refused, on loading and on rewriting,
// without reading it into memory.
TEST_F(SharedFolderTest, FileFarTooLargeIsRefusedWithAClearReport) {
  registerPupil("bob");
  choose("bob");
  ASSERT_TRUE(form->BitBtn1->enabled());
  ASSERT_EQ(truncate(pupilPath("bob").c_str(), 33 << 20), 0);
  endGame(3);
  expectNotRecorded("File too large", "bob", pupilFile("bob"), 3, 1);
  EXPECT_EQ(fs::file_size(pupilPath("bob")), 33u << 20);
  presenter.errors.clear();
  choose("bob");
  EXPECT_EQ(presenter.errors, std::vector<std::string>{widgets::errorReportText("File too large")});
  EXPECT_EQ(form->ListBox1->count(), 0u);
  EXPECT_FALSE(form->BitBtn1->enabled());
}

}  // namespace
