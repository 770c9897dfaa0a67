// A class folder shared by several copies of the program: two copies on one pupil,
// a copy that holds a pupil's lock, the permissions of a shared folder, a folder
// locked against new files, and what crashed writers leave behind.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "players/class_folder.h"
#include "players/game_files.h"
#include "rules/dates.h"
#include "rules/player_file.h"
#include "players_support.h"

namespace {

using namespace players_testing;
namespace fs = std::filesystem;

// Made when used: the data directory's name is a global of another file.
std::string privateFolder() { return dataDirectory + privateFolderName; }
std::string lockFile() { return privateFolder() + "/" + lockFileName; }

class ClassFolderTest : public PlayersTest {
 protected:
  static mode_t modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
  }
  static gid_t groupOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_gid;
  }
};

// Another copy of the program, in a process of its own, holding the record lock
// on bob's file (which every copy, of this version or older, takes to rewrite it),
// or on the whole lock file (every pupil's lock of a registration or an older
// copy's save), until it is told to let go.
class OtherCopyHoldingTheLock {
 public:
  explicit OtherCopyHoldingTheLock(const std::string& path = dataDirectory + "bob") {
    int held[2], release[2];
    if (pipe(held) != 0 || pipe(release) != 0) return;
    child_ = fork();
    if (child_ == 0) {
      close(release[1]);
      const int fd = open(path.c_str(), O_RDWR);
      struct flock lock {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      const char ok = fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
      if (write(held[1], &ok, 1) != 1) _exit(1);
      char ignored;
      while (read(release[0], &ignored, 1) > 0) {
      }
      _exit(0);
    }
    close(held[1]);
    close(release[0]);
    release_ = release[1];
    char ok = 'n';
    holding_ = read(held[0], &ok, 1) == 1 && ok == 'y';
    close(held[0]);
  }
  ~OtherCopyHoldingTheLock() { letGo(); }
  bool holding() const { return holding_; }
  void letGo() {
    if (release_ >= 0) close(release_);
    release_ = -1;
    if (child_ > 0) waitpid(child_, nullptr, 0);
    child_ = -1;
  }

 private:
  pid_t child_{-1};
  int release_{-1};
  bool holding_{false};
};

// A result line's pieces, as the two copies below tag them: the copy in nmin, the
// round in nmax.
struct Game {
  int level, copy, round, points;
};

std::optional<Game> gameOf(const std::string& line) {
  const std::size_t arrow = line.find(" -> ");
  Game game{};
  if (arrow == std::string::npos ||
      std::sscanf(line.c_str() + arrow, " -> Niveau %d. Nombres %d à %d : %d point(s).", &game.level, &game.copy,
                  &game.round, &game.points) != 4)
    return std::nullopt;
  return game;
}

// Two copies of the program on one pupil, each a window of its own in a process of
// its own, record games through the program's own save path: in turn (each copy's
// list misses the game the other has just recorded) or at once. Every game is in
// the file once, in each copy's order, and the level written is the highest that
// any game decided: none is written back down.
class TwoCopiesTest : public ClassFolderTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TwoCopiesTest, NoGameLostNoLevelUndone) {
  const bool inTurn = GetParam();
  constexpr int rounds = 60;
  registerPupil("bob");
  int turn[2][2];
  ASSERT_EQ(pipe(turn[0]), 0);
  ASSERT_EQ(pipe(turn[1]), 0);

