// Each game in a file of its own beside the pupil's file: the union of the two,
// a late writer repaired, a kept game recorded once, the bounds, the record of
// the checks with its retention, and the erasure of a pupil's records.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "players/answer_records.h"
#include "players/class_folder.h"
#include "players/file_io.h"
#include "players/game_files.h"
#include "players/pending_games.h"
#include "rules/answer_record.h"
#include "rules/errors.h"
#include "rules/lines.h"
#include "rules/player_file.h"
#include "players_support.h"

namespace {

using namespace players_testing;
namespace fs = std::filesystem;

const std::string heading = "Ton niveau :\n1\nTes résultats :\n";

std::string line(int round, int points = 5) { return resultLine("17-12-26", 1, 20, round, points); }

FinishedGame game(int round, int points = 5, std::string answers = "") {
  return FinishedGame{newGameId(), 1, line(round, points), std::move(answers)};
}

std::string checkLine(const std::string& id, const std::string& when, bool firstJumpWrong) {
  CheckedExercise check;
  check.game = id;
  check.when = when;
  check.level = 1;
  check.start = 27;
  check.arrival = 85;
  check.boxes = {"30", "80", firstJumpWrong ? "4" : "3", "50", "5", "58"};
  check.wrong = {firstJumpWrong, false, false, false};
  return answerRecordLine(check);
}

class GameFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dataDirectory);
    setenv("XDG_STATE_HOME", (workingDirectory.path() / "etat").c_str(), 1);
    forgetPendingGamesInMemory();
    writeBytes(dataDirectory + "bob", heading);
  }
  static std::string gameFolder(const std::string& pupil = "bob") {
    return dataDirectory + privateFolderName + "/" + gameFolderName + "/" + pupil;
  }
  static std::string bob() { return readBytes(dataDirectory + "bob"); }
  static std::string record(const FinishedGame& g, const std::string& loaded) {
    const std::vector<std::string_view> lines = splitLines(loaded);
    return recordGame(dataDirectory, "bob", g, lines, false);
  }
  static std::vector<std::string> checksOf(const std::string& pupil) {
    std::vector<std::string> lines;
    forEachCheckedExercise(dataDirectory, pupil, [&](const CheckedExercise& c) { lines.push_back(answerRecordLine(c)); });
    return lines;
  }
  testing_support::TempWorkingDirectory workingDirectory;
};

// The union as a multiset: a game the file holds is not doubled, a game played
// twice stays twice, a game the file lacks comes back with its level.
TEST(GameUnion, CountsEachLineAsManyTimesAsItWasPlayed) {
  const std::string a = line(1), b = line(2);
  struct Case {
    const char* what;
    std::string current;
    std::vector<KeptGame> kept;
    std::string expected;
  };
  const Case cases[] = {
      {"held once, one file", heading + a + "\n", {{a, 1}}, heading + a + "\n"},
      {"played twice, held once", heading + a + "\n", {{a, 1}, {a, 1}}, heading + a + "\n" + a + "\n"},
      {"played twice, held twice", heading + a + "\n" + a + "\n", {{a, 1}, {a, 1}}, heading + a + "\n" + a + "\n"},
      {"held more times than files (older games)", heading + a + "\n" + a + "\n", {{a, 1}},
       heading + a + "\n" + a + "\n"},
      {"dropped by a late writer: back, level raised", heading + a + "\n", {{a, 1}, {b, 2}},
       "Ton niveau :\n2\nTes résultats :\n" + a + "\n" + b + "\n"},
      {"cut in its line: the piece dropped, the game back", heading + a + "\n" + b.substr(0, 12), {{a, 1}, {b, 1}},
       heading + a + "\n" + b + "\n"},
      {"whole without its ending: kept, not doubled", heading + a + "\n" + b, {{b, 1}}, heading + a + "\n" + b + "\n"},
  };
  for (const Case& c : cases) {
    std::vector<bool> held;
    EXPECT_EQ(unionPlayerFileContent(1, {}, c.current, c.kept, "", &held), c.expected) << c.what;
  }
  // A game just played is added even when an identical one is held.
  EXPECT_EQ(unionPlayerFileContent(1, {}, heading + a + "\n", {{a, 1}}, a), heading + a + "\n" + a + "\n");
}

