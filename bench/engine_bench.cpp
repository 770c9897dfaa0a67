// The exercise engine: one draw and its display at each level (with the draw's
// average number of attempts), and one tick of the game clock; without a display,
// then again with one, the game area shown in real GTK widgets and drawn after each
// call (skipped without a display). The Iterations column is the number of calls
// each figure averages.
//
//     build/bench/engine_bench                   # under X or xvfb-run for the second part
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "app/form1.h"
#include "engine/game_state.h"
#include "rules/levels.h"
#include "engine/random.h"
#include "support/headless.h"

namespace {

// The main window as the program makes it, headless, created once.
TForm1& window() {
  static std::unique_ptr<TForm1> form = testing_support::createHeadlessWindow();
  return *form;
}

void BM_proposer(benchmark::State& state) {
  TForm1& form = window();
  niveau = static_cast<std::int32_t>(state.range(0));
  form.leniveau();
  // The program's own generator, counted: every call is one attempt.
  std::mt19937 generator(12345u);
  std::int64_t attempts = 0;
  setRandomSource([&](std::int32_t range) {
    ++attempts;
    return std::uniform_int_distribution<std::int32_t>(0, range - 1)(generator);
  });
  for (auto _ : state) {
    compteur += 1;
    form.proposer();
  }
  setRandomSource(nullptr);
  state.counters["attempts"] =
      benchmark::Counter(static_cast<double>(attempts), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_proposer)->DenseRange(1, niveauMax)->Unit(benchmark::kMicrosecond);

// Draws the gauge for the tick and the score over it; never reaches the end.
void BM_Timer2Timer(benchmark::State& state) {
  TForm1& form = window();
  niveau = 3;
  form.leniveau();
  form.Timer2->setEnabled(true);
  score = 12;
  std::int32_t tick = 0;
  for (auto _ : state) {
    progression = tick;
    tick = (tick + 1) % 99;
    form.Timer2->tick();
  }
  form.Timer2->setEnabled(false);
}
BENCHMARK(BM_Timer2Timer)->Unit(benchmark::kMicrosecond);

// With a display: the game area uncovered, as on the game screen.
TForm1* windowOnDisplay() {
  static std::unique_ptr<TForm1> form = [] {
    window();  // the headless one first: both share the game state
    auto made = testing_support::createWindowOnDisplay();
    if (made) made->Entree->hide();
    return made;
  }();
  if (form) {
    Form1 = form.get();
    testing_support::drawPending();
  }
  return form.get();
}

void BM_proposer_display(benchmark::State& state) {
  TForm1* form = windowOnDisplay();
  if (!form) return state.SkipWithError("no display");
  niveau = static_cast<std::int32_t>(state.range(0));
  form->leniveau();
  for (auto _ : state) {
    compteur += 1;
    form->proposer();
    testing_support::drawPending();
  }
  Form1 = &window();
}
BENCHMARK(BM_proposer_display)->Arg(1)->Arg(niveauMax)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Timer2Timer_display(benchmark::State& state) {
  TForm1* form = windowOnDisplay();
  if (!form) return state.SkipWithError("no display");
  niveau = 3;
  form->leniveau();
  score = 12;
  std::int32_t tick = 0;
  for (auto _ : state) {
    progression = tick;
    tick = (tick + 1) % 99;
    form->Timer2->tick();
    testing_support::drawPending();
  }
  Form1 = &window();
}
BENCHMARK(BM_Timer2Timer_display)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The window creates the data directory in the working directory: use a scratch one.
  testing_support::TempWorkingDirectory scratch("zedix-bench");

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
