// Recording a finished game and deciding the level.

#include "app/form1.h"
#include "engine/game_state.h"
#include "players/existence.h"
#include "players/class_folder.h"
#include "players/pending_games.h"
#include "rules/dates.h"
#include "rules/errors.h"
#include "rules/levels.h"
#include "rules/player_file.h"
#include "widgets/dispatch.h"


void TForm1::sauveResultat() {
  // Games whose save failed earlier wait for a save point that can write them.
  const bool pupilWaiting = joueur != "null" && hasPendingGame(dossier, joueur);
  // The pupil's own game written at last: the list shows it, and the new level.
  if (recordPendingGames() > 0 && pupilWaiting) rechargeJoueur();
  if (score == 0) return;
  const std::int32_t levelPlayed = niveau;
  if (passesLevel(score)) niveau += 1;
  const std::string line = resultLine(todayResultDate(), levelPlayed, nmin, nmax, score);
  // A failed save is reported here and its game kept for later, so that whoever
  // asked for the save (the end panel, the menu, closing the window) goes on as
  // asked: a pupil is never held on a screen by a disk or a lock.
  if (!widgets::dispatch([&] { enregistrer(joueur, line); }) && dejaSauve != 1) {
    niveau = levelPlayed;  // neither written nor kept: the game stays as it was, to be saved again
    return;
  }
  if (passesLevel(score))
    montreIssue("Bravo !\rTu passes au niveau " + intToStr(niveau) + ".");
  else
    montreIssue("Pas assez de points.\rTu restes au niveau " + intToStr(niveau) + ".");
  score = 0;
}

// Reload the pupil just written. The combo box may show something else (it reads
// "Qui joue ?" after a registration), and loading that would file the next game
// under a pupil who does not exist.
void TForm1::rechargeJoueur() {
  ComboBox1->setText(joueur);
  chargeinfos();
}

void TForm1::montreIssue(const std::string& texte) {
  Label4->setCaption(texte);
  Label4->setLeft((Fini->width() - Label4->width()) / 2);
}

void TForm1::enregistrer(const std::string& nom, const std::string& resultat) {
  if (score != 0 && joueur != "null" && dejaSauve != 1 && isPlainFileName(nom)) {
    // Under the pupil's lock, against the file as it is now: another copy of the
    // program may have recorded games of this pupil since it was loaded here.
    try {
      rewriteFile(dossier, nom, [&](std::optional<std::string_view> current) {
        return mergedPlayerFileContent(niveau, ListBox1->itemViews(), current, resultat);
      });
    } catch (const EInOutError&) {
      // Kept in the user's own state folder until a later save, or the next start,
      // can write it: no other save writes this game.
      keepPendingGame({dossier, nom, niveau, resultat});
      dejaSauve = 1;
      throw;
    }
    // The game is in the file: from here on it is never written again.
    dejaSauve = 1;
    rechargeJoueur();
  }
  dejaSauve = 1;
}
