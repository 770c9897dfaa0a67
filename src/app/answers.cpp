// What the pupil types into the Z and the answer box, and the judging of it.
#include <cstdint>
#include <string>

#include "app/form1.h"
#include "app/colours.h"
#include "engine/game_state.h"
#include "widgets/dispatch.h"
#include "rules/errors.h"

using widgets::Edit;

namespace {

// Backspace, Enter, the full stop and the digits pass; anything else is discarded.
void filtreTouches(char& Key) {
  const bool passe = Key == 8 || Key == 13 || Key == '.' || (Key >= '0' && Key <= '9');
  if (!passe) Key = 0;
}

// A jump agrees with the two boxes beside it. Worked out in 64 bits: pasted values
// near the ends of the 32-bit range must not wrap round into an agreement.
void colorieSaut(Edit& saut, std::int64_t attendu, std::int32_t valeur) {
  saut.setColor(valeur == attendu ? couleurSaut : rouge);
}

void videEtFocus(Edit& box) {
  box.setText("");
  box.setFocus();
}

void remetZero(Edit& box) {
  if (box.text().empty()) box.setText("0");
}

}  // namespace

void TForm1::Edit4KeyPress(Component&, char& Key) { filtreTouches(Key); }

void TForm1::Edit1KeyPress(Component&, char& Key) {
  filtreTouches(Key);
  // Enter in an empty box stays silent; only the button warns.
  if (Key == 13 && !Edit1->text().empty()) verifier();
}

void TForm1::Edit1Change(Component&) {
  // The "0" that each new exercise puts in the box is not shown after the question.
  Label2->setCaption(Edit1->text() == "0" ? question : question + Edit1->text());
}

void TForm1::Edit1Exit(Component& Sender) {
  remetZero(*Edit1);
  Edit1Change(Sender);
}

void TForm1::BitBtn5Click(Component&) {
  if (Edit1->text().empty()) {
    widgets::showMessage("Tu n'as rien écrit");
    return;
  }
  verifier();
}

void TForm1::Edit3DblClick(Component&) { videEtFocus(*Edit3); }
void TForm1::Edit4DblClick(Component&) { videEtFocus(*Edit4); }
void TForm1::Edit5DblClick(Component&) { videEtFocus(*Edit5); }
void TForm1::Edit6DblClick(Component&) { videEtFocus(*Edit6); }
void TForm1::Edit7DblClick(Component&) { videEtFocus(*Edit7); }
void TForm1::Edit8DblClick(Component&) { videEtFocus(*Edit8); }

void TForm1::Edit3Exit(Component&) { remetZero(*Edit3); }
void TForm1::Edit4Exit(Component&) { remetZero(*Edit4); }
void TForm1::Edit5Exit(Component&) { remetZero(*Edit5); }
void TForm1::Edit6Exit(Component&) { remetZero(*Edit6); }
void TForm1::Edit7Exit(Component&) { remetZero(*Edit7); }
void TForm1::Edit8Exit(Component&) { remetZero(*Edit8); }

void TForm1::controleEdits678() {
  // One conversion at a time, in this order: a box that is not a number stops the
  // check there, with the jumps before it already coloured.
  std::int32_t haut = strToInt(Edit3->text());
  const std::int32_t depart9 = strToInt(Edit9->text());
  colorieSaut(*Edit6, std::int64_t{haut} - depart9, strToInt(Edit6->text()));

  const std::int32_t bas = strToInt(Edit4->text());
  haut = strToInt(Edit3->text());
  colorieSaut(*Edit7, std::int64_t{bas} - haut, strToInt(Edit7->text()));

  const std::int32_t arrivee5 = strToInt(Edit5->text());
  const std::int32_t bas4 = strToInt(Edit4->text());
  colorieSaut(*Edit8, std::int64_t{arrivee5} - bas4, strToInt(Edit8->text()));
}

void TForm1::verifier() {
  if (trouve != 0) return;
  controleEdits678();
  // On text: "048" is not the answer 48.
  if (Edit1->text() == std::to_string(difference)) {
    score += 1;
    lescore(score);
    Edit1->setColor(blanc);
    attente = 0;
    Timer3->setInterval(100);
    trouve = 1;
    Timer3->setEnabled(true);
  } else {
    Edit1->setColor(rouge);
    trouve = 0;
  }
}