// With the record of its checks, the pupil's file is byte for byte what a save
// without them writes; the checks are read back in the order they were made.
TEST_F(GameFilesTest, TheRecordLeavesThePupilsFileAsItWas) {
  const FinishedGame first = game(1);
  const std::string answers = checkLine(first.id, "2026-12-17T10:00:01", true) +
                              checkLine(first.id, "2026-12-17T10:00:09", false);
  FinishedGame withRecord = first;
  withRecord.answers = answers;
  const std::string written = record(withRecord, heading);
  const std::string plain = mergedPlayerFileContent(1, splitLines(heading), heading, first.resultLine);
  EXPECT_EQ(written, plain);
  EXPECT_EQ(bob(), plain);
  const std::vector<std::string> files = entriesOf(gameFolder());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0], gameFileName(first));
  FinishedGame read;
  ASSERT_TRUE(parseGameFile(readBytes(gameFolder() + "/" + files[0]), read));
  EXPECT_EQ(read.answers, answers);
  const std::vector<std::string> checks = checksOf("bob");
  ASSERT_EQ(checks.size(), 2u);
  EXPECT_EQ(checks[0] + checks[1], answers);
}

// A writer paused between its read and its rename puts back a file without the
// games saved meanwhile: the teacher's report sees them at once, and the next
// save puts them back in the order they were played.
TEST_F(GameFilesTest, ALateRenameIsRepairedByTheNextSave) {
  std::string loaded = record(game(1), heading);
  const std::string beforeTwo = loaded;
  loaded = record(game(2), loaded);
  loaded = record(game(3), loaded);
  std::string whole = bob();
  addKeptGames(dataDirectory, "bob", whole);
  EXPECT_EQ(whole, loaded) << "nothing changes a file that holds every game";
  writeBytes(dataDirectory + "bob", beforeTwo);  // the late rename

  std::string seen = beforeTwo;
  addKeptGames(dataDirectory, "bob", seen);
  EXPECT_EQ(seen, heading + line(1) + "\n" + line(2) + "\n" + line(3) + "\n");

  record(game(4), beforeTwo);
  EXPECT_EQ(bob(), heading + line(1) + "\n" + line(2) + "\n" + line(3) + "\n" + line(4) + "\n");
}

// A game saved again (a kept game, a retry) finds its file there and is not doubled;
// the same points twice are two games.
TEST_F(GameFilesTest, AGameRecordedTwiceIsInTheFileOnce) {
  const FinishedGame once = game(1);
  std::string loaded = record(once, heading);
  record(once, loaded);
  record(once, heading);
  EXPECT_EQ(bob(), heading + line(1) + "\n");
  loaded = record(game(1), bob());
  EXPECT_EQ(bob(), heading + line(1) + "\n" + line(1) + "\n");
  EXPECT_EQ(entriesOf(gameFolder()).size(), 2u);
}

// A crash between recording a kept game and removing its kept file: the next
// start records it again, and it is in the file once.
TEST_F(GameFilesTest, AKeptGameIsRecordedOnceAfterACrash) {
  keepPendingGame({dataDirectory, "bob", 1, line(7), "", ""});
  const std::vector<PendingGame> kept = pendingGames();
  ASSERT_EQ(kept.size(), 1u);
  ASSERT_EQ(kept[0].id.size(), 32u);
  // Recorded, then killed before the kept file went.
  recordGame(kept[0].folder, "bob", FinishedGame{kept[0].id, 1, line(7), ""}, {}, true);
  forgetPendingGamesInMemory();
  EXPECT_EQ(recordPendingGames(), 1);
  EXPECT_EQ(bob(), heading + line(7) + "\n");
  EXPECT_TRUE(pendingGames().empty());
}

