#pragma once
// The drawing of an exercise, as pure rules: the r values come from a supplier, so
// a test can hand in exactly the values it wants.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

// The last numbers drawn, which the draw refuses to give again.
inline constexpr std::size_t recentDraws = 11;
using Historique = std::array<std::int32_t, recentDraws>;

// Hands out r uniformly over 0 to range - 1 (randomBelow in the program).
using RandomSupplier = std::function<std::int32_t(std::int32_t range)>;

bool inHistorique(const Historique& ring, std::int32_t n);

// Tells whether a number is among the last ones drawn (dejaFait in the program).
using RecentCheck = std::function<bool(std::int32_t n)>;

// Not recently drawn, at least nmin, and not ending in 0 or 9.
bool admissible(std::int32_t candidate, std::int32_t nmin, bool recent);

// How many numbers from 0 to nmax are admissible before the ring bars any. A level
// needs more than recentDraws of them, or a full ring would leave the draw nothing.
std::int32_t admissibleCount(std::int32_t nmin, std::int32_t nmax);

// Candidates drawn at most. A level that admits enough numbers needs about three;
// this many mean there is nothing left to draw, and the draw raises rather than hang.
inline constexpr std::int32_t maxDrawAttempts = 100000;

struct ArrivalDraw {
  std::int32_t tirage;    // the accepted candidate, as drawn
  std::int32_t attempts;  // candidates drawn, at least 1
};

// Draws r over 0 to nmax + 1 and folds it with compteur into 0 to nmax until the
// candidate is admissible. The one extra value of r makes compteur mod (nmax + 1)
// twice as likely as the others; that is how the game has always drawn. Raises
// std::logic_error after maxDrawAttempts candidates that were all refused.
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
