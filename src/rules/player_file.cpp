#include "rules/player_file.h"

#include <algorithm>
#include <cstdint>

#include "rules/dates.h"
#include "rules/errors.h"

PlayerLine PlayerFileReader::next(std::string_view text) {
  const std::size_t index = lines_++;
  if (index < levelLineIndex) return PlayerLine::Heading;
  if (index == levelLineIndex) return PlayerLine::Level;
  if (index == levelLineIndex + 1 && text == resultsHeading) return PlayerLine::ResultsHeading;
  return PlayerLine::Other;
}

std::string newPlayerFileContent(const std::string& levelText) {
  std::string content(levelHeading);
  content += '\n';
  content += levelText;
  content += '\n';
  content += resultsHeading;
  content += '\n';
  return content;
}

std::string rewrittenPlayerFileContent(std::int32_t level, const std::vector<std::string_view>& loadedLines,
                                       const std::string& resultLine) {
  std::size_t size = 32 + resultLine.size();
  for (std::size_t i = levelLineIndex + 1; i < loadedLines.size(); ++i) size += loadedLines[i].size() + 1;
  std::string content;
  content.reserve(size);
  content += levelHeading;
  content += '\n';
  content += intToStr(level);
  content += '\n';
  // The old heading and level of the loaded file are never copied.
  for (std::size_t i = levelLineIndex + 1; i < loadedLines.size(); ++i) {
    content += loadedLines[i];
    content += '\n';
  }
  content += resultLine;
  content += '\n';
  return content;
}

std::string mergedPlayerFileContent(std::int32_t level, const std::vector<std::string_view>& loadedLines,
                                    std::optional<std::string_view> current, const std::string& resultLine) {
  if (!current) return rewrittenPlayerFileContent(level, loadedLines, resultLine);
  // Compared as it is cut, with no list of its own: a file of many results is
  // megabytes, and it nearly always still holds what was loaded.
  std::size_t count = 0;
  bool same = true;
  auto compare = [&](std::string_view line) {
    same = same && count < loadedLines.size() && loadedLines[count] == line;
    ++count;
  };
  LineSplitter splitter;
  splitter.feed(*current, compare);
  splitter.finish(compare);
  if (same && count == loadedLines.size()) return rewrittenPlayerFileContent(level, loadedLines, resultLine);

  const std::vector<std::string_view> lines = splitLines(*current);
  // A level line that is not a number gives way to this game's.
  std::int32_t levelOnFile = 0;
  if (lines.size() > levelLineIndex && parseLevelLine(lines[levelLineIndex], levelOnFile)) level = std::max(level, levelOnFile);
  return rewrittenPlayerFileContent(level, lines, resultLine);
}

std::string resultLine(const std::string& date, std::int32_t level, std::int32_t low, std::int32_t high,
                       std::int32_t points) {
  return date + " -> Niveau " + intToStr(level) + ". Nombres " + intToStr(low) + " à " + intToStr(high) +
         " : " + intToStr(points) + " point(s).";
}

namespace {

// Reads the text `expected` at `at` and steps over it.
bool takeText(std::string_view line, std::size_t& at, std::string_view expected) {
  if (line.substr(at, expected.size()) != expected) return false;
  at += expected.size();
  return true;
}

// A number as intToStr writes it: an optional "-", then "0" or digits without a
// leading zero, within 32 bits.
bool takeInt(std::string_view line, std::size_t& at, std::int32_t& value) {
  std::size_t i = at;
  const bool negative = i < line.size() && line[i] == '-';
  if (negative) ++i;
  const std::size_t first = i;
  std::int64_t magnitude = 0;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9' && i - first < 11) magnitude = magnitude * 10 + (line[i++] - '0');
  const std::size_t digits = i - first;
  if (digits == 0 || digits > 10 || (digits > 1 && line[first] == '0') || (negative && magnitude == 0)) return false;
  if (i < line.size() && line[i] >= '0' && line[i] <= '9') return false;
  const std::int64_t signedValue = negative ? -magnitude : magnitude;
  if (signedValue < INT32_MIN || signedValue > INT32_MAX) return false;
  value = static_cast<std::int32_t>(signedValue);
  at = i;
  return true;
}

}  // namespace

bool parseResultLine(std::string_view line, ResultLineFields& fields) {
  ResultLineFields read;
  std::size_t at = 0;
  std::int32_t day = 0, month = 0;
  if (!takeInt(line, at, day) || !takeText(line, at, "-") || !takeInt(line, at, month) || !takeText(line, at, "-"))
    return false;
  // The year: always two digits.
  if (at + 2 > line.size() || line[at] < '0' || line[at] > '9' || line[at + 1] < '0' || line[at + 1] > '9')
    return false;
  read.year = (line[at] - '0') * 10 + (line[at + 1] - '0');
  at += 2;
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(month, 2000 + read.year)) return false;
  read.day = day;
  read.month = month;
  if (!takeText(line, at, " -> Niveau ") || !takeInt(line, at, read.level) || !takeText(line, at, ". Nombres ") ||
      !takeInt(line, at, read.low) || !takeText(line, at, " à ") || !takeInt(line, at, read.high) ||
      !takeText(line, at, " : ") || !takeInt(line, at, read.points) || !takeText(line, at, " point(s).") ||
      at != line.size())
    return false;
  fields = read;
  return true;
}

bool parseLevelLine(std::string_view line, std::int32_t& level) {
  try {
    level = strToInt(std::string(line));
    return true;
  } catch (const EConvertError&) {
    return false;
  }
}
