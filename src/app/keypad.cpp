// The on-screen keyboards of a game played by pen or finger: the digits for the boxes
// of the Z and the answer, the letters for a new pupil's name. They stand in a column
// on the form's right, beside everything else, and their keys are buttons that type
// through the boxes' own key-press handlers.
#include <glib.h>

#include <array>
#include <string>

#include "app/form1.h"
#include "engine/game_state.h"
#include "players/existence.h"

using namespace widgets;

namespace {

using Handler = void (TForm1::*)(Component&);

Notify handler(TForm1& form, Handler method) {
  return [&form, method](Component& sender) { (form.*method)(sender); };
}

// The column: a panel like the entry panel, the height of the game area.
constexpr int columnLeft = 779, panelTop = 8, panelWidth = keypadColumnWidth - 8, panelHeight = 626;
constexpr Color keyboardColour = 16768477;  // the entry panel's lavender

// Digits as on a telephone, "Effacer" beside the 0: keys of 84 pixels, 12 apart.
constexpr int digitKey = 84, digitGap = 12, digitLeft = 8, digitTop = 127;

// The letters, the keyboard's rows cut in halves to fit the column, then the
// French letters and the signs a name may hold; 52-pixel keys, 4 and 6 apart.
constexpr int letterKey = 52, letterStepX = 56, letterStepY = 58, letterLeft = 8, letterTop = 24;
const std::array<const char*, 39> letterKeys = {
    "A", "Z", "E", "R", "T", "Y", "U", "I", "O", "P", "Q", "S", "D", "F", "G", "H", "J", "K", "L", "M",
    "W", "X", "C", "V", "B", "N", "-", "'", "é", "è", "ê", "à", "â", "ç", "ï", "î", "ô", "ù", "û"};

ControlDescription key(std::string name, std::string parent, int left, int top, int width, int height,
                       const Font& font, std::string caption, int tabOrder, Notify onClick,
                       std::string description = {}) {
  return {.name = std::move(name), .kind = Kind::Button, .parent = std::move(parent), .left = left, .top = top,
          .width = width, .height = height, .font = font, .hasFont = true, .text = std::move(caption),
          .options = KeepsFocusAway, .tabOrder = tabOrder, .events = {{Event::OnClick, std::move(onClick)}},
          .accessible = {.description = std::move(description)}};
}

bool startsWord(const std::string& nameSoFar) {
  if (nameSoFar.empty()) return true;
  const char last = nameSoFar.back();
  return last == ' ' || last == '-' || last == '\'';
}

}  // namespace

