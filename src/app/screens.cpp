// The screens of the window (entry, ready, game, end, idle) and the handlers that
// move between them. Which screen shows is said here only: showScreen.
#include "app/form1.h"
#include "engine/game_state.h"
#include "rules/answer_record.h"
#include "players/existence.h"
#include "widgets/application.h"

// The entry panel covers the game area; "Commencer" lies over it on the ready
// screen, the end panel on the end screen. The order of the calls is the one the
// screens have always been changed in: the end panel goes first.
void TForm1::showScreen(Screen screen) {
  screen_ = screen;
  switch (screen) {
    case Screen::Entry:
      Fini->hide();
      Entree->show();
      commence->hide();
      Edit1->setEnabled(false);
      break;
    case Screen::Ready:
      Fini->hide();
      commence->show();
      Entree->hide();
      BitBtn1->setEnabled(false);
      break;
    case Screen::Game:
    case Screen::Idle:
      Fini->hide();
      commence->hide();
      Entree->hide();
      break;
    case Screen::End:
      commence->hide();
      Entree->hide();
      Fini->show();
      break;
  }
}

void TForm1::jouer() {
  Timer2->setEnabled(false);
  leniveau();
  showScreen(Screen::Ready);
  dejaSauve = 0;
  annoncePret();
}

void TForm1::commenceClick(Component&) {
  showScreen(Screen::Game);
  dejaSauve = 0;
  // A new game: its checks are recorded under an id of its own.
  idPartie = newGameId();
  verifications.clear();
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
  jouer();
}

void TForm1::BitBtn3Click(Component&) {
  sauveResultat();
  showScreen(Screen::Entry);
  ComboBox1->setFocus();  // the pupil list: where the next action is
}

void TForm1::BitBtn4Click(Component&) {
  sauveResultat();
  widgets::Application::instance().terminate();
}

void TForm1::ComboBox1Change(Component&) { chargeinfos(); }