  // One copy's games; its failures are reported by it and make it exit non-zero.
  auto play = [&](int copy) {
    choose("bob");
    std::mt19937 random(static_cast<unsigned>(copy + 1));
    for (int round = 0; round < rounds; ++round) {
      char token = 0;
      if (inTurn)
        ASSERT_EQ(read(turn[copy][0], &token, 1), 1);
      else
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 2000));
      nmin = copy + 1;
      nmax = round;
      dejaSauve = 0;
      endGame(static_cast<std::int32_t>(random() % 15) + 1);
      ASSERT_TRUE(presenter.errors.empty()) << lastError();
      if (inTurn) {
        // The list shows the file as written, the other copy's games included.
        EXPECT_EQ(form->ListBox1->items(), referenceLines(pupilFile("bob")));
        ASSERT_EQ(write(turn[1 - copy][1], &token, 1), 1);
      }
    }
  };
  pid_t copies[2];
  for (int copy = 0; copy < 2; ++copy) {
    copies[copy] = fork();
    ASSERT_GE(copies[copy], 0);
    if (copies[copy] == 0) {
      play(copy);
      _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
  }
  const char token = 0;
  ASSERT_EQ(write(turn[0][1], &token, 1), 1);
  for (pid_t copy : copies) {
    int status = 0;
    ASSERT_EQ(waitpid(copy, &status, 0), copy);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a copy failed (see above)";
  }

  const std::vector<std::string> lines = referenceLines(pupilFile("bob"));
  ASSERT_EQ(lines.size(), 3u + 2 * rounds);
  EXPECT_EQ(lines[0], "Ton niveau :");
  EXPECT_EQ(lines[2], "Tes résultats :");
  std::map<int, int> nextRound = {{1, 0}, {2, 0}};
  int highestDecided = 1;
  for (std::size_t i = 3; i < lines.size(); ++i) {
    const std::optional<Game> game = gameOf(lines[i]);
    ASSERT_TRUE(game) << lines[i];
    ASSERT_EQ(game->round, nextRound[game->copy]++) << "copy " << game->copy;
    highestDecided = std::max(highestDecided, game->level + (game->points > 9 ? 1 : 0));
  }
  EXPECT_EQ(lines[1], std::to_string(highestDecided));
}

INSTANTIATE_TEST_SUITE_P(Saves, TwoCopiesTest, ::testing::Values(true, false),
                         [](const auto& test) { return test.param ? "InTurn" : "AtOnce"; });

TEST_F(ClassFolderTest, LockHeldTooLongGivesTheErrorReportAndTheGameStaysToBeRecorded) {
  registerPupil("bob");
  choose("bob");
  const std::string before = pupilFile("bob");
  {
    OtherCopyHoldingTheLock other;
    ASSERT_TRUE(other.holding());
    endGame(12);
    expectNotRecorded("File locked", "bob", before, 12, 1);
  }
  widgets::dispatch([this] { form->FormClose(*form); });
  EXPECT_EQ(presenter.errors.size(), 1u) << lastError();
  EXPECT_EQ(pupilFile("bob"), "Ton niveau :\n2\nTes résultats :\n" +
                                  resultLine(todayResultDate(), 1, nmin, nmax, 12) + "\n");
}

