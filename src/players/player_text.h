#pragma once
// The text of a player file and of its result lines, kept apart from the window so
// that the rules can be checked on their own.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

// The lines of a file's content. A line ends at a line feed, a carriage return with
// a line feed, or a lone carriage return; the ending is not part of the line, and a
// last line without one counts like the others. Every other byte (26 included) is
// ordinary. The views point into the text.
std::vector<std::string_view> splitLines(std::string_view text);

// A new pupil's file: the heading, the level line, the results heading.
std::string newPlayerFileContent(const std::string& levelText);

// A rewritten file: the heading and the level, the older lines (the items after
// the first two of the loaded file), then the new result line.
std::string rewrittenPlayerFileContent(std::int32_t level, const std::vector<std::string>& loadedLines,
                                       const std::string& resultLine);

// The date of a result line: day-month-two-digit year, no leading zeros on the day
// or the month (7-1-10), whatever the locale says.
std::string resultDate(const std::tm& date);
std::string todayResultDate();

// "7-1-10 -> Niveau 3. Nombres 20 à 109 : 12 point(s)."
std::string resultLine(const std::string& date, std::int32_t level, std::int32_t low, std::int32_t high,
                       std::int32_t points);
