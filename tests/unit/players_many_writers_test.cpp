// Many copies of the program saving games of one pupil at once where the record
// locks protect nothing: a network folder whose lock service is off (every lock
// call fails with ENOLCK), and a FUSE mount (bindfs), whose locks the copies on
// the plain folder beside it do not see. Every game must be in the file once, in
// each copy's order, and every line whole.
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "players/answer_records.h"
#include "players/class_folder.h"
#include "players/game_files.h"
#include "rules/dates.h"
#include "rules/lines.h"
#include "rules/player_file.h"
#include "players_support.h"
#include "support/headless.h"

extern char** environ;

namespace {

using namespace players_testing;
namespace fs = std::filesystem;

constexpr int savesPerRun = 1000;

struct Setting {
  const char* name;
  int writers;
  bool noLocks;     // every record lock fails
  bool throughFuse;  // every other writer goes through a bindfs mount of the folder
};

class ManyWritersTest : public ::testing::TestWithParam<Setting> {
 protected:
  void TearDown() override {
    if (mounted_) {
      const char* argv[] = {"fusermount3", "-u", "-z", mountPoint_.c_str(), nullptr};
      if (run(argv, false) != 0) umount2(mountPoint_.c_str(), MNT_DETACH);
    }
  }

  // Runs a program to its end: its exit status, or -1.
  static int run(const char* const argv[], bool noLocks) {
    std::vector<std::string> environment;
    bool asanOptions = false;
    for (char** e = environ; *e; ++e) {
      environment.emplace_back(*e);
      // In the sanitizer build the shim comes before the sanitizer's runtime.
      if (noLocks && environment.back().rfind("ASAN_OPTIONS=", 0) == 0) {
        environment.back() += ":verify_asan_link_order=0";
        asanOptions = true;
      }
    }
    if (noLocks) {
      environment.push_back(std::string("LD_PRELOAD=") + NO_LOCKS_SHIM);
      if (!asanOptions) environment.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
    }
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), envp.data()) != 0) return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Mounts the folder through bindfs; false when FUSE cannot run here.
  bool mountThroughFuse(const std::string& folder) {
    if (access("/dev/fuse", R_OK | W_OK) != 0) return false;
    mountPoint_ = fs::absolute("par-le-reseau");
    fs::create_directory(mountPoint_);
    const std::string source = fs::absolute(folder);
    const char* argv[] = {"bindfs", "--no-allow-other", source.c_str(), mountPoint_.c_str(), nullptr};
    mounted_ = run(argv, false) == 0;
    return mounted_;
  }

  testing_support::TempWorkingDirectory workingDirectory;
  std::string mountPoint_;
  bool mounted_{false};
};

TEST_P(ManyWritersTest, NoGameLostDuplicatedOrTorn) {
  const Setting setting = GetParam();
  const std::string folder = "Eleves/TAVEX/";
  fs::create_directories(folder);
  std::string mountedFolder = folder;
  if (setting.throughFuse) {
    if (!mountThroughFuse(folder)) GTEST_SKIP() << "FUSE cannot run here (no /dev/fuse, or bindfs missing)";
    mountedFolder = mountPoint_ + "/";
  }
  writeWholeFile(folder, "bob", "Ton niveau :\n1\nTes résultats :\n");

  const int saves = savesPerRun / setting.writers;
  std::vector<pid_t> writers;
  std::vector<std::string> arguments;
  for (int copy = 0; copy < setting.writers; ++copy) {
    const std::string& where = copy % 2 == 1 ? mountedFolder : folder;
    const std::string copyText = std::to_string(copy), savesText = std::to_string(saves);
    const char* argv[] = {SAVE_WRITER, where.c_str(), "bob", copyText.c_str(), savesText.c_str(), nullptr};
    // Each writer in a process of its own, all at once.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(run(argv, setting.noLocks));
    writers.push_back(child);
  }
  for (const pid_t writer : writers) {
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer's save failed (see its report above)";
  }
  // Without locks a writer may rename a file built before another's last save over
  // it; that game stays in its game file until the next save puts it back. One more
  // copy saves one game once the others are done, as the next pupil would.
  {
    const std::string copyText = std::to_string(setting.writers);
    const char* argv[] = {SAVE_WRITER, folder.c_str(), "bob", copyText.c_str(), "1", nullptr};
    EXPECT_EQ(run(argv, setting.noLocks), 0) << "the last save failed";
  }
  const int games = saves * setting.writers + 1;

  const std::vector<std::string> lines = referenceLines(readBytes(folder + "bob"));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Ton niveau :");
  EXPECT_EQ(lines[1], "1");
  EXPECT_EQ(lines[2], "Tes résultats :");
  std::map<int, int> nextRound;
  int torn = 0, outOfOrder = 0;
  for (std::size_t i = 3; i < lines.size(); ++i) {
    ResultLineFields game;
    if (!parseResultLine(lines[i], game) || game.low < 0 || game.low > setting.writers) {
      ++torn;
      continue;
    }
    // A game twice, or one skipped, breaks the run of each copy's rounds.
    if (game.high != nextRound[game.low]) ++outOfOrder;
    nextRound[game.low] = game.high + 1;
  }
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(outOfOrder, 0);
  EXPECT_EQ(lines.size(), 3u + static_cast<std::size_t>(games)) << "games lost or duplicated";
  for (int copy = 0; copy < setting.writers; ++copy) EXPECT_EQ(nextRound[copy], saves) << "copy " << copy;
  EXPECT_EQ(nextRound[setting.writers], 1) << "the last copy";
  // The record of answers: each game's check once, none lost.
  std::map<std::pair<int, int>, int> checks;
  forEachCheckedExercise(folder, "bob", [&](const CheckedExercise& check) { ++checks[{check.start, check.arrival}]; });
  EXPECT_EQ(checks.size(), static_cast<std::size_t>(games)) << "record lines lost";
  EXPECT_TRUE(std::all_of(checks.begin(), checks.end(), [](const auto& c) { return c.second == 1; }))
      << "record lines doubled";
  // Nothing left behind: no temporary, no lock entry; one game file per game,
  // kept until it is old.
  EXPECT_EQ(entriesOf(folder + privateFolderName), (std::vector<std::string>{gameFolderName, lockFileName}));
  const std::vector<std::string> kept = entriesOf(folder + privateFolderName + "/" + gameFolderName + "/bob");
  EXPECT_EQ(kept.size(), static_cast<std::size_t>(games));
  EXPECT_TRUE(std::all_of(kept.begin(), kept.end(), [](const std::string& n) { return n.rfind(gameFilePrefix, 0) == 0; }));
}

INSTANTIATE_TEST_SUITE_P(Saves, ManyWritersTest,
                         ::testing::Values(Setting{"TwoWithoutLocks", 2, true, false},
                                           Setting{"FiveWithoutLocks", 5, true, false},
                                           Setting{"TwoBesideAFuseMount", 2, false, true},
                                           Setting{"FiveBesideAFuseMount", 5, false, true}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