TEST_F(ClassFolderTest, RewriteKeepsPermissionsOwnerAndGroup) {
  // As root the file is given to another user first: a teacher's rewrite must not
  // take a pupil's file away from the pupil.
  const bool root = geteuid() == 0;
  const uid_t owner = root ? 65534 : geteuid();
  const gid_t group = root ? 65534 : getegid();
  for (const mode_t mode : {0660, 0640, 0600}) {
    const std::string name = "eleve" + std::to_string(mode);
    registerPupil(name);
    ASSERT_EQ(chmod(pupilPath(name).c_str(), mode), 0);
    ASSERT_EQ(chown(pupilPath(name).c_str(), owner, group), 0);
    choose(name);
    dejaSauve = 0;
    endGame(3);
    ASSERT_TRUE(presenter.errors.empty()) << lastError();
    EXPECT_EQ(form->ListBox1->count(), 4u) << "recorded";
    EXPECT_EQ(modeOf(pupilPath(name)), mode);
    struct stat info {};
    ASSERT_EQ(stat(pupilPath(name).c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, owner);
    EXPECT_EQ(info.st_gid, group);
  }
}

TEST_F(ClassFolderTest, SharedFolderPassesItsPermissionsToThePrivatePlace) {
  // A class folder writable by a group, its group passed on to new files, set up
  // before the program is first started there.
  const gid_t group = geteuid() == 0 ? 65534 : getegid();
  fs::remove(privateFolder());
  ASSERT_EQ(chown(dataDirectory.c_str(), static_cast<uid_t>(-1), group), 0);
  ASSERT_EQ(chmod(dataDirectory.c_str(), 02770), 0);
  const mode_t previous = umask(022);
  startAgain();
  registerPupil("bob");
  umask(previous);
  ASSERT_TRUE(presenter.errors.empty()) << lastError();
  // The classmates' accounts may lock and write there too, whatever this one's umask.
  EXPECT_EQ(modeOf(privateFolder()), 02770u);
  EXPECT_EQ(groupOf(privateFolder()), group);
  EXPECT_EQ(modeOf(lockFile()), 0660u);
  EXPECT_EQ(groupOf(lockFile()), group);
  EXPECT_EQ(groupOf(pupilPath("bob")), group);
  EXPECT_EQ(modeOf(pupilPath("bob")), 0644u) << "a new pupil's file: 0666 less the umask";
}

// A teacher locks the class folder against registrations and leaves the pupils'
// files writable: the files are rewritten in place, whether or not a copy made the
// private place before the folder was locked.
class LockedFolderTest : public ClassFolderTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LockedFolderTest, WritableFilesAreRewrittenInPlace) {
  const bool privatePlaceMade = GetParam();
  const std::string content = "Ton niveau :\n2\nTes résultats :\n1-1-10 -> Niveau 2. Nombres 50 à 109 : 3 point(s).\n";
  putPupilFile("bob", content);
  ASSERT_EQ(chmod(pupilPath("bob").c_str(), 0666), 0);
  // Start-up makes the private place where it can, with the folder's permissions.
  ASSERT_TRUE(fs::is_directory(privateFolder()));
  if (privatePlaceMade) {
    ASSERT_EQ(chmod(privateFolder().c_str(), 0777), 0);
    writeBytes(lockFile(), "");
    ASSERT_EQ(chmod(lockFile().c_str(), 0666), 0);
  } else {
    fs::remove(privateFolder());
  }
  ASSERT_EQ(chmod(dataDirectory.c_str(), 0555), 0);
  runWithoutRoot([this, content] {
    choose("bob");
    endGame(12);
    ASSERT_TRUE(presenter.errors.empty()) << lastError();
    EXPECT_EQ(pupilFile("bob"), "Ton niveau :\n3\n" + content.substr(content.find("Tes")) +
                                    resultLine(todayResultDate(), 2, nmin, nmax, 12) + "\n");
    EXPECT_EQ(form->ListBox1->count(), 5u);
    EXPECT_EQ(niveau, 3);
  });
  chmod(dataDirectory.c_str(), 0755);
  EXPECT_EQ(modeOf(pupilPath("bob")), 0666u);
  if (privatePlaceMade) {
    // The game in its own file, where the private place still takes files.
    EXPECT_EQ(entriesOf(privateFolder()), (std::vector<std::string>{gameFolderName, lockFileName}));
    const std::vector<std::string> kept = entriesOf(privateFolder() + "/" + gameFolderName + "/bob");
    ASSERT_EQ(kept.size(), 1u) << "no temporary file left";
    EXPECT_EQ(kept[0].rfind(gameFilePrefix, 0), 0u);
  } else {
    EXPECT_EQ(entriesOf(dataDirectory), std::vector<std::string>{"bob"});
  }
}

INSTANTIATE_TEST_SUITE_P(PrivatePlace, LockedFolderTest, ::testing::Values(false, true),
                         [](const auto& test) { return test.param ? "AlreadyMade" : "NotMade"; });

TEST_F(ClassFolderTest, StartUpClearsWhatCrashedWritersLeftAndNothingElse) {
  registerPupil("bob");
  const std::string stray = privateFolder() + "/" + temporaryPrefix + "999.1";
  writeBytes(stray, "Ton niveau :\n");
  // A temporary file beside the pupils, as older versions left them: a pupil now.
  putPupilFile("bob.AB12CD", "Ton niveau :\n1\n");
  {
    // A copy that is writing: its temporary may be the one there.
    OtherCopyHoldingTheLock other(lockFile());
    ASSERT_TRUE(other.holding());
    startAgain();
    EXPECT_TRUE(fs::exists(stray));
  }
  startAgain();
  EXPECT_FALSE(fs::exists(stray));
  EXPECT_EQ(entriesOf(privateFolder()), std::vector<std::string>{lockFileName});
  EXPECT_EQ(form->ComboBox1->items(), (std::vector<std::string>{"bob", "bob.AB12CD"}));
  EXPECT_TRUE(presenter.errors.empty()) << lastError();
}

}  // namespace
