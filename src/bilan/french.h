#pragma once
// Small pieces of French that the report's sentences are made of.
#include <cstddef>
#include <string>
#include <string_view>

namespace bilan {

// 8.4 as "8,4": one decimal, French comma.
std::string frenchDecimal(double value);
// A whole value without decimals ("5"), one decimal otherwise ("7,5").
std::string frenchNumber(double value);
// "1 partie", "3 parties".
std::string plural(std::size_t count, const char* one, const char* many);
// "de" before a name, elided before a vowel sound: "d'Anaïs", "d'Hugo", "de Zoé",
// "de Yann" (a y before a vowel is a consonant) but "d'Yves".
std::string ofName(std::string_view name);

// French as it is printed: a narrow no-break space (U+202F) instead of the plain
// space before ":", ";", "!" and "?", a no-break space (U+00A0) inside « » and
// beside a number, so that "niveau 5" or "20 parties" never break across lines.
// For prose only: it would change a script or a style sheet. With markup, tags
// (HTML, SVG) are left as they are and only the text between them is changed.
std::string frenchSpacing(std::string_view text, bool markup = false);
// Every space of text made a no-break one (U+00A0): "(20 parties au niveau 5)"
// stays on one line.
std::string unbreakable(std::string_view text);

}  // namespace bilan
