#pragma once
// UTF-8 text counted in characters: the edit boxes count and edit it so, and a
// quoted text is cut on a character, never inside one.
#include <cstddef>
#include <string>
#include <string_view>

inline bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

inline std::size_t utf8Length(const std::string& text) {
  std::size_t n = 0;
  for (char c : text)
    if (!isContinuationByte(c)) ++n;
  return n;
}

// Removes the last character, all its bytes (backspace).
inline void dropLastCharacter(std::string& text) {
  while (!text.empty()) {
    const char c = text.back();
    text.pop_back();
    if (!isContinuationByte(c)) break;
  }
}

// Where the first `count` characters of the text end: the byte that follows them,
// or the text's size when it has no more.
inline std::size_t endOfCharacters(std::string_view text, std::size_t count) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!isContinuationByte(text[i])) {
      if (n == count) return i;
      ++n;
    }
  }
  return text.size();
}

// Keeps at most `count` characters.
inline std::string firstCharacters(const std::string& text, std::size_t count) {
  return text.substr(0, endOfCharacters(text, count));
}

// A line too long to be shown whole goes into `out` as its first `count` characters
// then "…"; a line of at most `count` characters goes in as it is.
inline void assignShortened(std::string& out, std::string_view text, std::size_t count) {
  const std::size_t end = endOfCharacters(text, count);
  out.assign(text.substr(0, end));
  if (end < text.size()) out += "…";
}

inline std::string shortened(std::string_view text, std::size_t count) {
  std::string out;
  assignShortened(out, text, count);
  return out;
}

// Where the character that starts at byte `start` ends.
inline std::size_t characterEnd(const std::string& text, std::size_t start) {
  std::size_t end = start + 1;
  while (end < text.size() && isContinuationByte(text[end])) ++end;
  return end;
}