std::vector<ControlDescription> keypadDescription(TForm1& window) {
  const Font digitFont{"Ubuntu", -40, clBlue, true};
  const Font wordFont{"Ubuntu", -21, clBlack, true};
  const Font letterFont{"Ubuntu", -26, clBlack, true};
  std::vector<ControlDescription> controls;

  controls.push_back({.name = "Keypad", .kind = Kind::Panel, .parent = "", .left = columnLeft, .top = panelTop,
                      .width = panelWidth, .height = panelHeight, .color = keyboardColour,
                      .options = Hidden | BevelRaised, .tabOrder = 13, .accessible = {.name = "Pavé numérique"}});
  const Notify digit = handler(window, &TForm1::KeypadKeyClick);
  for (int n = 0; n <= 9; ++n) {
    const int place = n == 0 ? 9 : n - 1;  // 1 2 3 / 4 5 6 / 7 8 9 / 0
    const int left = digitLeft + (place % 3) * (digitKey + digitGap);
    const int top = digitTop + (place / 3) * (digitKey + digitGap);
    controls.push_back(key("KeypadKey" + std::to_string(n), "Keypad", left, top, digitKey, digitKey, digitFont,
                           std::to_string(n), place, digit));
  }
  controls.push_back(key("KeypadErase", "Keypad", digitLeft + digitKey + digitGap,
                         digitTop + 3 * (digitKey + digitGap), 2 * digitKey + digitGap, digitKey, wordFont,
                         "Effacer", 10, digit, "Efface le dernier chiffre de la case."));

  controls.push_back({.name = "Letters", .kind = Kind::Panel, .parent = "", .left = columnLeft, .top = panelTop,
                      .width = panelWidth, .height = panelHeight, .color = keyboardColour,
                      .options = Hidden | BevelRaised, .tabOrder = 14, .accessible = {.name = "Clavier"}});
  const Notify letter = handler(window, &TForm1::LetterKeyClick);
  for (std::size_t i = 0; i < letterKeys.size(); ++i) {
    const int left = letterLeft + static_cast<int>(i % 5) * letterStepX;
    const int top = letterTop + static_cast<int>(i / 5) * letterStepY;
    controls.push_back(key("LetterKey" + std::to_string(i + 1), "Letters", left, top, letterKey, letterKey,
                           letterFont, letterKeys[i], static_cast<int>(i), letter));
  }
  const int lastRows = letterTop + 8 * letterStepY;
  controls.push_back(key("LetterSpace", "Letters", letterLeft, lastRows, 4 * letterStepX + letterKey, letterKey,
                         wordFont, "Espace", 39, letter, "Une espace entre deux mots du nom."));
  controls.push_back(key("LetterErase", "Letters", letterLeft, lastRows + letterStepY, letterStepX + letterKey,
                         letterKey, wordFont, "Effacer", 40, letter, "Efface la dernière lettre du nom."));
  controls.push_back(key("LetterRegister", "Letters", letterLeft + 2 * letterStepX, lastRows + letterStepY,
                         2 * letterStepX + letterKey, letterKey, wordFont, "Inscrire", 41, letter,
                         "Inscrire le nouveau joueur."));
  return controls;
}

std::string letterTyped(const std::string& key, const std::string& nameSoFar) {
  if (key == "Espace") return " ";
  gchar* changed = startsWord(nameSoFar) ? g_utf8_strup(key.c_str(), -1) : g_utf8_strdown(key.c_str(), -1);
  std::string typed = changed;
  g_free(changed);
  return typed;
}

// Only a box of the game takes digits, and only the one that has the focus: a tap on
// a box gives it the focus, a tap on a key leaves it there.
void TForm1::KeypadKeyClick(Component& Sender) {
  auto* box = dynamic_cast<Edit*>(activeControl());
  const bool gameBox = box == Edit1 || box == Edit3 || box == Edit4 || box == Edit5 || box == Edit6 ||
                       box == Edit7 || box == Edit8 || box == Edit9;
  if (!gameBox || box->covered()) return;
  const std::string& caption = static_cast<Button&>(Sender).caption();
  box->typeCharacter(caption == "Effacer" ? "\b" : caption);
}

void TForm1::LetterKeyClick(Component& Sender) {
  const std::string& caption = static_cast<Button&>(Sender).caption();
  if (caption == "Inscrire") {
    const std::string name = Edit2->text();
    const bool existed = name.empty() || playerFileExists(dossier, name);
    Button5->click();
    // Registered: the pupil now picks the name in the list. A refused name stays
    // on the keys, to be mended.
    if (!existed && playerFileExists(dossier, name)) showLetters(false);
    return;
  }
  Edit2->typeCharacter(caption == "Effacer" ? "\b" : letterTyped(caption, Edit2->text()));
}

// The first tap on the name box empties it as a double click does, and brings the
// letters; later taps leave the name being typed alone.
void TForm1::Edit2Click(Component& Sender) {
  if (!Letters || Letters->visible()) return;
  Edit2DblClick(Sender);
  showLetters(true);
}

// The entry screen has the letters once the name box is tapped, and no digits: no
// box of it takes them (and the window shows sooner without their keys). The game's
// screens have the digits.
void TForm1::showLetters(bool shown) {
  if (!Letters) return;
  Letters->setVisible(shown && screen() == Screen::Entry);
  Keypad->setVisible(screen() != Screen::Entry);
}