// Kept files larger than any kept game, or that are none, are set aside once
// with a word on standard error, and never read again.
TEST_F(GameFilesTest, AKeptFileThatIsNoGameIsSetAsideOnce) {
  const std::string folder = pendingGamesFolder();
  fs::create_directories(folder);
  writeBytes(folder + "1-a.partie", std::string(maxPendingGameBytes + 1, 'x'));
  writeBytes(folder + "2-b.partie", "[partie]\nrien\n");
  keepPendingGame({dataDirectory, "bob", 1, line(3), "", ""});
  testing::internal::CaptureStderr();
  EXPECT_EQ(recordPendingGames(), 1);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("1-a.partie"), std::string::npos) << said;
  EXPECT_NE(said.find("2-b.partie"), std::string::npos) << said;
  EXPECT_TRUE(fs::exists(folder + "1-a.partie" + setAsideSuffix));
  EXPECT_TRUE(fs::exists(folder + "2-b.partie" + setAsideSuffix));
  testing::internal::CaptureStderr();
  EXPECT_EQ(recordPendingGames(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(bob(), heading + line(3) + "\n");
}

// A save that would take the file past the bound is refused before anything is
// written: no game file, the file as it was.
TEST_F(GameFilesTest, ASaveBeyondTheBoundIsRefusedBeforeWriting) {
  // Ten bytes short of the bound: room for no game.
  const std::string big = heading + std::string(maxPlayerFileBytes - 10 - heading.size() - 1, 'x') + "\n";
  writeBytes(dataDirectory + "bob", big);
  try {
    record(game(2), big);
    ADD_FAILURE() << "recorded past the bound";
  } catch (const EInOutError& error) {
    EXPECT_STREQ(error.what(), "File too large");
  }
  EXPECT_EQ(fs::file_size(dataDirectory + "bob"), maxPlayerFileBytes - 10);
  EXPECT_TRUE(entriesOf(gameFolder()).empty());
}

// Game files go only when the pupil's file holds them and they are old by the
// server's clock; their checks go on being read from the batch they are folded
// into, without those past the retention.
TEST_F(GameFilesTest, OldHeldGameFilesAreFoldedAndRemoved) {
  const FinishedGame oldHeld = game(1, 5, "");
  FinishedGame withChecks = oldHeld;
  withChecks.answers = checkLine(oldHeld.id, "2026-12-01T10:00:00", true) +
                       checkLine(oldHeld.id, "2019-01-01T10:00:00", true);  // past the retention
  std::string loaded = record(withChecks, heading);
  loaded = record(game(2), loaded);
  const FinishedGame oldDropped = game(3);
  record(oldDropped, loaded);
  writeBytes(dataDirectory + "bob", loaded);  // game 3 dropped by a late rename
  auto age = [&](const FinishedGame& g) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 8 * 86400, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (gameFolder() + "/" + gameFileName(g)).c_str(), times, 0), 0);
  };
  age(withChecks);
  age(oldDropped);

  tidyGameFiles(dataDirectory, "bob");
  std::vector<std::string> left = entriesOf(gameFolder());
  ASSERT_EQ(left.size(), 3u);
  EXPECT_EQ(left[0].rfind(recordBatchPrefix, 0), 0u);
  EXPECT_TRUE(fs::exists(gameFolder() + "/" + gameFileName(oldDropped))) << "not held: kept to be put back";
  EXPECT_FALSE(fs::exists(gameFolder() + "/" + gameFileName(withChecks)));
  const std::vector<std::string> checks = checksOf("bob");
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(checks[0], checkLine(oldHeld.id, "2026-12-01T10:00:00", true));

  // A second folding keeps what the first batch held, once.
  record(game(4), bob());
  for (const std::string& entry : entriesOf(gameFolder()))
    if (entry.rfind(gameFilePrefix, 0) == 0) {
      const struct timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 8 * 86400, 0}};
      utimensat(AT_FDCWD, (gameFolder() + "/" + entry).c_str(), times, 0);
    }
  tidyGameFiles(dataDirectory, "bob");
  left = entriesOf(gameFolder());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].rfind(recordBatchPrefix, 0), 0u);
  EXPECT_EQ(checksOf("bob").size(), 1u);
  EXPECT_EQ(bob(), heading + line(1) + "\n" + line(2) + "\n" + line(3) + "\n" + line(4) + "\n");
}

