// The players' files at scale, side by side with plain code doing the same work on
// the same data in this process:
//   - Toutdebut over 10,000 pupils    against  readdir, then a sort by strcoll
//   - chargeinfos of 100,000 results  against  one read() of the whole file
//   - the rewrite of that file        against  write, fsync, rename of its bytes
// For reference, the standard tools too (ls | sort -f, cat), through std::system:
// those figures are mostly the start of sh and of the tools, so they are also shown
// less an empty command (sh running `true`), measured in the same run.
// With a display, the program's side again in real GTK widgets, drawn: the combo
// box filled with 10,000 and 100,000 names, the list with 10,000 and 100,000 lines.
// The ratios are printed at the end (of the medians, with repetitions). Run it from
// any directory, in the locale the pupils would use, under X or Xvfb:
//
//     LC_ALL=fr_FR.UTF-8 build/bench/players_bench --benchmark_repetitions=5
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/form1.h"
#include "engine/game_state.h"
#include "players/class_folder.h"
#include "rules/player_file.h"
#include "players/pupil_list.h"
#include "support/headless.h"

namespace {

namespace fs = std::filesystem;

constexpr int pupilCount = 10000;
constexpr int resultCount = 100000;
const std::string bigPupil = "Gros";      // resultCount lines
const std::string middlePupil = "Moyen";  // resultCount / 10 lines

// A working directory of its own, holding the data directory and its pupils.
class Data {
 public:
  Data() {
    fs::create_directories("Eleves/TAVEX");
    const char* first[] = {"adam", "Zoé", "Émile", "léa", "Bob", "chloé", "ÉLODIE", "yanis", "Inès", "théo"};
    for (int i = 0; i < pupilCount; ++i) {
      const std::string name = std::string(first[i % 10]) + " " + std::to_string(i * 7919 % pupilCount);
      std::ofstream("Eleves/TAVEX/" + name, std::ios::binary) << newPlayerFileContent("1");
    }
    std::string content = newPlayerFileContent("3");
    for (int i = 0; i < resultCount; ++i) {
      content += resultLine(std::to_string(i % 28 + 1) + "-" + std::to_string(i % 12 + 1) + "-10", i % 8 + 1, 20,
                            109, i % 17 + 1) +
                 "\n";
      if (i + 1 == resultCount / 10) std::ofstream("Eleves/TAVEX/" + middlePupil, std::ios::binary) << content;
    }
    std::ofstream("Eleves/TAVEX/" + bigPupil, std::ios::binary) << content;
    bytes_ = content.size();
  }
  std::size_t bytes() const { return bytes_; }

 private:
  testing_support::TempWorkingDirectory root_{"zedix-bench"};
  std::size_t bytes_{0};
};

Data& data() {
  static Data made;
  return made;
}

// The main window as the program makes it, headless, over the bench data.
TForm1& window() {
  static std::unique_ptr<TForm1> form = (data(), testing_support::createHeadlessWindow());
  return *form;
}

void run(benchmark::State& state, const std::string& command) {
  if (std::system(command.c_str()) != 0) state.SkipWithError(("failed: " + command).c_str());
}

void BM_Toutdebut(benchmark::State& state) {
  TForm1& form = window();
  for (auto _ : state) form.Toutdebut();
  state.counters["pupils"] = static_cast<double>(form.ComboBox1->items().size());
}
BENCHMARK(BM_Toutdebut)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same listing in plain code: the names of the folder, sorted by the locale.
void BM_plain_list_sort(benchmark::State& state) {
  window();
  std::size_t count = 0;
  for (auto _ : state) {
    std::vector<std::string> names;
    DIR* directory = opendir("Eleves/TAVEX");
    while (const dirent* entry = readdir(directory))
      if (entry->d_type != DT_DIR) names.emplace_back(entry->d_name);
    closedir(directory);
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return std::strcoll(a.c_str(), b.c_str()) < 0; });
    count = names.size();
    benchmark::DoNotOptimize(names.data());
  }
  state.counters["pupils"] = static_cast<double>(count);
}
BENCHMARK(BM_plain_list_sort)->Unit(benchmark::kMillisecond)->UseRealTime();

// What std::system costs before any tool does any work: sh running a built-in.
void BM_empty_command(benchmark::State& state) {
  for (auto _ : state) run(state, "true");
}
BENCHMARK(BM_empty_command)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ls_sort(benchmark::State& state) {
  window();
  for (auto _ : state) run(state, "ls Eleves/TAVEX | sort -f > /dev/null");
}
BENCHMARK(BM_ls_sort)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_chargeinfos(benchmark::State& state) {
  TForm1& form = window();
  form.ComboBox1->setText(bigPupil);
  for (auto _ : state) form.chargeinfos();
  state.counters["lines"] = static_cast<double>(form.ListBox1->count());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data().bytes()));
}
BENCHMARK(BM_chargeinfos)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string readWhole(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  struct stat info;
  fstat(fd, &info);
  std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  bytes.resize(got);
  return bytes;
}

// The same read in plain code: the whole file in one read into one buffer.
void BM_plain_read(benchmark::State& state) {
  window();
  for (auto _ : state) benchmark::DoNotOptimize(readWhole("Eleves/TAVEX/" + bigPupil).size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data().bytes()));
}
BENCHMARK(BM_plain_read)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_cat_read(benchmark::State& state) {
  window();
  for (auto _ : state) run(state, "cat 'Eleves/TAVEX/" + bigPupil + "' > /dev/null");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data().bytes()));
}
BENCHMARK(BM_cat_read)->Unit(benchmark::kMillisecond)->UseRealTime();

