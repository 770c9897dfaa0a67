// The commands of the menu bar.
#include "app/form1.h"
#include "engine/game_state.h"
#include "widgets/application.h"
#include "widgets/dispatch.h"

namespace {
constexpr std::int32_t lowestLevel = 1;
constexpr std::int32_t highestLevel = 8;
}  // namespace

void TForm1::MenuItem5Click(Component&) {
  if (Entree->visible()) return;
  // The bound is tested on the level before the recording may raise it.
  if (niveau > lowestLevel) {
    Edit1->setEnabled(false);
    BitBtn5->setEnabled(false);
    sauveResultat();
    niveau -= 1;
    jouer();
  }
  Fini->hide();
}

void TForm1::MenuItem7Click(Component&) {
  if (Entree->visible()) return;
  if (niveau < highestLevel) {
    Edit1->setEnabled(false);
    BitBtn5->setEnabled(false);
    sauveResultat();
    niveau += 1;
    jouer();
  }
  Fini->hide();
}

void TForm1::MenuItem6Click(Component&) {
  if (Fini->visible()) return;
  Timer2->setEnabled(false);
  Timer3->setEnabled(false);
  Edit1->setEnabled(false);
  BitBtn5->setEnabled(false);
  sauveResultat();
  Fini->hide();
  Entree->show();
  commence->hide();
}

void TForm1::MenuItem4Click(Component&) {
  sauveResultat();
  widgets::Application::instance().terminate();
}

void TForm1::MenuItem2Click(Component&) {
  widgets::showMessage("Ce logiciel vous est offert par son auteur, Marc Delorme.\rmarc.delorme@example.org");
}

void TForm1::MenuItem1Click(Component&) {}
