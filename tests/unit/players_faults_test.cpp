// Faults for real: random bytes, a process killed while rewriting, a full disk.
#include <sys/mount.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <optional>
#include <random>
#include <thread>

#include "players/class_folder.h"
#include "rules/dates.h"
#include "rules/player_file.h"
#include "players/game_files.h"
#include "players_support.h"
#include "widgets/application.h"

namespace {

using namespace players_testing;
namespace fs = std::filesystem;

class FaultTest : public PlayersTest {};

std::string randomBytes(std::mt19937& random, std::size_t length) {
  // Mostly the bytes that matter to the reader, some of anything.
  static const char interesting[] = {'\r', '\n', '\x1A', '0', '1', '9', '-', '+', ' ', 'a', '\0'};
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    const auto pick = random() % 4;
    text += pick == 0 ? static_cast<char>(random() % 256) : interesting[random() % sizeof interesting];
  }
  return text;
}

TEST_F(FaultTest, RandomFilesLoadAndRewriteWithoutLosingALine) {
  std::mt19937 random(20100107);
  int loaded = 0, rewritten = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string content = randomBytes(random, random() % 200);
    if (round % 2 == 0) content = "Ton niveau :\n" + std::to_string(int(random() % 20) - 5) + "\r\n" + content;
    // A new file each round: truncating one file over and over waits on the disk.
    const std::string name = "bob" + std::to_string(round);
    putPupilFile(name, content);
    presenter.errors.clear();
    choose(name);
    if (!presenter.errors.empty()) {
      ASSERT_EQ(presenter.errors.size(), 1u);
      // The conversion error quotes the level line (a NUL byte in it cuts the text).
      EXPECT_EQ(presenter.errors[0].substr(0, 1), "\"") << presenter.errors[0];
      EXPECT_EQ(form->ListBox1->count(), 0u);
      EXPECT_FALSE(form->BitBtn1->enabled());
      continue;
    }
    ++loaded;
    const std::vector<std::string> lines = referenceLines(content);
    ASSERT_EQ(form->ListBox1->items(), lines);
    if (round % 30 != 0) continue;  // each rewrite waits for the disk

    ++rewritten;
    const std::int32_t points = static_cast<std::int32_t>(random() % 15) + 1;
    const std::int32_t levelBefore = niveau;
    dejaSauve = 0;
    endGame(points);
    ASSERT_TRUE(presenter.errors.empty()) << lastError();
    std::string expected = "Ton niveau :\n" + std::to_string(points > 9 ? levelBefore + 1 : levelBefore) + "\n";
    for (std::size_t i = 2; i < lines.size(); ++i) expected += lines[i] + "\n";
    expected += resultLine(todayResultDate(), levelBefore, nmin, nmax, points) + "\n";
    ASSERT_EQ(pupilFile(name), expected);
  }
  EXPECT_GT(loaded, 1000);
  EXPECT_GT(rewritten, 40);
}