// The writing step of enregistrer: under the pupil's lock, the file read again and
// made from ListBox1 and the new line (from the second round on the copy holds a
// line more than the list, as if another copy had written it), written in the
// private sub-folder, flushed to disk and renamed over the old one.
void BM_rewrite(benchmark::State& state) {
  TForm1& form = window();
  form.ComboBox1->setText(bigPupil);
  form.chargeinfos();
  const std::string line = resultLine("7-1-10", 3, 20, 109, 12);
  for (auto _ : state)
    rewriteFile(dossier, "copie", [&](std::optional<std::string_view> current) {
      return mergedPlayerFileContent(niveau, form.ListBox1->itemViews(), current, line);
    });
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data().bytes()));
}
BENCHMARK(BM_rewrite)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same durable rewrite in plain code, of bytes already in memory: a new file
// written in one call, flushed to disk, renamed over the copy.
void BM_plain_write(benchmark::State& state) {
  window();
  const std::string bytes = readWhole("Eleves/TAVEX/" + bigPupil);
  for (auto _ : state) {
    const int fd = open("Eleves/TAVEX/copie.new", O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) state.SkipWithError("write");
    fsync(fd);
    close(fd);
    rename("Eleves/TAVEX/copie.new", "Eleves/TAVEX/copie");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data().bytes()));
}
BENCHMARK(BM_plain_write)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_cat_write(benchmark::State& state) {
  window();
  for (auto _ : state) run(state, "cat 'Eleves/TAVEX/" + bigPupil + "' > Eleves/TAVEX/copie");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data().bytes()));
}
BENCHMARK(BM_cat_write)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_cat_write_sync(benchmark::State& state) {
  window();
  for (auto _ : state)
    run(state, "cat 'Eleves/TAVEX/" + bigPupil + "' > Eleves/TAVEX/copie && sync Eleves/TAVEX/copie");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data().bytes()));
}
BENCHMARK(BM_cat_write_sync)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole recording of a game: the rewrite and the reload after it.
void BM_enregistrer(benchmark::State& state) {
  TForm1& form = window();
  form.ComboBox1->setText(bigPupil);
  form.chargeinfos();
  for (auto _ : state) {
    score = 1;
    dejaSauve = 0;
    form.enregistrer(bigPupil, resultLine("7-1-10", 3, 20, 109, 1));
  }
  score = 0;
}
BENCHMARK(BM_enregistrer)->Unit(benchmark::kMillisecond)->UseRealTime();

// With a display: the window as the program shows it, its widgets drawn after each
// change. Skipped without a display.
TForm1* windowOnDisplay() {
  static std::unique_ptr<TForm1> form = (data(), testing_support::createWindowOnDisplay());
  if (form) {
    Form1 = form.get();
    testing_support::drawPending();
  }
  return form.get();
}

// The combo box given n names at once, as Toutdebut gives them, its list store
// filled and the window drawn again.
void BM_combo_fill_display(benchmark::State& state) {
  TForm1* form = windowOnDisplay();
  if (!form) return state.SkipWithError("no display");
  std::vector<std::string> names;
  for (std::int64_t i = 0; i < state.range(0); ++i) names.push_back("élève " + std::to_string(i * 7919 % state.range(0)));
  sortPupilNames(names);
  for (auto _ : state) {
    form->ComboBox1->setItems(names);
    testing_support::drawPending();
  }
  Form1 = &window();
}
BENCHMARK(BM_combo_fill_display)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// chargeinfos of a file of n lines into the list box, drawn.
void BM_chargeinfos_display(benchmark::State& state) {
  TForm1* form = windowOnDisplay();
  if (!form) return state.SkipWithError("no display");
  form->ComboBox1->setText(state.range(0) == resultCount ? bigPupil : middlePupil);
  for (auto _ : state) {
    form->chargeinfos();
    testing_support::drawPending();
  }
  state.counters["lines"] = static_cast<double>(form->ListBox1->count());
  Form1 = &window();
}
BENCHMARK(BM_chargeinfos_display)->Arg(resultCount / 10)->Arg(resultCount)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints, after the usual table, each of ours against plain code doing the same,
// and the standard tools less the start of an empty command.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (!r.error_occurred) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nRatios (ours / plain code in this process, same work):\n");
    ratio("BM_Toutdebut", "BM_plain_list_sort", "Toutdebut, 10,000 pupils / readdir + strcoll sort");
    ratio("BM_chargeinfos", "BM_plain_read", "chargeinfos, 100,000 lines / one read()");
    ratio("BM_rewrite", "BM_plain_write", "rewrite, 100,000 lines / write + fsync + rename");
    const double empty = time("BM_empty_command");
    std::printf("\nStandard tools through std::system, less the empty command (%.2f ms):\n", empty);
    less("BM_ls_sort", empty, "ls | sort -f");
    less("BM_cat_read", empty, "cat > /dev/null");
    less("BM_cat_write", empty, "cat > copy");
    less("BM_cat_write_sync", empty, "cat > copy && sync copy");
  }

 private:
  void ratio(const std::string& ours, const std::string& theirs, const char* label) {
    const double a = time(ours), b = time(theirs);
    if (a <= 0 || b <= 0) return;
    std::printf("  %-52s %5.2f  (%.2f ms / %.2f ms)\n", label, a / b, a, b);
  }
  void less(const std::string& tool, double empty, const char* label) {
    const double t = time(tool);
    if (t <= 0) return;
    std::printf("  %-52s %.2f ms (%.2f ms in all)\n", label, t - empty, t);
  }
  // The median of the repetitions when there are some (--benchmark_repetitions).
  double time(const std::string& name) const {
    for (const char* suffix : {"/real_time_median", "/real_time"}) {
      const auto found = times_.find(name + suffix);
      if (found != times_.end()) return found->second;
    }
    return 0;
  }
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  // The pupil list sorts by the locale, as in the program; sort -f gets the same.
  std::setlocale(LC_ALL, "");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
