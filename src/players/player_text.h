#pragma once
// The text of a player file and of its result lines, kept apart from the window so
// that the rules can be checked on their own.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Cuts text into lines as it arrives, in chunks of any size. A line ends at a line
// feed, a carriage return with a line feed, or a lone carriage return; the ending is
// not part of the line, and a last line without one counts like the others (finish
// hands it over). Every other byte (26 included) is ordinary; lines have no length
// limit. Each line goes to visit as a view that lasts until visit returns.
class LineSplitter {
 public:
  template <class Visit>
  void feed(std::string_view chunk, Visit&& visit);
  template <class Visit>
  void finish(Visit&& visit);

 private:
  std::string partial_;               // a line begun in an earlier chunk
  bool afterCarriageReturn_{false};  // a line feed first in the next chunk ends nothing
};

// The lines of a whole text, as views into it.
std::vector<std::string_view> splitLines(std::string_view text);

// A new pupil's file: the heading, the level line, the results heading.
std::string newPlayerFileContent(const std::string& levelText);

// A rewritten file: the heading and the level, the older lines (the items after
// the first two of the loaded file), then the new result line.
std::string rewrittenPlayerFileContent(std::int32_t level, const std::vector<std::string_view>& loadedLines,
                                       const std::string& resultLine);

// The file rewritten under its lock, from the lines loaded and what the file holds
// now. While it still holds what was loaded (or nothing to read), it is made from
// the loaded lines, as above. Otherwise (another copy wrote it since, or it was
// emptied or cut short) no result line that either holds is dropped: the file's
// lines, then those of the loaded list that the file no longer has (as many times
// as the list has them), then the result line; the level is this game's, unless
// the file now holds a higher one.
std::string mergedPlayerFileContent(std::int32_t level, const std::vector<std::string_view>& loadedLines,
                                    std::optional<std::string_view> current, const std::string& resultLine);

// The date of a result line: day-month-two-digit year, no leading zeros on the day
// or the month (7-1-10), whatever the locale says.
std::string resultDate(const std::tm& date);
std::string todayResultDate();

// "7-1-10 -> Niveau 3. Nombres 20 à 109 : 12 point(s)."
std::string resultLine(const std::string& date, std::int32_t level, std::int32_t low, std::int32_t high,
                       std::int32_t points);

// The pieces of a result line, as resultLine writes them: the date's day, month
// and two-digit year, the level played, the number range and the points.
struct ResultLineFields {
  int day{0};
  int month{0};
  int year{0};  // the two digits: 0 to 99
  std::int32_t level{0};
  std::int32_t low{0};
  std::int32_t high{0};
  std::int32_t points{0};
};

// Reads back a line that resultLine wrote: exactly that form, numbers in decimal as
// written (no leading zeros or "+"), a date that exists (day-month-yy). Anything else
// gives false, fields untouched.
bool parseResultLine(std::string_view line, ResultLineFields& fields);

// The level line (line 2 of a player file) as the pupils' program reads it: a
// decimal integer as strToInt takes it. False when it is not one.
bool parseLevelLine(std::string_view line, std::int32_t& level);

// Position of the next c at or after from, or the end of the text.
std::size_t nextByte(std::string_view text, char c, std::size_t from);

template <class Visit>
void LineSplitter::feed(std::string_view chunk, Visit&& visit) {
  std::size_t start = 0;
  if (afterCarriageReturn_ && !chunk.empty()) {
    afterCarriageReturn_ = false;
    if (chunk[0] == '\n') start = 1;
  }
  // Two memchr scans, each picked up where it stopped: most files hold no carriage
  // return at all, and then that scan is over after one pass.
  std::size_t lineFeed = nextByte(chunk, '\n', start);
  std::size_t carriageReturn = nextByte(chunk, '\r', start);
  while (start < chunk.size()) {
    if (lineFeed < start) lineFeed = nextByte(chunk, '\n', start);
    if (carriageReturn < start) carriageReturn = nextByte(chunk, '\r', start);
    const std::size_t end = lineFeed < carriageReturn ? lineFeed : carriageReturn;
    if (end == chunk.size()) {
      partial_.append(chunk.substr(start));
      return;
    }
    if (partial_.empty()) {
      visit(chunk.substr(start, end - start));
    } else {
      partial_.append(chunk.substr(start, end - start));
      visit(std::string_view(partial_));
      partial_.clear();
    }
    start = end + 1;
    if (chunk[end] == '\r') {
      if (start == chunk.size())
        afterCarriageReturn_ = true;
      else if (chunk[start] == '\n')
        ++start;
    }
  }
}

template <class Visit>
void LineSplitter::finish(Visit&& visit) {
  afterCarriageReturn_ = false;
  if (partial_.empty()) return;
  visit(std::string_view(partial_));
  partial_.clear();
}
