// What a pupil who cannot see the screen is told as the game goes: the judgement
// of each check, the score, the next exercise, the end and the level. The screen
// says all of it with colours and figures; these are the same facts in words.
#include <string>
#include <vector>

#include "app/form1.h"
#include "engine/game_state.h"
#include "rules/levels.h"

using widgets::Mark;

namespace {

const std::string continuerAide = "Rejouer au niveau où tu es arrivé.";

std::string points(std::int32_t n) { return std::to_string(n) + (n > 1 ? " points" : " point"); }

// Line breaks of a caption read as spaces.
std::string enUneLigne(std::string texte) {
  for (char& c : texte)
    if (c == '\r' || c == '\n') c = ' ';
  return texte;
}

// "Le premier saut..." inside a sentence: every sentence here begins with "Le" or "Les".
std::string minuscule(std::string phrase) {
  if (!phrase.empty() && phrase[0] == 'L') phrase[0] = 'l';
  return phrase;
}

}  // namespace

std::string pointsSurText(std::int32_t n) { return points(n) + " sur " + std::to_string(passingScore); }

void TForm1::annonceVerification() {
  std::vector<std::string> faux;
  if (Edit6->mark() == Mark::Wrong) faux.push_back("premier");
  if (Edit7->mark() == Mark::Wrong) faux.push_back("deuxième");
  if (Edit8->mark() == Mark::Wrong) faux.push_back("troisième");

  std::string sauts;
  if (faux.size() == 3) {
    sauts = "Les trois sauts ne vont pas.";
  } else if (faux.size() == 2) {
    sauts = "Le " + faux[0] + " saut et le " + faux[1] + " saut ne vont pas.";
  } else if (faux.size() == 1) {
    sauts = "Le " + faux[0] + " saut ne va pas.";
  }

  if (trouve == 1) {
    std::string texte = "Juste ! Tu as " + points(score) + ".";
    if (!sauts.empty()) texte += " Mais dans le Z, " + minuscule(sauts);
    announce(texte);
  } else {
    announce(sauts.empty() ? "Faux. Les sauts du Z vont bien." : "Faux. " + sauts);
  }
}

void TForm1::annonceExercice() {
  // The question without the answer's prompt at its end.
  std::string texte = question;
  const std::string::size_type fin = texte.find("  Réponse");
  if (fin != std::string::npos) texte.erase(fin);
  announce(texte);
}

void TForm1::annoncePret() {
  commence->setFocus();
  announce("Niveau " + std::to_string(niveau) + ". Appuie sur Commencer quand tu es prêt.");
}

void TForm1::annonceFin(std::int32_t pointsDeLaPartie) {
  std::string texte = "Fin de la partie : " + points(pointsDeLaPartie) + ". " + enUneLigne(Label4->caption());
  if (pointsDeLaPartie == 0) texte = "Fin de la partie. " + enUneLigne(Label4->caption());
  // The button that takes the focus says it too, for a reader that missed it or
  // comes back to it.
  BitBtn2->setAccessibleDescription(texte + " " + continuerAide);
  BitBtn2->setFocus();
  announce(texte);
}

std::string TForm1::issuePrevue(std::int32_t pointsDeLaPartie) const {
  std::string issue;
  if (pointsDeLaPartie == 0)
    issue = "Pas de point. Tu restes au niveau " + std::to_string(niveau) + ".";
  else if (passesLevel(pointsDeLaPartie))
    issue = "Bravo ! Tu passes au niveau " + std::to_string(niveau + 1) + ".";
  else
    issue = "Pas assez de points. Tu restes au niveau " + std::to_string(niveau) + ".";
  if (pointsDeLaPartie == 0) return "Fin de la partie. " + issue;
  return "Fin de la partie : " + points(pointsDeLaPartie) + ". " + issue;
}

// Halfway and at nine tenths of the clock: once each in a game, as the clock only
// goes forward.
void TForm1::annonceTemps(std::int32_t ecoule, std::int32_t total) {
  if (ecoule * 2 == total) announce("Il reste la moitié du temps.");
  if (ecoule * 10 == total * 9) announce("Il reste peu de temps.");
}
