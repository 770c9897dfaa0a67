// The players' files at scale, side by side with the standard tools doing the same
// work on the same data:
//   - Toutdebut over 10,000 pupils    against  ls | sort -f
//   - chargeinfos of 100,000 results  against  cat file > /dev/null
//   - the rewrite of that file        against  cat file > copy (and with sync copy,
//                                              the same durability as ours)
// The ratios are printed at the end (of the medians, with repetitions). Run it from
// any directory, in the locale the pupils would use:
//
//     LC_ALL=fr_FR.UTF-8 build/bench/players_bench --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "app/form1.h"
#include "engine/game_state.h"
#include "players/class_folder.h"
#include "players/player_text.h"
#include "support/headless.h"

namespace {

namespace fs = std::filesystem;

constexpr int pupilCount = 10000;
constexpr int resultCount = 100000;
const std::string bigPupil = "Gros";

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
    for (int i = 0; i < resultCount; ++i)
      content += resultLine(std::to_string(i % 28 + 1) + "-" + std::to_string(i % 12 + 1) + "-10", i % 8 + 1, 20,
                            109, i % 17 + 1) +
                 "\n";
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

// Prints, after the usual table, each of ours against its standard tool.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (!r.error_occurred) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nRatios (ours / standard tool, target at most 3):\n");
    ratio("BM_Toutdebut", "BM_ls_sort", "Toutdebut, 10,000 pupils / ls | sort -f");
    ratio("BM_chargeinfos", "BM_cat_read", "chargeinfos, 100,000 lines / cat > /dev/null");
    ratio("BM_rewrite", "BM_cat_write", "rewrite, 100,000 lines / cat > copy");
    ratio("BM_rewrite", "BM_cat_write_sync", "rewrite, 100,000 lines / cat > copy && sync copy");
  }

 private:
  void ratio(const std::string& ours, const std::string& theirs, const char* label) {
    const double a = time(ours), b = time(theirs);
    if (a <= 0 || b <= 0) return;
    std::printf("  %-52s %5.2f  (%.2f ms / %.2f ms)\n", label, a / b, a, b);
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
