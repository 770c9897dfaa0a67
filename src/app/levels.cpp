// Applying the level table, and the reset of a game.
#include <string>

#include "app/form1.h"
#include "engine/game_state.h"
#include "rules/levels.h"

void TForm1::leniveau() {
  // Passing the last level leaves one above it; a player file may hold more.
  if (niveau > niveauMax) niveau = niveauMax;
  // 0 or below (only from a player file) selects no row: the old settings stay.
  if (const LevelRow* row = levelRow(niveau)) {
    Timer2->setInterval(row->periode);
    nmin = row->nmin;
    nmax = row->nmax;
  }
  Edit1->setEnabled(true);
  reinitialiser();
}

void TForm1::reinitialiser() {
  setCaption(" Zedix. Tu es " + joueur + " et tu joues au niveau " + std::to_string(niveau) + ".");
  score = 0;
  progression = 0;
  gaugeProgress(0);
  lescore(0);
}
