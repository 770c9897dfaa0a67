// What a game's save costs, and what a class saving at once costs:
//   1. a save (the pupil's locks, the re-read, the merge, the write, fsync, the
//      rename, the folder's fsync) against the same bytes written with
//      g_file_set_contents_full (consistent and durable: temporary, fsync, rename),
//      in pairs, one after the other on the same folder, for a pupil's file of a
//      year (200 games) and of twenty years (4,000 games); the median of the
//      pairs' ratios;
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

void pairedSaves(const std::string& folder, int games, int pairs) {
  const std::string name = "eleve" + std::to_string(games);
  const std::string loaded = pupilFile(games);
  writeWholeFile(folder, name, loaded);
  const std::vector<std::string_view> lines = splitLines(loaded);
  const std::string line = resultLine("7-1-10", 3, 20, 109, 12);
  const std::string content = rewrittenPlayerFileContent(3, lines, line);
  const std::string plainPath = folder + "plain." + name;
  std::vector<double> saves, plain, ratios;
  for (int i = 0; i < pairs; ++i) {
    // The same file each time, as a pupil who plays game after game: put back first.
    writeWholeFile(folder, name, loaded);
    auto start = Clock::now();
    rewriteFile(folder, name, [&](std::optional<std::string_view> current) {
      return mergedPlayerFileContent(3, lines, current, line);
    });
    const double save = millisecondsSince(start);
    start = Clock::now();
    if (!g_file_set_contents_full(plainPath.c_str(), content.data(), static_cast<gssize>(content.size()),
                                  static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT |
                                                                     G_FILE_SET_CONTENTS_DURABLE),
                                  0666, nullptr)) {
      std::fprintf(stderr, "g_file_set_contents_full failed\n");
      std::exit(1);
    }
    const double reference = millisecondsSince(start);
    saves.push_back(save);
    plain.push_back(reference);
    ratios.push_back(save / reference);
  }
  std::printf("save of %d games (%zu bytes), %d pairs: median %.3f ms; g_file_set_contents_full %.3f ms; "
              "median ratio %.2f\n",
              games, content.size(), pairs, median(saves), median(plain), median(ratios));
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
          rewriteFile(folder, name, [&](std::optional<std::string_view> current) {
            return mergedPlayerFileContent(3, {}, current, resultLine("7-1-10", 3, 20, 109, round));
          });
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
