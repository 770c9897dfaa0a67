/*
 * Draws an exercise: drawArrival keeps taking supplied r values until a candidate passes
 * admissible, deriveExercise turns the accepted number into a start and an arrival on either side
 * of a ten, and questionText phrases the question.
 */
#include "engine/draw.h"

#include <algorithm>
#include <stdexcept>

bool inHistorique(const Historique& ring, std::int32_t n) {
  return std::find(ring.begin(), ring.end(), n) != ring.end();
}

bool admissible(std::int32_t candidate, std::int32_t nmin, bool recent) {
  // Numbers ending in 0 or 9 are refused. With nmin 20, 47 passes when it is not recent, but 40
  // and 19 never do.
  const std::int32_t units = candidate % 10;
  return !recent && candidate >= nmin && units != 0 && units != 9;
}

std::int32_t admissibleCount(std::int32_t nmin, std::int32_t nmax) {
  std::int32_t count = 0;
  for (std::int32_t n = 0; n <= nmax; ++n)
    if (admissible(n, nmin, false)) ++count;
  return count;
}

ArrivalDraw drawArrival(std::int32_t compteur, std::int32_t nmin, std::int32_t nmax, const RecentCheck& recent,
                        const RandomSupplier& nextR) {
  ArrivalDraw draw{0, 0};
  do {
    const std::int32_t r = nextR(nmax + 2);
    // In 64 bits: compteur only grows, and the sum must not wrap on a long run.
    draw.tirage = static_cast<std::int32_t>((static_cast<std::int64_t>(r) + compteur) % (nmax + 1));
    if (++draw.attempts > maxDrawAttempts)
      throw std::logic_error("No arrival number left to draw from " + std::to_string(nmin) + " to " +
                             std::to_string(nmax));
  } while (!admissible(draw.tirage, nmin, recent(draw.tirage)));
  return draw;
}

StartAndArrival deriveExercise(std::int32_t compteur, std::int32_t tirage) {
  // With compteur 7 and tirage 47: m is 4, depart is 188 / 10 = 18, and 18 ends in 8, which is
  // above 7, so the exercise is 18 to 47.
  const std::int32_t m = compteur % 5 + 2;  // 20 % to 60 % of the drawn number
  std::int32_t depart = m * tirage / 10;
  std::int32_t arrivee = tirage;
  if (depart % 10 == 0) depart += compteur % 4 + 1;

  const std::int32_t a = depart % 10, b = arrivee % 10;
  // With compteur 6 and tirage 38: depart is 11, and units 1 < 8, so the digits swap to give 18 to
  // 31.
  if (a < b) {
    depart = depart / 10 * 10 + b;
    arrivee = arrivee / 10 * 10 + a;
  }
  // Equal digits (at most 8, the drawn number never ends in 9): no carry.
  if (depart % 10 == arrivee % 10) depart += 1;
  return {depart, arrivee};
}

std::string questionText(std::int32_t depart, std::int32_t arrivee) {
  return "Combien pour aller de " + std::to_string(depart) + " à " + std::to_string(arrivee) + " ?  Réponse : ";
}
