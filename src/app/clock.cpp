// The game clock, and the gauge that shows its progress and the score.
#include <string>

#include "app/form1.h"
#include "engine/game_state.h"
#include "widgets/canvas.h"
#include "widgets/dispatch.h"

using widgets::Brush;

namespace {
constexpr widgets::Color frameGreen = 32768;
constexpr widgets::Color barGreen = 65280;
constexpr widgets::Color barRed = 255;
constexpr std::int32_t ticksPerGame = 100;
}  // namespace

void TForm1::paintGauge(std::int32_t p) {
  widgets::Canvas& canvas = gauge->canvas();
  const int W = gauge->width(), H = gauge->height();
  canvas.brush.style = Brush::Style::Solid;
  canvas.brush.color = couleurJauge;
  canvas.pen.color = frameGreen;
  canvas.pen.width = 3;
  canvas.rectangle(0, 0, W, H);
  canvas.brush.color = barGreen;
  canvas.pen.color = barRed;
  canvas.pen.width = 1;
  // At p = 0 the top lies below the bottom: a thin strip shows along the edge.
  canvas.rectangle(2, H + 2 - H * p / 100, W - 2, H - 2);
}

void TForm1::gaugeProgress(std::int32_t p) {
  paintGauge(p);
  gauge->setAccessibleValue(p * 100 / ticksPerGame);
}

void TForm1::paintScore(std::int32_t p, std::int32_t n) {
  widgets::Canvas& canvas = gauge->canvas();
  const int W = gauge->width(), H = gauge->height();
  canvas.font = widgets::Font{"Arial", 48, 0, true};
  const std::string text = std::to_string(n);
  const int tw = canvas.textWidth(text), th = canvas.textHeight(text);
  paintGauge(p);
  canvas.brush.style = Brush::Style::Clear;
  canvas.font.color = 0;
  // Centred on the whole gauge, not on the bar.
  canvas.textOut((W - tw) / 2, (H - th) / 2, text);
}

void TForm1::lescore(std::int32_t n) {
  paintScore(progression, n);
  gauge->setAccessibleValue(progression * 100 / ticksPerGame);
  gauge->setAccessiblePart(n, pointsSurText(n));
}

// On the board, the gauge of a new game is painted while the entry panel hides it:
// at that size, making and painting it took a good part of the time from "Jouer"
// to the ready screen, where the same drawing then changes no pixel.
void TForm1::FormPrepare(Component&) { paintScore(0, 0); }

void TForm1::Timer2Timer(Component&) {
  progression += 1;
  gaugeProgress(progression);
  lescore(score);
  annonceTemps(progression, ticksPerGame);
  if (progression == ticksPerGame) {
    Timer2->setEnabled(false);
    Timer3->setEnabled(false);  // an exercise pending after a right answer is dropped
    Edit1->setEnabled(false);
    BitBtn5->setEnabled(false);
    const std::int32_t points = score;
    // The alert takes the focus: it carries the outcome for a screen reader.
    widgets::showAlert("C'est fini pour cette fois.", issuePrevue(points));
    // A game without a point is not recorded: its outcome is said here.
    if (points == 0) montreIssue("Pas de point.\rTu restes au niveau " + std::to_string(niveau) + ".");
    showScreen(Screen::End);
    sauveResultat();
    annonceFin(points);
    // The pupil may still be typing when the clock runs out: the Enter that closes
    // the message and the next one must not skip the outcome.
    holdKeys(1000);
  }
}
