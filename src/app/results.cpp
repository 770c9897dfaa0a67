// Recording a finished game and deciding the level.
#include <exception>

#include "app/form1.h"
#include "engine/game_state.h"
#include "players/existence.h"
#include "players/class_folder.h"
#include "rules/dates.h"
#include "rules/errors.h"
#include "rules/levels.h"
#include "rules/player_file.h"


namespace {

// A game is decided once. If its record fails before reaching the file, the raise
// is taken back, so that a retry (the window closing, a menu command) raises once
// and not twice; once the game is in the file it counts as recorded, whatever
// fails after, and no retry writes it again.
class Decision {
 public:
  explicit Decision(std::int32_t levelPlayed) : levelPlayed_(levelPlayed) {}
  ~Decision() {
    if (std::uncaught_exceptions() <= exceptionsAtStart_) return;
    if (dejaSauve == 1)
      score = 0;
    else
      niveau = levelPlayed_;
  }
  Decision(const Decision&) = delete;
  Decision& operator=(const Decision&) = delete;

 private:
  std::int32_t levelPlayed_;
  int exceptionsAtStart_{std::uncaught_exceptions()};
};

}  // namespace

void TForm1::sauveResultat() {
  if (score == 0) return;
  const std::int32_t niveauJoue = niveau;
  Decision decision(niveauJoue);
  if (passesLevel(score)) {
    niveau += 1;
    enregistrer(joueur, resultLine(todayResultDate(), niveauJoue, nmin, nmax, score));
    Label4->setCaption("Bravo !\rTu passes au niveau " + intToStr(niveau) + ".");
  } else {
    enregistrer(joueur, resultLine(todayResultDate(), niveauJoue, nmin, nmax, score));
    Label4->setCaption("Pas assez de points.\rTu restes au niveau " + intToStr(niveau) + ".");
  }
  Label4->setLeft((Fini->width() - Label4->width()) / 2);
  score = 0;
}

void TForm1::enregistrer(const std::string& nom, const std::string& resultat) {
  if (score != 0 && joueur != "null" && dejaSauve != 1 && isPlainFileName(nom)) {
    // Under the pupil's lock, against the file as it is now: another copy of the
    // program may have recorded games of this pupil since it was loaded here.
    rewriteFile(dossier, nom, [&](std::optional<std::string_view> current) {
      return mergedPlayerFileContent(niveau, ListBox1->itemViews(), current, resultat);
    });
    // The game is in the file: from here on it is never written again.
    dejaSauve = 1;
    // Reload the pupil just written. The combo box may show something else (it reads
    // "Qui joue ?" after a registration), and loading that would file the next game
    // under a pupil who does not exist.
    ComboBox1->setText(nom);
    chargeinfos();
  }
  dejaSauve = 1;
}
