#pragma once
// The two kinds of error that the program's routines raise, and the decimal
// conversion that raises the first one. Their texts are the ones the error report
// shows, in the platform's words.
#include <cstdint>
#include <stdexcept>
#include <string>

// A text that is not an integer: "abc" is an invalid integer
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file that could not be created, opened, read or written.
class EInOutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Converts decimal text (an optional sign, then digits; leading zeros allowed) to a
// 32-bit signed integer. Anything else, or a value out of range, raises
// EConvertError with the text in double quotes followed by " is an invalid integer"
// (a very long text is quoted by its start and "…").
std::int32_t strToInt(const std::string& text);

std::string intToStr(std::int64_t value);
