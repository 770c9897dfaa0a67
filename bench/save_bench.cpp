// What a game's save costs, and what a class saving at once costs:
//   1. a save (the game file written and flushed, the pupil's file read under its
//      lock, the game folder listed, the union, the write, fsync, the rename, the
//      folder's fsync) against the same bytes written with g_file_set_contents_full
//      (consistent and durable: temporary, fsync, rename), and the same save with
//      the record of the game's checks (12 checks) against one without, in runs of
//      three, one after the other on the same folder, the two saves in turn first,
//      for a pupil's file of a year (200 games) and of twenty years (4,000 games);
//      the median of the paired ratios;
//   2. the memory a pupil's file at the size bound costs: loaded into the window,
//      then a game recorded (the peak of the process, less its peak before);
//   3. 30 copies of the program, each in a process of its own, saving 30 pupils
//      at the same moment: the time from the start signal to the last save, and
//      the saves that failed with "File locked" (there must be none).
// Run it in a folder on the disk to measure (the working directory by default):
//
//     build/bench/save_bench [FOLDER] [PAIRS] [ROUNDS]
#include <glib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/form1.h"
#include "engine/game_state.h"
#include "players/class_folder.h"
#include "players/file_io.h"
#include "players/game_files.h"
#include "rules/answer_record.h"
#include "support/headless.h"
#include "rules/dates.h"
#include "rules/lines.h"
#include "rules/player_file.h"
#include "rules/errors.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string pupilFile(int games) {
  std::string content = newPlayerFileContent("3");
  for (int i = 0; i < games; ++i)
    content += resultLine(std::to_string(i % 28 + 1) + "-" + std::to_string(i % 12 + 1) + "-10", 3, 20, 109, i % 15) + "\n";
  return content;
}

// A game's record of answers, as the window writes it: 12 checks.
std::string answersOf(const std::string& id) {
  std::string answers;
  for (int i = 0; i < 12; ++i) {
    CheckedExercise check;
    check.game = id;
    check.when = "2026-12-17T10:04:" + std::to_string(10 + i);
    check.level = 3;
    check.start = 27 + i;
    check.arrival = 85 + i;
    check.boxes = {"30", "80", "3", "50", std::to_string(5 + i), std::to_string(58)};
    check.wrong = {i % 3 == 0, false, i % 4 == 0, false};
    answers += answerRecordLine(check);
  }
  return answers;
}

void pairedSaves(const std::string& folder, int games, int pairs) {
  const std::string name = "eleve" + std::to_string(games);
  const std::string loaded = pupilFile(games);
  writeWholeFile(folder, name, loaded);
  const std::vector<std::string_view> lines = splitLines(loaded);
  const std::string line = resultLine("7-1-10", 3, 20, 109, 12);
  const std::string content = rewrittenPlayerFileContent(3, lines, line);
  const std::string plainPath = folder + "plain." + name;
  const fs::path gameFolder = fs::path(folder) / privateFolderName / gameFolderName / name;
  // The same file each time, as a pupil who plays game after game: put back first,
  // and the game files of the earlier rounds taken away (the folder stays).
  auto putBack = [&] {
    writeWholeFile(folder, name, loaded);
    if (fs::exists(gameFolder))
      for (const auto& entry : fs::directory_iterator(gameFolder)) fs::remove(entry.path());
  };
  auto save = [&](bool withRecord) {
    putBack();
    FinishedGame game{newGameId(), 3, line, ""};
    if (withRecord) game.answers = answersOf(game.id);
    const auto start = Clock::now();
    recordGame(folder, name, game, lines, false);
    return millisecondsSince(start);
  };
  save(false);  // the game folder made once, as at a pupil's first game
  std::vector<double> saves, recorded, plain, ratios, recordRatios;
  for (int i = 0; i < pairs; ++i) {
    double without = 0, with = 0;
    if (i % 2 == 0) {
      without = save(false);
      with = save(true);
    } else {
      with = save(true);
      without = save(false);
    }
    const auto start = Clock::now();
    if (!g_file_set_contents_full(plainPath.c_str(), content.data(), static_cast<gssize>(content.size()),
                                  static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT |
                                                                     G_FILE_SET_CONTENTS_DURABLE),
                                  0666, nullptr)) {
      std::fprintf(stderr, "g_file_set_contents_full failed\n");
      std::exit(1);
    }
    const double reference = millisecondsSince(start);
    saves.push_back(without);
    recorded.push_back(with);
    plain.push_back(reference);
    ratios.push_back(without / reference);
    recordRatios.push_back(with / without);
  }
  std::printf("save of %d games (%zu bytes), %d runs: median %.3f ms; g_file_set_contents_full %.3f ms; "
              "median ratio %.2f\n",
              games, content.size(), pairs, median(saves), median(plain), median(ratios));
  std::printf("  with the record of 12 checks: median %.3f ms; median ratio to the save without %.2f\n",
              median(recorded), median(recordRatios));
  fs::remove(plainPath);
}

