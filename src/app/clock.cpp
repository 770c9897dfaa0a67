// The game clock, and the gauge that shows its progress and the score.
#include <string>

#include "app/form1.h"
#include "engine/game_state.h"
#include "widgets/canvas.h"
#include "widgets/dispatch.h"

using widgets::Brush;

namespace {
constexpr widgets::Color vertCadre = 32768;
constexpr widgets::Color vertBarre = 65280;
constexpr widgets::Color rougeBarre = 255;
constexpr std::int32_t ticksParPartie = 100;
}  // namespace

void TForm1::gaugeProgress(std::int32_t p) {
  widgets::Canvas& canvas = gauge->canvas();
  const int W = gauge->width(), H = gauge->height();
  canvas.brush.style = Brush::Style::Solid;
  canvas.brush.color = couleurJauge;
  canvas.pen.color = vertCadre;
  canvas.pen.width = 3;
  canvas.rectangle(0, 0, W, H);
  canvas.brush.color = vertBarre;
  canvas.pen.color = rougeBarre;
  canvas.pen.width = 1;
  // At p = 0 the top lies below the bottom: a thin strip shows along the edge.
  canvas.rectangle(2, H + 2 - H * p / 100, W - 2, H - 2);
}

void TForm1::lescore(std::int32_t n) {
  widgets::Canvas& canvas = gauge->canvas();
  const int W = gauge->width(), H = gauge->height();
  canvas.font = widgets::Font{"Arial", 48, 0, true};
  const std::string texte = std::to_string(n);
  const int tw = canvas.textWidth(texte), th = canvas.textHeight(texte);
  gaugeProgress(progression);
  canvas.brush.style = Brush::Style::Clear;
  canvas.font.color = 0;
  // Centred on the whole gauge, not on the bar.
  canvas.textOut((W - tw) / 2, (H - th) / 2, texte);
}

void TForm1::Timer2Timer(Component&) {
  progression += 1;
  gaugeProgress(progression);
  lescore(score);
  if (progression == ticksParPartie) {
    Timer2->setEnabled(false);
    Timer3->setEnabled(false);  // an exercise pending after a right answer is dropped
    Edit1->setEnabled(false);
    BitBtn5->setEnabled(false);
    widgets::showMessage("C'est fini pour cette fois.");
    Fini->setVisible(true);
    sauveResultat();
  }
}
