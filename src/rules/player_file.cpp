#include "rules/player_file.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "rules/dates.h"
#include "rules/errors.h"
#include "rules/lines.h"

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

namespace {

// The lines of the file when it is written again, from what it holds now and the
// lines loaded (see mergedPlayerFileContent), and its level: empty when the file
// still holds exactly what was loaded (the loaded lines are then written).
struct MergedLines {
  bool asLoaded{false};
  std::vector<std::string_view> lines;
  std::int32_t level{0};
};

bool isCutShort(std::string_view text, const std::vector<std::string_view>& lines) {
  if (text.empty() || text.back() == '\n' || text.back() == '\r' || lines.size() <= levelLineIndex + 1) return false;
  ResultLineFields fields;
  return lines.back() != resultsHeading && !parseResultLine(lines.back(), fields);
}

MergedLines mergeLines(std::int32_t level, const std::vector<std::string_view>& loadedLines,
                       std::optional<std::string_view> current) {
  MergedLines merged;
  merged.level = level;
  if (!current) {
    merged.asLoaded = true;
    return merged;
  }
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
  if (same && count == loadedLines.size()) {
    merged.asLoaded = true;
    return merged;
  }

  // The file holds other lines than the list: written by another copy, or emptied
  // or cut short since it was loaded (a crash during an in-place rewrite, an older
  // copy that takes no lock). Its lines are kept, then those of the list that it
  // no longer has, as many times as the list has them.
  std::vector<std::string_view> lines = splitLines(*current);
  if (isCutShort(*current, lines)) {
    // The results heading itself cut short is written whole again.
    if (lines.size() == levelLineIndex + 2 && resultsHeading.starts_with(lines.back()))
      lines.back() = resultsHeading;
    else
      lines.pop_back();
  }
  std::unordered_map<std::string_view, std::size_t> onFile;
  for (std::size_t i = levelLineIndex + 1; i < lines.size(); ++i) ++onFile[lines[i]];
  merged.lines = lines;
  if (merged.lines.size() <= levelLineIndex) merged.lines.resize(levelLineIndex + 1);  // the heading and the level line are written anew
  for (std::size_t i = levelLineIndex + 1; i < loadedLines.size(); ++i) {
    const auto found = onFile.find(loadedLines[i]);
    if (found != onFile.end() && found->second > 0)
      --found->second;
    else
      merged.lines.push_back(loadedLines[i]);
  }
  // A level line that is not a number gives way to this game's.
  std::int32_t levelOnFile = 0;
  if (lines.size() > levelLineIndex && parseLevelLine(lines[levelLineIndex], levelOnFile))
    merged.level = std::max(level, levelOnFile);
  return merged;
}

}  // namespace

std::string mergedPlayerFileContent(std::int32_t level, const std::vector<std::string_view>& loadedLines,
                                    std::optional<std::string_view> current, const std::string& resultLine) {
  MergedLines merged = mergeLines(level, loadedLines, current);
  return rewrittenPlayerFileContent(merged.level, merged.asLoaded ? loadedLines : merged.lines, resultLine);
}

std::string unionPlayerFileContent(std::int32_t level, const std::vector<std::string_view>& loadedLines,
                                   std::optional<std::string_view> current, const std::vector<KeptGame>& kept,
                                   const std::string& newGame, std::vector<bool>* held) {
  MergedLines merged = mergeLines(level, loadedLines, current);
  const std::vector<std::string_view>& lines = merged.asLoaded ? loadedLines : merged.lines;
  std::unordered_map<std::string_view, std::size_t> onFile;
  for (std::size_t i = levelLineIndex + 1; i < lines.size(); ++i) ++onFile[lines[i]];
  std::vector<std::string_view> missing;
  if (held) held->assign(kept.size(), false);
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const auto found = onFile.find(kept[i].line);
    if (found != onFile.end() && found->second > 0) {
      --found->second;
      if (held) (*held)[i] = true;
      continue;
    }
    missing.push_back(kept[i].line);
    merged.level = std::max(merged.level, kept[i].level);
  }
  if (missing.empty() && !newGame.empty()) return rewrittenPlayerFileContent(merged.level, lines, newGame);
  std::string content = rewrittenPlayerFileContent(merged.level, lines, missing.empty() ? std::string() : std::string(missing.front()));
  if (missing.empty()) content.pop_back();  // no line to add: the last '\n' ended an empty one
  for (std::size_t i = 1; i < missing.size(); ++i) {
    content += missing[i];
    content += '\n';
  }
  if (!newGame.empty()) {
    content += newGame;
    content += '\n';
  }
  return content;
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
