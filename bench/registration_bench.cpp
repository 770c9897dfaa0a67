// A registration in a school's folder of 100,000 pupils, on a display, drawn: the
// name typed into Edit2 and "Inscrire" clicked, until the window has drawn what
// followed (the file made, the name put into the list and the combo box's store).
// Beside it, in the same run, what a registration cost when it listed the folder
// again: Toutdebut, its names given to the combo box and drawn. Run it under X or
// Xvfb, in the locale the pupils would use:
//
//     LC_ALL=fr_FR.UTF-8 xvfb-run -a build/bench/registration_bench --benchmark_repetitions=5
//
// Instruction counts of one registration and its drawing (or of one listing):
//
//     LC_ALL=fr_FR.UTF-8 xvfb-run -a valgrind --tool=callgrind --toggle-collect='*registerAndDraw*' \
//         build/bench/registration_bench --benchmark_filter=BM_registration/ --benchmark_min_time=0
#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/form1.h"
#include "rules/player_file.h"
#include "support/headless.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPupils = 100000;

struct School {
  School() {
    fs::create_directories("Eleves/TAVEX");
    const char* first[] = {"adam", "Zoé", "Émile", "léa", "Bob", "chloé", "ÉLODIE", "yanis", "Inès", "théo"};
    const std::string content = newPlayerFileContent("1");
    for (int i = 0; i < kPupils; ++i)
      std::ofstream("Eleves/TAVEX/" + std::string(first[i % 10]) + " " + std::to_string(i * 7919 % kPupils),
                    std::ios::binary)
          << content;
    form = testing_support::createWindowOnDisplay();
    if (form) testing_support::drawPending();
  }
  testing_support::TempWorkingDirectory root{"zedix-bench"};
  std::unique_ptr<TForm1> form;
};

School& school() {
  static School made;
  return made;
}

int registered = 0;

// What callgrind counts (--toggle-collect): one registration and the drawing after it.
__attribute__((noinline)) void registerAndDraw(TForm1& form, const std::string& name) {
  form.Edit2->setText(name);
  form.Button5->click();
  testing_support::drawPending();
}

__attribute__((noinline)) void rescanAndDraw(TForm1& form) {
  form.Toutdebut();
  testing_support::drawPending();
}

void BM_registration(benchmark::State& state) {
  TForm1* form = school().form.get();
  if (!form) return state.SkipWithError("no display");
  for (auto _ : state) {
    // Names that sort all over the list, one new each time.
    registerAndDraw(*form, (registered % 2 ? "Nouveau " : "élève ") + std::to_string(registered * 7919 % 100003));
    ++registered;
  }
  state.counters["pupils"] = static_cast<double>(form->ComboBox1->items().size());
}
BENCHMARK(BM_registration)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a registration cost before: the folder listed and sorted again, the combo
// box refilled, the window drawn.
void BM_rescan(benchmark::State& state) {
  TForm1* form = school().form.get();
  if (!form) return state.SkipWithError("no display");
  for (auto _ : state) rescanAndDraw(*form);
  state.counters["pupils"] = static_cast<double>(form->ComboBox1->items().size());
}
BENCHMARK(BM_rescan)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
