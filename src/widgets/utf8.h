#pragma once
// UTF-8 text counted in characters, as the edit boxes count and edit it.
#include <cstddef>
#include <string>
#include <string_view>

namespace widgets {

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

// Keeps at most `count` characters.
inline std::string firstCharacters(const std::string& text, std::size_t count) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!isContinuationByte(text[i])) {
      if (n == count) return text.substr(0, i);
      ++n;
    }
  }
  return text;
}

// A line too long to be shown whole: its first `count` characters, then "…". A line
// of at most `count` characters comes back as it is.
inline std::string shortened(std::string_view text, std::size_t count) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!isContinuationByte(text[i])) {
      if (n == count) return std::string(text.substr(0, i)) + "…";
      ++n;
    }
  }
  return std::string(text);
}

// Where the character that starts at byte `start` ends.
inline std::size_t characterEnd(const std::string& text, std::size_t start) {
  std::size_t end = start + 1;
  while (end < text.size() && isContinuationByte(text[end])) ++end;
  return end;
}

}  // namespace widgets
