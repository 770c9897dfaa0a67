// Drawing an exercise and putting it on the Z, and the pause after a right answer.
#include <string>

#include "app/form1.h"
#include "app/colours.h"
#include "engine/draw.h"
#include "engine/game_state.h"
#include "engine/random.h"

void TForm1::proposer() {
  Edit6->setColor(couleurSaut);
  Edit7->setColor(couleurSaut);
  Edit8->setColor(couleurSaut);

  // The ring never holds more than 11 of the 32 or more admissible numbers of a
  // level, so the draw ends after about three attempts.
  tirage = drawArrival(compteur, nmin, nmax, [this](std::int32_t n) { return dejaFait(n); }, randomBelow).tirage;
  historique[static_cast<std::size_t>(indexHisto)] = tirage;
  indexHisto = (indexHisto + 1) % 11;
  arrivee = tirage;

  const StartAndArrival numbers = deriveExercise(compteur, tirage);
  depart = numbers.depart;
  arrivee = numbers.arrivee;
  difference = arrivee - depart;

  for (int n = 3; n <= 9; ++n) find<widgets::Edit>("Edit" + std::to_string(n))->setText("0");
  Edit9->setText(std::to_string(depart));
  Edit5->setText(std::to_string(arrivee));

  question = questionText(depart, arrivee);
  Label2->setCaption(question);

  Edit1->setColor(blanc);
  Edit1->setEnabled(true);
  Edit1->setText("0");
  if (Edit1->canFocus()) Edit1->setFocus();
  trouve = 0;
  BitBtn5->setEnabled(true);
}

bool TForm1::dejaFait(std::int32_t n) { return inHistorique(historique, n); }

void TForm1::Timer3Timer(Component&) {
  attente += 1;
  if (attente == 5) {
    Timer3->setEnabled(false);
    proposer();
    Edit1->setEnabled(true);
  }
}
