#include "rules/errors.h"

#include <limits>

#include "rules/utf8.h"

namespace {
// How much of a text that is not a number the error quotes: enough to recognise it,
// and short enough that the error report, one unbreakable word wide, fits on any
// screen the window fits on.
constexpr std::size_t quotedCharacters = 40;
}  // namespace

std::int32_t strToInt(const std::string& text) {
  auto invalid = [&text]() {
    return EConvertError("\"" + shortened(text, quotedCharacters) + "\" is an invalid integer");
  };
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size()) throw invalid();
  // Accumulate as a negative number so that the lowest value fits too.
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') throw invalid();
    value = value * 10 - (c - '0');
    if (value < std::numeric_limits<std::int32_t>::min()) throw invalid();
  }
  if (!negative) {
    value = -value;
    if (value > std::numeric_limits<std::int32_t>::max()) throw invalid();
  }
  return static_cast<std::int32_t>(value);
}

std::string intToStr(std::int64_t value) { return std::to_string(value); }
