/*
 * Defines every module-level game variable and gives each its start value in resetGameState, which
 * a namespace-scope initialiser calls once during static initialisation; handlers then read and
 * write the globals directly, and tests call resetGameState again to start over.
 */
#include "engine/game_state.h"

std::int32_t compteur;
std::int32_t attente;
std::int32_t nmin;
std::int32_t nmax;
std::int32_t niveau;
std::int32_t dejaSauve;
std::int32_t trouve;
std::int32_t indexHisto;
std::string dossier;
std::int32_t couleurJauge;
Historique historique;
std::int32_t depart;
std::int32_t arrivee;
std::int32_t difference;
std::int32_t score;
std::int32_t progression;
std::string joueur;
std::string ligne;
std::string question;
std::int32_t tirage;
std::string idPartie;
std::string verifications;

void resetGameState() {
  compteur = 0;
  attente = 0;
  nmin = 50;
  nmax = 109;
  niveau = 1;
  dejaSauve = 0;
  trouve = 0;
  indexHisto = 0;
  dossier = "./Eleves/TAVEX/";
  couleurJauge = 11145386;  // AA10AA: red 170, green 16, blue 170
  historique.fill(0);
  depart = 65;
  arrivee = 113;
  // Kept equal to arrivee - depart: 113 - 65 = 48.
  difference = 48;
  score = 0;
  progression = 0;
  joueur.clear();
  ligne.clear();
  question.clear();
  tirage = 0;
  idPartie.clear();
  verifications.clear();
}

namespace {
// The values hold from the very start, before main() runs.
const bool initialised = (resetGameState(), true);
}  // namespace
