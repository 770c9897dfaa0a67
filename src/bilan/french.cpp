#include "bilan/french.h"

#include <glib.h>

#include <cmath>
#include <cstdio>

namespace bilan {

std::string frenchDecimal(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", value);
  std::string result(text);
  for (char& c : result)
    if (c == '.') c = ',';
  return result;
}

std::string frenchNumber(double value) {
  if (value == std::floor(value) && std::fabs(value) < 1e15) return std::to_string(static_cast<long long>(value));
  return frenchDecimal(value);
}

std::string plural(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count > 1 ? many : one);
}

namespace {

// The base letter of a Latin letter, accents removed and lowered: 'É' gives 'e'.
gunichar baseLetter(gunichar c) {
  gunichar decomposed[4];
  const gsize length = g_unichar_fully_decompose(c, FALSE, decomposed, 4);
  return g_unichar_tolower(length > 0 ? decomposed[0] : c);
}

bool isVowel(gunichar c) {
  switch (baseLetter(c)) {
    case 'a': case 'e': case 'i': case 'o': case 'u': case 'y':
    case 0xE6:  // æ
    case 0x153:  // œ
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string ofName(std::string_view name) {
  const std::string text(name);
  if (text.empty() || !g_utf8_validate(text.c_str(), static_cast<gssize>(text.size()), nullptr))
    return "de " + text;
  const gunichar first = g_utf8_get_char(text.c_str());
  const gchar* next = g_utf8_next_char(text.c_str());
  const gunichar second = *next ? g_utf8_get_char(next) : 0;
  bool elide = false;
  if (baseLetter(first) == 'y')
    elide = second != 0 && !isVowel(second);  // Yves, Ysé; not Yann, Yasmine
  else
    elide = isVowel(first) || baseLetter(first) == 'h';  // the h of a first name is mute
  return (elide ? "d'" : "de ") + text;
}

}  // namespace bilan
