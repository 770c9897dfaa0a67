// The screens of the window (entry, ready, game, end, idle) and the handlers that
// move between them.
#include "app/form1.h"
#include "engine/game_state.h"
#include "players/existence.h"
#include "widgets/application.h"

void TForm1::jouer() {
  Timer2->setEnabled(false);
  leniveau();
  commence->show();
  Entree->hide();
  BitBtn1->setEnabled(false);
  dejaSauve = 0;
  annoncePret();
}

void TForm1::commenceClick(Component&) {
  commence->hide();
  dejaSauve = 0;
  leniveau();
  BitBtn5->setEnabled(true);
  Timer2->setEnabled(true);
  Timer3->setEnabled(false);
  proposer();
}

void TForm1::BitBtn1Click(Component&) {
  if (playerFileExists(dossier, joueur) && !designatesDirectory(dossier, joueur)) jouer();
}

// The end panel's buttons record a game whose save failed first (once there is room
// again, say), as the menu commands do: after a recorded game there is nothing to do.
void TForm1::BitBtn2Click(Component&) {
  sauveResultat();
  Fini->hide();
  jouer();
}

void TForm1::BitBtn3Click(Component&) {
  sauveResultat();
  Fini->hide();
  Entree->show();
  Edit1->setEnabled(false);
  ComboBox1->setFocus();
}

void TForm1::BitBtn4Click(Component&) {
  sauveResultat();
  widgets::Application::instance().terminate();
}

void TForm1::ComboBox1Change(Component&) { chargeinfos(); }