long peakKilobytes() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  char line[256];
  long peak = 0;
  while (status && std::fgets(line, sizeof line, status))
    if (std::sscanf(line, "VmHWM: %ld", &peak) == 1) break;
  if (status) std::fclose(status);
  return peak;
}

// In a child of its own, so that its peak is its own.
void memoryAtTheBound(const std::string& folder) {
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    fs::current_path(folder);
    fs::create_directories("Eleves/TAVEX");
    std::string content = newPlayerFileContent("3");
    const std::string line = resultLine("7-1-10", 3, 20, 109, 12) + "\n";
    // Just under the bound, with room for the game recorded.
    while (content.size() + 2 * line.size() <= maxPlayerFileBytes) content += line;
    std::FILE* out = std::fopen("Eleves/TAVEX/gros", "wb");
    std::fwrite(content.data(), 1, content.size(), out);
    std::fclose(out);
    const std::size_t size = content.size();
    std::string().swap(content);
    auto form = testing_support::createHeadlessWindow();
    const long before = peakKilobytes();
    form->ComboBox1->userSetText("gros");
    const long loaded = peakKilobytes();
    score = 12;
    form->sauveResultat();
    const long saved = peakKilobytes();
    const double mib = static_cast<double>(size) / (1 << 20);
    std::printf("a file of %.1f MiB (%zu lines): peak grew by %.1f MiB loading it (%.2f x its size), "
                "%.1f MiB with a game recorded (%.2f x)\n",
                mib, form->ListBox1->count(), (loaded - before) / 1024.0, (loaded - before) / 1024.0 / mib,
                (saved - before) / 1024.0, (saved - before) / 1024.0 / mib);
    std::fflush(stdout);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::printf("the memory measure failed (status %d)\n", status);
}

void classAtOnce(const std::string& folder, int copies, int rounds) {
  std::fflush(stdout);
  for (int pupil = 0; pupil < copies; ++pupil) writeWholeFile(folder, "classe" + std::to_string(pupil), pupilFile(200));
  std::vector<double> totals;
  int locked = 0, failed = 0;
  for (int round = 0; round < rounds; ++round) {
    int go[2];
    if (pipe(go) != 0) std::exit(1);
    std::vector<pid_t> children;
    for (int pupil = 0; pupil < copies; ++pupil) {
      const pid_t child = fork();
      if (child == 0) {
        close(go[1]);
        char token;
        if (read(go[0], &token, 1) != 0) _exit(1);  // every copy starts when the pipe closes
        const std::string name = "classe" + std::to_string(pupil);
        try {
          recordGame(folder, name, FinishedGame{newGameId(), 3, resultLine("7-1-10", 3, 20, 109, round), ""}, {},
                     true);
        } catch (const EInOutError& error) {
          _exit(std::string(error.what()) == "File locked" ? 3 : 2);
        }
        _exit(0);
      }
      children.push_back(child);
    }
    close(go[0]);
    usleep(100000);  // every copy is waiting on the pipe
    const auto start = Clock::now();
    close(go[1]);
    for (const pid_t child : children) {
      int status = 0;
      waitpid(child, &status, 0);
      if (WIFEXITED(status) && WEXITSTATUS(status) == 3) ++locked;
      else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
    }
    totals.push_back(millisecondsSince(start));
  }
  std::printf("%d copies saving %d pupils at once, %d rounds: median total %.1f ms (slowest %.1f ms); "
              "\"File locked\" %d, other failures %d\n",
              copies, copies, rounds, median(totals), *std::max_element(totals.begin(), totals.end()), locked,
              failed);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string base = argc > 1 ? argv[1] : ".";
  const int pairs = argc > 2 ? std::atoi(argv[2]) : 200;
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 20;
  char pattern[] = "save-bench-XXXXXX";
  const fs::path previous = fs::current_path();
  fs::current_path(base);
  if (!mkdtemp(pattern)) return 1;
  const std::string folder = fs::absolute(pattern).string() + "/";
  preparePrivateFolder(folder);
  pairedSaves(folder, 200, pairs);
  pairedSaves(folder, 4000, pairs);
  memoryAtTheBound(folder);
  classAtOnce(folder, 30, rounds);
  fs::remove_all(folder);
  fs::current_path(previous);
  return 0;
}
