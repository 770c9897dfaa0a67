#pragma once
// Cutting text into lines, as the player files are read: in chunks of any size,
// with any of the three line endings.
#include <cstddef>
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
