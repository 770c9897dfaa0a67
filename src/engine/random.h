#pragma once
// The one pseudo-random generator of the program, seeded once at start-up.
#include <cstdint>
#include <functional>

void seedRandom(unsigned seed);
// A whole number drawn uniformly from 0 to range - 1.
std::int32_t randomBelow(std::int32_t range);

// For tests: hands out chosen values instead of drawing (nullptr to draw again).
void setRandomSource(std::function<std::int32_t(std::int32_t range)> source);
