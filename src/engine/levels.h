#pragma once
// The level table: for each level, the game clock's period and the range the
// arrival numbers are drawn from. Fixed in the program.
#include <array>
#include <cstdint>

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
inline constexpr std::int32_t niveauMax = 8;

// The row of a level, or nullptr for a level outside 1 to 8.
constexpr const LevelRow* levelRow(std::int32_t level) {
  if (level < niveauMin || level > niveauMax) return nullptr;
  return &levelTable[static_cast<std::size_t>(level - 1)];
}
