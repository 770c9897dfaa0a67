#pragma once
// The level table: for each level, the game clock's period and the range the
// arrival numbers are drawn from, and the points a game needs to pass a level.
// Everything else that counts levels (the menu's bounds, the entry panel's text,
// the report's charts) derives from here: a new level is one more row.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

struct LevelRow {
  std::int32_t niveau;
  std::int32_t periode;  // Timer2 interval, in milliseconds
  std::int32_t nmin;
  std::int32_t nmax;
};

inline constexpr std::array<LevelRow, 8> levelTable{{
    {1, 3000, 20, 59},
    {2, 3000, 40, 99},
    {3, 4000, 20, 109},
    {4, 4000, 50, 119},
    {5, 4000, 60, 139},
    {6, 4000, 40, 159},
    {7, 4000, 50, 199},
    {8, 4000, 99, 199},
}};

inline constexpr std::int32_t niveauMin = 1;
inline constexpr std::int32_t niveauMax = static_cast<std::int32_t>(levelTable.size());

// A game of this many points or more moves the pupil up a level. Passing the last
// level leaves the pupil one above it (niveauMax + 1), where the game plays the
// last level again.
inline constexpr std::int32_t passingScore = 10;

constexpr bool passesLevel(std::int32_t points) { return points >= passingScore; }

// The row of a level, or nullptr for a level outside niveauMin to niveauMax.
constexpr const LevelRow* levelRow(std::int32_t level) {
  if (level < niveauMin || level > niveauMax) return nullptr;
  return &levelTable[static_cast<std::size_t>(level - 1)];
}

// The rows are the levels 1, 2, ... in order.
constexpr bool levelsNumberedInOrder() {
  for (std::size_t i = 0; i < levelTable.size(); ++i)
    if (levelTable[i].niveau != static_cast<std::int32_t>(i) + 1) return false;
  return true;
}
static_assert(levelsNumberedInOrder(), "levelTable's rows must be the levels 1, 2, 3... in order");

// The entry panel's text on the levels: "Nombre de niveaux disponibles : 8".
inline std::string levelCountText() { return "Nombre de niveaux disponibles : " + std::to_string(niveauMax); }
// ... and, once the program has started, the points that pass a level.
inline std::string levelRulesText() {
  return levelCountText() + " \rPassage au niveau suivant : " + std::to_string(passingScore) + " points minimum.";
}
