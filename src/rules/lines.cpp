#include "rules/lines.h"

#include <cstring>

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
