// The commands of the menu bar.
#include "app/form1.h"
#include "engine/game_state.h"
#include "rules/levels.h"
#include "widgets/application.h"
#include "widgets/dispatch.h"

namespace {

// "Niveau précédent" and "Niveau suivant": the bound is tested on the level before
// the recording may raise it; the game in progress is recorded, then the next one
// is prepared a level lower or higher.
void changeLevel(TForm1& form, bool withinBounds, std::int32_t step) {
  if (form.Entree->visible()) return;
  if (withinBounds) {
    form.Edit1->setEnabled(false);
    form.BitBtn5->setEnabled(false);
    form.sauveResultat();
    niveau += step;
    form.jouer();
  }
  form.Fini->hide();
}

}  // namespace

void TForm1::MenuItem5Click(Component&) { changeLevel(*this, niveau > niveauMin, -1); }

void TForm1::MenuItem7Click(Component&) { changeLevel(*this, niveau < niveauMax, +1); }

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
