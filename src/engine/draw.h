#pragma once
// The drawing of an exercise, as pure rules: the r values come from a supplier, so
// a test can hand in exactly the values it wants.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

using Historique = std::array<std::int32_t, 11>;

// Hands out r uniformly over 0 to range - 1 (randomBelow in the program).
using RandomSupplier = std::function<std::int32_t(std::int32_t range)>;

bool inHistorique(const Historique& ring, std::int32_t n);

// Tells whether a number is among the last ones drawn (dejaFait in the program).
using RecentCheck = std::function<bool(std::int32_t n)>;

// Not recently drawn, at least nmin, and not ending in 0 or 9.
bool admissible(std::int32_t candidate, std::int32_t nmin, bool recent);

struct ArrivalDraw {
  std::int32_t tirage;    // the accepted candidate, as drawn
  std::int32_t attempts;  // candidates drawn, at least 1
};

// Draws r over 0 to nmax + 1 and folds it with compteur into 0 to nmax until the
// candidate is admissible. The one extra value of r makes compteur mod (nmax + 1)
// twice as likely as the others; that is how the game has always drawn.
ArrivalDraw drawArrival(std::int32_t compteur, std::int32_t nmin, std::int32_t nmax, const RecentCheck& recent,
                        const RandomSupplier& nextR);

struct StartAndArrival {
  std::int32_t depart;
  std::int32_t arrivee;
};

// The start number from the drawn one, then the units digits put in order so that
// the start's is the greater: every exercise crosses a ten.
StartAndArrival deriveExercise(std::int32_t compteur, std::int32_t tirage);

// "Combien pour aller de 48 à 81 ?  Réponse : "
std::string questionText(std::int32_t depart, std::int32_t arrivee);