// Writers killed at random moments, over and over: the pupil's file is always the
// old one or the new one, nothing a writer leaves ever shows among the pupils, and
// the next start lists exactly the real pupils and clears what the kills left.
TEST_F(FaultTest, WritersKilledAtRandomMomentsLeaveNoTornFileAndNoStrayPupil) {
  // Of different sizes, so that a mix of the two or a cut shows.
  auto content = [](char c, std::size_t lines) {
    std::string text = "Ton niveau :\n3\nTes résultats :\n";
    for (std::size_t i = 0; i < lines; ++i) text += std::string(60, c) + "\n";
    return text;
  };
  const std::string older = content('a', 300), newer = content('b', 450);
  // Kills, not power cuts: what a killed writer leaves is the same in memory as on a
  // disk, and a file system in memory spares the thousands of flushes to the disk.
  std::optional<testing_support::TempWorkingDirectory> inMemory;
  if (access("/dev/shm", W_OK) == 0) {
    inMemory.emplace("zedix-kill", "/dev/shm");
    fs::create_directories(dataDirectory);
  }
  registerPupil("alice");
  writeWholeFile(dataDirectory, "bob", older);
  writeBytes("Eleves/older", older);
  writeBytes("Eleves/newer", newer);
  const std::string privateFolder = dataDirectory + privateFolderName;

  // Each writer is a small program of its own, started fresh for each kill.
  std::mt19937 random(42);
  int sawOlder = 0, sawNewer = 0;
  for (int round = 0; round < 1000; ++round) {
    int started[2];
    ASSERT_EQ(pipe(started), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, started[1], STDOUT_FILENO);
    const char* arguments[] = {REWRITE_LOOP, dataDirectory.c_str(), "bob", "Eleves/older", "Eleves/newer", nullptr};
    pid_t writer = 0;
    const int spawned =
        posix_spawn(&writer, REWRITE_LOOP, &actions, nullptr, const_cast<char* const*>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(started[1]);
    ASSERT_EQ(spawned, 0) << std::strerror(spawned);
    char ready = 0;
    const bool writing = read(started[0], &ready, 1) == 1;
    close(started[0]);
    if (writing) std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    kill(writer, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(writing && WIFSIGNALED(status)) << "the writer stopped by itself";
    const std::string now = readBytes(pupilPath("bob"));
    ASSERT_TRUE(now == older || now == newer) << "torn file of " << now.size() << " bytes in round " << round;
    (now == older ? sawOlder : sawNewer) += 1;
    ASSERT_EQ(entriesOf(dataDirectory), (std::vector<std::string>{privateFolderName, "alice", "bob"}))
        << "round " << round;
  }
  const std::size_t leftTemporaries = entriesOf(privateFolder).size() - 1;  // the lock file aside
  RecordProperty("kills_leaving_the_old_file", sawOlder);
  RecordProperty("kills_leaving_the_new_file", sawNewer);
  RecordProperty("temporaries_left", static_cast<int>(leftTemporaries));
  // The kills fell on every step, the writing of a temporary file included.
  EXPECT_GT(sawOlder, 0);
  EXPECT_GT(sawNewer, 0);
  EXPECT_GT(leftTemporaries, 0u);

  startAgain();
  EXPECT_EQ(form->ComboBox1->items(), (std::vector<std::string>{"alice", "bob"}));
  std::string entries;
  for (const std::string& name : entriesOf(privateFolder)) entries += name + ": [" + readBytes(privateFolder + "/" + name).substr(0, 60) + "]\n";
  EXPECT_EQ(entriesOf(privateFolder), std::vector<std::string>{lockFileName}) << entries;
}

// A small file system mounted over the data directory, for as long as it lives.
class SmallDisk {
 public:
  explicit SmallDisk(const std::string& where) : where_(where) {
    mounted_ = mount("tmpfs", where.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0755") == 0;
    error_ = errno;
  }
  ~SmallDisk() {
    if (mounted_) umount2(where_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  int error() const { return error_; }

  // Writes a filler file until nothing more fits.
  void fill() {
    const int fd = open((where_ + "/remplissage").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'z');
    std::size_t chunk = block.size();
    while (chunk > 0) {
      if (write(fd, block.data(), chunk) < 0) chunk /= 2;
    }
    close(fd);
  }
  void makeRoom() { fs::remove(where_ + "/remplissage"); }

 private:
  std::string where_;
  bool mounted_{false};
  int error_{0};
};

TEST_F(FaultTest, FullDiskLeavesTheOldFileWhole) {
  SmallDisk disk("Eleves/TAVEX");
  if (!disk.mounted())
    GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(disk.error())
                 << "): the full-disk case needs root or CAP_SYS_ADMIN";

  registerPupil("bob");
  std::string content = "Ton niveau :\n4\nTes résultats :\n";
  for (int i = 0; i < 300; ++i) content += "1-1-10 -> Niveau 4. Nombres 20 à 109 : 5 point(s).\n";
  putPupilFile("bob", content);
  choose("bob");
  ASSERT_TRUE(presenter.errors.empty()) << lastError();
  disk.fill();

  endGame(11);
  expectNotRecorded("Disk full", "bob", content, 11, 4);
  EXPECT_EQ(entriesOf(dataDirectory), (std::vector<std::string>{privateFolderName, "bob", "remplissage"}));
  EXPECT_EQ(entriesOf(dataDirectory + privateFolderName), (std::vector<std::string>{gameFolderName, lockFileName}));
  EXPECT_TRUE(entriesOf(dataDirectory + privateFolderName + "/" + gameFolderName + "/bob").empty())
      << "no game file half written, no temporary";

  // A registration on the full disk leaves no half-made pupil.
  registerPupil("carole");
  EXPECT_EQ(presenter.errors.size(), 2u);
  EXPECT_FALSE(fs::exists(pupilPath("carole")));

  // Once there is room again, the same game is recorded, raised once.
  disk.makeRoom();
  widgets::dispatch([this] { form->FormClose(*form); });
  EXPECT_EQ(presenter.errors.size(), 2u) << lastError();
  EXPECT_EQ(niveau, 5);
  EXPECT_EQ(pupilFile("bob"),
            "Ton niveau :\n5\n" + content.substr(content.find("Tes")) +
                resultLine(todayResultDate(), 4, nmin, nmax, 11) + "\n");
}

// A folder closed to new files, its files writable, on a full disk: the in-place
// rewrite that cannot grow the file puts the old content back.
TEST_F(FaultTest, FullDiskInAFolderClosedToNewFilesKeepsTheOldContent) {
  SmallDisk disk("Eleves/TAVEX");
  if (!disk.mounted())
    GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(disk.error())
                 << "): the full-disk case needs root or CAP_SYS_ADMIN";
  // Whole pages: one more line needs room that is not there.
  std::string content = "Ton niveau :\n4\nTes résultats :\n";
  while (content.size() < 8192) content += "1-1-10 -> Niveau 4. Nombres 20 à 109 : 5 point(s).\n";
  content.resize(8191);
  content += "\n";
  putPupilFile("bob", content);
  ASSERT_EQ(chmod(pupilPath("bob").c_str(), 0666), 0);
  disk.fill();
  ASSERT_EQ(chmod((dataDirectory + "remplissage").c_str(), 0666), 0);
  ASSERT_EQ(chmod(dataDirectory.c_str(), 0555), 0);

  runWithoutRoot([&] {
    choose("bob");
    ASSERT_TRUE(presenter.errors.empty()) << lastError();
    const std::vector<std::string> loaded = form->ListBox1->items();
    endGame(11);
    expectNotRecorded("Disk full", "bob", content, 11, 4);

    // Room again (the filler cut short): the same game is recorded.
    ASSERT_EQ(truncate((dataDirectory + "remplissage").c_str(), 0), 0);
    widgets::dispatch([this] { form->FormClose(*form); });
    EXPECT_EQ(presenter.errors.size(), 1u) << lastError();
    std::string expected = "Ton niveau :\n5\n";
    for (std::size_t i = 2; i < loaded.size(); ++i) expected += loaded[i] + "\n";
    EXPECT_EQ(pupilFile("bob"), expected + resultLine(todayResultDate(), 4, nmin, nmax, 11) + "\n");
  });
  chmod(dataDirectory.c_str(), 0755);
}

// A game whose save failed on a full disk: after the error report, each button of
// the end panel does what it says (never holding the pupil there), and the game,
// kept, is recorded at the next save point once there is room.
struct EndPanelCase {
  const char* button;
  widgets::Button* TForm1::*which;
  bool (*ledOn)(const TForm1&);  // where the button leads
};

void PrintTo(const EndPanelCase& c, std::ostream* out) { *out << c.button; }

class EndPanelAfterFullDiskTest : public FaultTest, public ::testing::WithParamInterface<EndPanelCase> {};

TEST_P(EndPanelAfterFullDiskTest, TheButtonLeadsOnAndTheGameIsRecordedOnceThereIsRoom) {
  SmallDisk disk("Eleves/TAVEX");
  if (!disk.mounted())
    GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(disk.error())
                 << "): the full-disk case needs root or CAP_SYS_ADMIN";
  registerPupil("bob");
  choose("bob");
  form->BitBtn1->click();  // "Jouer"
  form->commence->click();
  score = 11;
  disk.fill();
  while (form->Timer2->enabled()) form->Timer2->tick();
  expectNotRecorded("Disk full", "bob", "Ton niveau :\n1\nTes résultats :\n", 11, 1);
  ASSERT_TRUE(form->Fini->visible());
  EXPECT_EQ(form->Label4->caption(), "Bravo !\rTu passes au niveau 2.");
  const std::string line = resultLine(todayResultDate(), 1, nmin, nmax, 11) + "\n";

  // Still full: the button tries the kept game again, says nothing more, and leads on.
  (form.get()->*GetParam().which)->click();
  EXPECT_EQ(presenter.errors.size(), 1u) << lastError();
  EXPECT_TRUE(GetParam().ledOn(*form));
  EXPECT_EQ(pupilFile("bob"), "Ton niveau :\n1\nTes résultats :\n");

  disk.makeRoom();
  widgets::dispatch([this] { form->FormClose(*form); });
  EXPECT_EQ(presenter.errors.size(), 1u) << lastError();
  EXPECT_EQ(pupilFile("bob"), "Ton niveau :\n2\nTes résultats :\n" + line);
  EXPECT_TRUE(pendingGames().empty());
}

INSTANTIATE_TEST_SUITE_P(Buttons, EndPanelAfterFullDiskTest,
                         ::testing::Values(EndPanelCase{"Continuer", &TForm1::BitBtn2,
                                                        [](const TForm1& f) { return f.commence->visible(); }},
                                           EndPanelCase{"AutreJoueur", &TForm1::BitBtn3,
                                                        [](const TForm1& f) { return f.Entree->visible(); }},
                                           EndPanelCase{"Quitter", &TForm1::BitBtn4,
                                                        [](const TForm1&) {
                                                          return widgets::Application::instance().terminated();
                                                        }}),
                         [](const auto& test) { return std::string(test.param.button); });

}  // namespace
