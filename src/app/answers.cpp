// What the pupil types into the Z and the answer box, and the judging of it.
#include <algorithm>
#include <cstdint>
#include <ctime>
#include <string>

#include "app/form1.h"
#include "app/colours.h"
#include "engine/game_state.h"
#include "widgets/dispatch.h"
#include "rules/answer_record.h"
#include "rules/errors.h"

using widgets::Edit;

namespace {

// Backspace, Enter, the full stop and the digits pass; anything else is discarded.
void filterKey(char& Key) {
  const bool passes = Key == 8 || Key == 13 || Key == '.' || (Key >= '0' && Key <= '9');
  if (!passes) Key = 0;
}

// A jump agrees with the two boxes beside it. Worked out in 64 bits: pasted values
// near the ends of the 32-bit range must not wrap round into an agreement.
void colourJump(Edit& jump, std::int64_t expected, std::int32_t value) {
  jump.setColor(value == expected ? jumpBoxColour : wrongColour);
  jump.setMark(value == expected ? widgets::Mark::None : widgets::Mark::Wrong);
}

void clearAndFocus(Edit& box) {
  box.setText("");
  box.setFocus();
}

void zeroIfEmpty(Edit& box) {
  if (box.text().empty()) box.setText("0");
}

// Checks kept per game at most, and the length kept of what a box held: a key
// held down, or a long paste, must not grow the record without end.
constexpr std::size_t checksPerGame = 60;
constexpr std::size_t boxTextKept = 32;

}  // namespace

void TForm1::Edit4KeyPress(Component&, char& Key) { filterKey(Key); }

void TForm1::Edit1KeyPress(Component&, char& Key) {
  filterKey(Key);
  // Enter in an empty box stays silent; only the button warns.
  if (Key == 13 && !Edit1->text().empty()) verifier();
}

void TForm1::Edit1Change(Component&) {
  // The "0" that each new exercise puts in the box is not shown after the question.
  Label2->setCaption(Edit1->text() == "0" ? question : question + Edit1->text());
}

void TForm1::Edit1Exit(Component& Sender) {
  zeroIfEmpty(*Edit1);
  Edit1Change(Sender);
}

void TForm1::BitBtn5Click(Component&) {
  if (Edit1->text().empty()) {
    widgets::showMessage("Tu n'as rien écrit");
    return;
  }
  verifier();
}

void TForm1::Edit3DblClick(Component&) { clearAndFocus(*Edit3); }
void TForm1::Edit4DblClick(Component&) { clearAndFocus(*Edit4); }
void TForm1::Edit5DblClick(Component&) { clearAndFocus(*Edit5); }
void TForm1::Edit6DblClick(Component&) { clearAndFocus(*Edit6); }
void TForm1::Edit7DblClick(Component&) { clearAndFocus(*Edit7); }
void TForm1::Edit8DblClick(Component&) { clearAndFocus(*Edit8); }

void TForm1::Edit3Exit(Component&) { zeroIfEmpty(*Edit3); }
void TForm1::Edit4Exit(Component&) { zeroIfEmpty(*Edit4); }
void TForm1::Edit5Exit(Component&) { zeroIfEmpty(*Edit5); }
void TForm1::Edit6Exit(Component&) { zeroIfEmpty(*Edit6); }
void TForm1::Edit7Exit(Component&) { zeroIfEmpty(*Edit7); }
void TForm1::Edit8Exit(Component&) { zeroIfEmpty(*Edit8); }

void TForm1::controleEdits678() {
  // One conversion at a time, in this order: a box that is not a number stops the
  // check there, with the jumps before it already coloured.
  std::int32_t top = strToInt(Edit3->text());
  const std::int32_t start = strToInt(Edit9->text());
  colourJump(*Edit6, std::int64_t{top} - start, strToInt(Edit6->text()));

  std::int32_t bottom = strToInt(Edit4->text());
  top = strToInt(Edit3->text());
  colourJump(*Edit7, std::int64_t{bottom} - top, strToInt(Edit7->text()));

  const std::int32_t arrival = strToInt(Edit5->text());
  bottom = strToInt(Edit4->text());
  colourJump(*Edit8, std::int64_t{arrival} - bottom, strToInt(Edit8->text()));
}

void TForm1::verifier() {
  if (trouve != 0) return;
  controleEdits678();
  // On text: "048" is not the answer 48.
  if (Edit1->text() == std::to_string(difference)) {
    score += 1;
    lescore(score);
    Edit1->setColor(answerBoxColour);
    Edit1->setMark(widgets::Mark::Right);
    attente = 0;
    Timer3->setInterval(100);
    trouve = 1;
    Timer3->setEnabled(true);
  } else {
    Edit1->setColor(wrongColour);
    Edit1->setMark(widgets::Mark::Wrong);
    trouve = 0;
  }
  noteVerification();
  annonceVerification();
}

void TForm1::noteVerification() {
  if (idPartie.empty()) return;  // no game running
  CheckedExercise check;
  check.game = idPartie;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  check.when = recordTime(local);
  check.level = niveau;
  check.start = depart;
  check.arrival = arrivee;
  const Edit* boxes[zBoxCount] = {Edit3, Edit4, Edit6, Edit7, Edit8, Edit1};
  for (int i = 0; i < zBoxCount; ++i) check.boxes[i] = boxes[i]->text().substr(0, boxTextKept);
  // The same boxes as the three jumps' colours, and the answer as it was judged.
  const std::int64_t top = strToInt(Edit3->text()), bottom = strToInt(Edit4->text());
  check.wrong[static_cast<int>(ZStep::FirstJump)] = strToInt(Edit6->text()) != top - depart;
  check.wrong[static_cast<int>(ZStep::SecondJump)] = strToInt(Edit7->text()) != bottom - top;
  check.wrong[static_cast<int>(ZStep::ThirdJump)] = strToInt(Edit8->text()) != strToInt(Edit5->text()) - bottom;
  check.wrong[static_cast<int>(ZStep::Difference)] = Edit1->text() != std::to_string(difference);
  std::string line = answerRecordLine(check);
  // Enter held down checks the same boxes again and again: once is enough.
  const std::size_t lastStart = verifications.rfind('\n', verifications.size() >= 2 ? verifications.size() - 2 : 0);
  const std::string_view last = verifications.empty() ? std::string_view()
      : std::string_view(verifications).substr(lastStart == std::string::npos ? 0 : lastStart + 1);
  auto afterTime = [](std::string_view text) {
    // The line without its game id and time, which differ from one check to the next.
    std::size_t at = 0;
    for (int field = 0; field < 3 && at != std::string_view::npos; ++field) at = text.find('\t', at + (field > 0));
    return at == std::string_view::npos ? text : text.substr(at);
  };
  if (!last.empty() && afterTime(last) == afterTime(line)) return;
  if (static_cast<std::size_t>(std::count(verifications.begin(), verifications.end(), '\n')) >= checksPerGame) return;
  verifications += line;
}
