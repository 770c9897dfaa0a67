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

}  // namespace bilan
