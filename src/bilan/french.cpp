/*
 * Formats numbers, plurals and the French "de" before a name, and sets French spacing in prose or
 * markup, using GLib for UTF-8 and Unicode letter data. ofName and endsWithWord decode characters
 * through GLib; frenchSpacing walks raw bytes and only ever replaces an ASCII space, so multibyte
 * characters pass through untouched.
 */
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
  // The 1e15 bound keeps the cast to long long in range: 10.0 gives "10", 7.5 falls through to
  // "7,5".
  if (value == std::floor(value) && std::fabs(value) < 1e15) return std::to_string(static_cast<long long>(value));
  return frenchDecimal(value);
}

std::string plural(std::size_t count, const char* one, const char* many) {
  // Only counts above 1 take the plural, so 0 gives "0 partie", as French writes it.
  return std::to_string(count) + " " + (count > 1 ? many : one);
}

namespace {

// The base letter of a Latin letter, accents removed and lowered: 'É' gives 'e'.
gunichar baseLetter(gunichar c) {
  gunichar decomposed[4];
  const gsize length = g_unichar_fully_decompose(c, FALSE, decomposed, 4);
  // Full decomposition puts the base letter first: É gives E then the accent, lowered to 'e'. A
  // letter with no decomposition comes back as itself.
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
  // A one-letter name has no second character, so a lone "Y" takes "de".
  const gunichar second = *next ? g_utf8_get_char(next) : 0;
  bool elide = false;
  if (baseLetter(first) == 'y')
    elide = second != 0 && !isVowel(second);  // Yves, Ysé; not Yann, Yasmine
  else
    elide = isVowel(first) || baseLetter(first) == 'h';  // the h of a first name is mute
  return (elide ? "d'" : "de ") + text;
}

namespace {

constexpr std::string_view kNarrowNoBreak = "\u202F";
constexpr std::string_view kNoBreak = "\u00A0";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether text ends with a letter or a digit ("niveau", "le"), not a mark (":", "—").
bool endsWithWord(const std::string& text) {
  if (text.empty()) return false;
  std::size_t start = text.size() - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  const gunichar c = g_utf8_get_char_validated(text.c_str() + start, static_cast<gssize>(text.size() - start));
  // GLib returns -1 for invalid and -2 for incomplete bytes; either counts as not a word.
  return c != static_cast<gunichar>(-1) && c != static_cast<gunichar>(-2) && g_unichar_isalnum(c);
}

}  // namespace

std::string frenchSpacing(std::string_view text, bool markup) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  bool inTag = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (markup && (inTag || c == '<')) {
      // Everything from '<' through the next '>' is copied as is; inTag turns false on the '>'
      // itself.
      inTag = c != '>';
      out += c;
      continue;
    }
    if (c != ' ') {
      out += c;
      continue;
    }
    const std::string_view after = text.substr(i + 1);
    const char next = after.empty() ? '\0' : after[0];
    if (next == ':' || next == ';' || next == '!' || next == '?')
      out += kNarrowNoBreak;
    else if (after.substr(0, 2) == "\u00BB" || (out.size() >= 2 && out.compare(out.size() - 2, 2, "\u00AB") == 0))
      out += kNoBreak;  // inside « »
    else if ((isDigit(next) && endsWithWord(out)) || (!out.empty() && isDigit(out.back())))
      out += kNoBreak;  // "niveau 5", "20 parties"; not after a colon
    else
      out += c;
  }
  return out;
}

std::string unbreakable(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == ' ')
      out += kNoBreak;
    else
      out += c;
  }
  return out;
}

}  // namespace bilan
