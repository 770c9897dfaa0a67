#include "players/player_text.h"

#include <algorithm>
#include <cstring>

#include "widgets/errors.h"

using widgets::intToStr;

std::size_t nextByte(std::string_view text, char c, std::size_t from) {
  if (from >= text.size()) return text.size();
  const void* found = std::memchr(text.data() + from, c, text.size() - from);
  return found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) : text.size();
}

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  LineSplitter splitter;
  splitter.feed(text, [&lines](std::string_view line) { lines.push_back(line); });
  // Fed in one chunk, a last line without an ending is the tail of the text: view
  // it there rather than in the splitter, which goes away.
  splitter.finish([&](std::string_view line) { lines.push_back(text.substr(text.size() - line.size())); });
  return lines;
}

std::string newPlayerFileContent(const std::string& levelText) {
  return "Ton niveau :\n" + levelText + "\nTes résultats :\n";
}

std::string rewrittenPlayerFileContent(std::int32_t level, const std::vector<std::string_view>& loadedLines,
                                       const std::string& resultLine) {
  std::size_t size = 32 + resultLine.size();
  for (std::size_t i = 2; i < loadedLines.size(); ++i) size += loadedLines[i].size() + 1;
  std::string content;
  content.reserve(size);
  content += "Ton niveau :\n";
  content += intToStr(level);
  content += '\n';
  // Lines 1 and 2 of the loaded file are the old heading and level: never copied.
  for (std::size_t i = 2; i < loadedLines.size(); ++i) {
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
  if (lines.size() > 1) {
    try {
      level = std::max(level, widgets::strToInt(std::string(lines[1])));
    } catch (const widgets::EConvertError&) {
      // A level line that is not a number gives way to this game's.
    }
  }
  return rewrittenPlayerFileContent(level, lines, resultLine);
}

std::string resultDate(const std::tm& date) {
  const int year = ((date.tm_year + 1900) % 100 + 100) % 100;
  return intToStr(date.tm_mday) + "-" + intToStr(date.tm_mon + 1) + "-" + (year < 10 ? "0" : "") +
         intToStr(year);
}

std::string todayResultDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return resultDate(local);
}

std::string resultLine(const std::string& date, std::int32_t level, std::int32_t low, std::int32_t high,
                       std::int32_t points) {
  return date + " -> Niveau " + intToStr(level) + ". Nombres " + intToStr(low) + " à " + intToStr(high) +
         " : " + intToStr(points) + " point(s).";
}
