/*
 * Draws come from one fixed-seed Mersenne Twister unless a test source is set; randomBelow prefers
 * that source.
 */
#include "engine/random.h"

#include <random>

namespace {
std::mt19937& generator() {
  static std::mt19937 engine{5489u};
  return engine;
}
std::function<std::int32_t(std::int32_t)>& source() {
  static std::function<std::int32_t(std::int32_t)> chosen;
  return chosen;
}
}  // namespace

void seedRandom(unsigned seed) { generator().seed(seed); }

std::int32_t randomBelow(std::int32_t range) {
  if (source()) return source()(range);
  // Inclusive bounds: for range 6 the draw is 0 to 5.
  std::uniform_int_distribution<std::int32_t> dist(0, range - 1);
  return dist(generator());
}

void setRandomSource(std::function<std::int32_t(std::int32_t)> chosen) { source() = std::move(chosen); }