// The batch opens with the tallies of what it keeps, and a game that two copies
// folded into two batches is kept once: the report counts from the tallies what
// the checks' own lines say.
TEST_F(GameFilesTest, TheBatchKeepsEachGameOnceAndOpensWithItsTallies) {
  const std::string a = newGameId(), b = newGameId();
  const std::string gameA = checkLine(a, "2026-12-01T10:00:00", true) + checkLine(a, "2026-12-01T10:00:09", false);
  // A game played across midnight: a tally for each day.
  const std::string gameB = checkLine(b, "2026-12-01T23:59:50", true) + checkLine(b, "2026-12-02T00:00:05", true) +
                            checkLine(b, "2026-12-02T00:00:20", true);
  fs::create_directories(gameFolder());
  writeBytes(gameFolder() + "/lot." + newGameId(), gameA);
  writeBytes(gameFolder() + "/lot." + newGameId(), gameB + gameA);
  const FinishedGame played = game(1);
  FinishedGame withChecks = played;
  withChecks.answers = checkLine(played.id, "2026-12-03T10:00:00", false);
  record(withChecks, heading);
  const struct timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 8 * 86400, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (gameFolder() + "/" + gameFileName(withChecks)).c_str(), times, 0), 0);

  tidyGameFiles(dataDirectory, "bob");
  const std::vector<std::string> left = entriesOf(gameFolder());
  ASSERT_EQ(left.size(), 1u);
  const std::string batch = readBytes(gameFolder() + "/" + left[0]);
  EXPECT_EQ(batch.substr(0, 5), "C1\t4\n") << batch;

  // Counted from the lines, as a reader of the checks sees them.
  std::map<std::pair<std::string, std::string>, std::pair<unsigned, unsigned>> fromLines;
  forEachCheckedExercise(dataDirectory, "bob", [&](const CheckedExercise& c) {
    auto& [checks, firstJump] = fromLines[{c.game, c.when.substr(0, 10)}];
    ++checks;
    firstJump += c.wrong[0];
  });
  const std::map<std::pair<std::string, std::string>, std::pair<unsigned, unsigned>> expected = {
      {{a, "2026-12-01"}, {2, 1}}, {{b, "2026-12-01"}, {1, 1}}, {{b, "2026-12-02"}, {2, 2}},
      {{played.id, "2026-12-03"}, {1, 0}}};
  EXPECT_EQ(fromLines, expected);
  std::map<std::pair<std::string, std::string>, std::pair<unsigned, unsigned>> fromTallies;
  forEachGameTally(dataDirectory, "bob", [&](const GameTally& t) {
    auto& [checks, firstJump] = fromTallies[{t.game, t.day}];
    checks += t.checks;
    firstJump += t.errors[0];
  });
  EXPECT_EQ(fromTallies, expected);
}

// A game folded into a batch while its game file is still there (kept for a late
// writer) is read once, from the batch, whether the batch has tallies or not.
TEST_F(GameFilesTest, AGameInABatchAndInItsOwnFileIsReadOnce) {
  for (const bool tallied : {false, true}) {
    SCOPED_TRACE(tallied ? "batch with tallies" : "batch without tallies");
    fs::remove_all(gameFolder());
    const FinishedGame played = game(1);
    FinishedGame withChecks = played;
    withChecks.answers = checkLine(played.id, "2026-12-03T10:00:00", true) +
                         checkLine(played.id, "2026-12-03T10:00:30", false);
    record(withChecks, heading);
    const std::string head = "C1\t1\nT1\t" + played.id + "\t2026-12-03\t2\t1\t0\t0\t0\n";
    writeBytes(gameFolder() + "/lot." + newGameId(), (tallied ? head : "") + withChecks.answers);
    EXPECT_EQ(checksOf("bob").size(), 2u);
    unsigned checks = 0, firstJump = 0;
    forEachGameTally(dataDirectory, "bob", [&](const GameTally& t) {
      checks += t.checks;
      firstJump += t.errors[0];
    });
    EXPECT_EQ(checks, 2u);
    EXPECT_EQ(firstJump, 1u);
  }
}

// Deleting a pupil's file erases everything kept about the pupil at the next
// start; the others' stay.
TEST_F(GameFilesTest, APupilsRecordsGoWithTheirFile) {
  writeBytes(dataDirectory + "lea", heading);
  const FinishedGame played = game(1);
  FinishedGame withChecks = played;
  withChecks.answers = checkLine(played.id, "2026-12-17T10:00:00", false);
  record(withChecks, heading);
  // A record file of the pupil's in ".zedix/reponses/": read first, erased too.
  const std::string recordFile = dataDirectory + privateFolderName + "/" + answerRecordFolderName + "/bob";
  fs::create_directories(fs::path(recordFile).parent_path());
  writeBytes(recordFile, checkLine(newGameId(), "2026-12-01T09:00:00", true));
  ASSERT_EQ(checksOf("bob").size(), 2u);
  recordGame(dataDirectory, "lea", game(1), {}, true);
  fs::remove(dataDirectory + "bob");
  preparePrivateFolder(dataDirectory);
  EXPECT_FALSE(fs::exists(gameFolder("bob")));
  EXPECT_FALSE(fs::exists(recordFile));
  EXPECT_EQ(entriesOf(gameFolder("lea")).size(), 1u);
  EXPECT_TRUE(checksOf("bob").empty());
}

}  // namespace
