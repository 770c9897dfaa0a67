// Recording a finished game and deciding the level.

#include "app/form1.h"
#include "engine/game_state.h"
#include "players/existence.h"
#include "players/class_folder.h"
#include "players/game_files.h"
#include "players/pending_games.h"
#include "rules/answer_record.h"
#include "rules/dates.h"
#include "rules/errors.h"
#include "rules/levels.h"
#include "rules/player_file.h"
#include "widgets/dispatch.h"


void TForm1::sauveResultat() {
  // Games whose save failed earlier wait for a save point that can write them.
  recordPendingGames();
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
    Label4->setCaption("Bravo !\rTu passes au niveau " + intToStr(niveau) + ".");
  else
    Label4->setCaption("Pas assez de points.\rTu restes au niveau " + intToStr(niveau) + ".");
  Label4->setLeft((Fini->width() - Label4->width()) / 2);
  score = 0;
}

void TForm1::enregistrer(const std::string& nom, const std::string& resultat) {
  if (score != 0 && joueur != "null" && dejaSauve != 1 && isPlainFileName(nom)) {
    // Under the pupil's lock, against the file as it is now: another copy of the
    // program may have recorded games of this pupil since it was loaded here.
    // First in a file of its own with the record of its checks, then in the
    // pupil's file.
    if (idPartie.empty()) idPartie = newGameId();
    const FinishedGame game{idPartie, niveau, resultat, verifications};
    std::string written;
    try {
      written = recordGame(dossier, nom, game, ListBox1->itemViews(), false);
    } catch (const EInOutError&) {
      // Kept in the user's own state folder until a later save, or the next start,
      // can write it: no other save writes this game.
      keepPendingGame({dossier, nom, niveau, resultat, idPartie, verifications});
      dejaSauve = 1;
      idPartie.clear();
      verifications.clear();
      throw;
    }
    // The game is in the file: from here on it is never written again, and a next
    // one gets an id of its own.
    dejaSauve = 1;
    idPartie.clear();
    verifications.clear();
    // Show the pupil just written, from what was written. The combo box may show
    // something else (it reads "Qui joue ?" after a registration), and loading that
    // would file the next game under a pupil who does not exist.
    ComboBox1->setText(nom);
    chargeinfos(&written);
  }
  dejaSauve = 1;
}
