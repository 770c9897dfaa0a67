/*
 * Writes and reads back the lines of the answer record: a check's R1 line, and the C1 and T1 tally
 * lines. It also makes the ids and times that these lines carry. The readers accept only what the
 * writers could have made, and they check every field before they report success. Box texts go out
 * through appendEscaped and come back through unescape. stepErrors decides what each check counts,
 * and both GameTally::add and the bound in parseGameTallyLine rest on it.
 */
#include "rules/answer_record.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <random>

namespace {

// Only these four characters are escaped, so an escaped text holds no tab or line feed that could
// split its field or line.
void appendEscaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
}

// Refuses a backslash at the end, or one before anything but a backslash, t, n or r: only what
// appendEscaped writes reads back.
bool unescape(std::string_view text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) return false;
    switch (text[i]) {
      case '\\': out += '\\'; break;
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      default: return false;
    }
  }
  return true;
}

// Decimal as written, without sign, no leading zero.
template <class Unsigned>
bool parseCount(std::string_view text, Unsigned& value) {
  // A single "0" passes and "07" does not; from_chars refuses a sign for an unsigned type and
  // fails on a value too large for it.
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size();
}

// Decimal as written: an optional '-', digits, no leading zero.
bool parseNumber(std::string_view text, std::int32_t& value) {
  if (text.empty()) return false;
  const std::string_view digits = text[0] == '-' ? text.substr(1) : text;
  if (digits.empty() || (digits.size() > 1 && digits[0] == '0')) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size();
}

bool isGameId(std::string_view text) {
  if (text.size() != 32) return false;
  // Without a branch a character: in random digits, which side of '9' the next one
  // falls is a guess the processor loses every other time.
  static constexpr auto table = [] {
    std::array<bool, 256> hex{};
    for (int c = '0'; c <= '9'; ++c) hex[c] = true;
    for (int c = 'a'; c <= 'f'; ++c) hex[c] = true;
    return hex;
  }();
  bool hex = true;
  // Every character is looked up, with no early exit; upper-case letters are false in the table,
  // so only lower-case ids pass.
  for (const char c : text) hex &= table[static_cast<unsigned char>(c)];
  return hex;
}

// "YYYY-MM-DD" into its numbers.
bool parseDay(std::string_view date, int& year, int& month, int& day) {
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return false;
  // Only the shape and the ranges month 1 to 12 and day 1 to 31 are checked; the day is not
  // weighed against its month's length.
  for (const std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
    if (date[i] < '0' || date[i] > '9') return false;
  auto number = [&](std::size_t at, std::size_t length) {
    int value = 0;
    for (std::size_t i = at; i < at + length; ++i) value = value * 10 + (date[i] - '0');
    return value;
  };
  year = number(0, 4);
  month = number(5, 2);
  day = number(8, 2);
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// "YYYY-MM-DDTHH:MM:SS" into the numbers of its day.
bool parseTime(std::string_view when, int& year, int& month, int& day) {
  if (when.size() != 19 || when[10] != 'T' || when[13] != ':' || when[16] != ':') return false;
  for (const std::size_t i : {11u, 12u, 14u, 15u, 17u, 18u})
    if (when[i] < '0' || when[i] > '9') return false;
  return parseDay(when.substr(0, 10), year, month, day);
}

// Days since 1970-01-01 of a date of the Gregorian calendar.
long daysFromCivil(int year, int month, int day) {
  // January and February count as months 13 and 14 of the year before, so each shifted year starts
  // in March and ends with any leap day.
  year -= month <= 2;
  // Whole 400-year eras of 146097 days; subtracting 399 rounds negative years down rather than
  // toward zero.
  const long era = (year >= 0 ? year : year - 399) / 400;
  const long yearOfEra = year - era * 400;
  // Day of the shifted year: March gives (153 × 0 + 2) / 5 = 0, and January gives (153 × 10 + 2) /
  // 5 = 306.
  const long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

}  // namespace

std::array<bool, zStepCount> stepErrors(const CheckedExercise& check) {
  std::array<bool, zStepCount> errors{};
  bool jumpWrong = false;
  // A wrong jump is counted at that jump and sets jumpWrong, so the wrong flags 0101 give an error
  // at the second jump only, with the wrong difference left uncounted.
  for (const ZStep step : {ZStep::FirstJump, ZStep::SecondJump, ZStep::ThirdJump})
    if (check.isWrong(step)) errors[static_cast<int>(step)] = jumpWrong = true;
  errors[static_cast<int>(ZStep::Difference)] = check.isWrong(ZStep::Difference) && !jumpWrong;
  return errors;
}

std::string answerRecordLine(const CheckedExercise& check) {
  std::string line = "R1\t" + check.game + '\t' + check.when + '\t' + std::to_string(check.level) + '\t' +
                     std::to_string(check.start) + '\t' + std::to_string(check.arrival);
  for (const std::string& box : check.boxes) {
    line += '\t';
    appendEscaped(line, box);
  }
  line += '\t';
  for (const bool wrong : check.wrong) line += wrong ? '1' : '0';
  line += '\n';
  return line;
}

bool parseAnswerRecordLine(std::string_view line, CheckedExercise& check) {
  // Only one line feed is removed; a carriage return before it stays in the wrong-flags field and
  // makes it five characters long, so the line is refused.
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  // Thirteen fields, split in place: the report reads many thousands of lines a pupil.
  constexpr std::size_t fieldCount = 13;
  std::string_view fields[fieldCount];
  std::size_t count = 0, from = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', from);
    // Refuses a fourteenth field as soon as it appears; an empty line is one empty field and fails
    // the count below.
    if (count == fieldCount) return false;
    fields[count++] = line.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from);
    if (tab == std::string_view::npos) break;
    from = tab + 1;
  }
  if (count != fieldCount || fields[0] != "R1" || !isGameId(fields[1])) return false;
  int year = 0, month = 0, day = 0;
  if (!parseTime(fields[2], year, month, day)) return false;
  if (!parseNumber(fields[3], check.level) || !parseNumber(fields[4], check.start) ||
      !parseNumber(fields[5], check.arrival))
    return false;
  // Boxes are unescaped straight into check, so a failure here leaves check partly overwritten.
  for (int i = 0; i < zBoxCount; ++i)
    if (!unescape(fields[6 + i], check.boxes[i])) return false;
  const std::string_view wrong = fields[12];
  if (wrong.size() != zStepCount) return false;
  for (int i = 0; i < zStepCount; ++i) {
    if (wrong[i] != '0' && wrong[i] != '1') return false;
    check.wrong[i] = wrong[i] == '1';
  }
  check.game.assign(fields[1]);
  check.when.assign(fields[2]);
  return true;
}

std::string newGameId() {
  unsigned char bytes[16];
  std::ifstream random("/dev/urandom", std::ios::binary);
  // read fails when the device cannot be opened or gives too few bytes, and then all sixteen bytes
  // come from std::random_device, one low byte of each call.
  if (!random.read(reinterpret_cast<char*>(bytes), sizeof bytes)) {
    // No system source: the random device of the library, seeded as it can be.
    std::random_device device;
    for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(device());
  }
  static const char digits[] = "0123456789abcdef";
  std::string id;
  // High nibble first, so 16 bytes give the 32 lower-case digits that isGameId expects.
  for (const unsigned char byte : bytes) {
    id += digits[byte >> 4];
    id += digits[byte & 15];
  }
  return id;
}

std::string recordTime(const std::tm& local) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

bool isPastRetention(std::string_view when, const std::tm& today) {
  int year = 0, month = 0, day = 0;
  if (!parseTime(when, year, month, day)) return false;
  // Age in whole days by calendar date, with time of day ignored: an age of 548 days is kept, and
  // 549 is past.
  const long age = daysFromCivil(today.tm_year + 1900, today.tm_mon + 1, today.tm_mday) -
                   daysFromCivil(year, month, day);
  return age > answerRecordRetentionDays;
}

void GameTally::add(const CheckedExercise& check) {
  ++checks;
  const std::array<bool, zStepCount> counted = stepErrors(check);
  for (int i = 0; i < zStepCount; ++i) errors[i] += counted[i];
}

std::string tallyHeaderLine(std::size_t count) { return "C1\t" + std::to_string(count) + '\n'; }

bool parseTallyHeaderLine(std::string_view line, std::size_t& count) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  // On a line shorter than three characters, substr(0, 3) returns the whole line, which then fails
  // the comparison.
  return line.substr(0, 3) == "C1\t" && parseCount(line.substr(3), count);
}

std::string gameTallyLine(const GameTally& tally) {
  std::string line = "T1\t" + tally.game + '\t' + tally.day + '\t' + std::to_string(tally.checks);
  for (const std::uint32_t count : tally.errors) line += '\t' + std::to_string(count);
  line += '\n';
  return line;
}

bool parseGameTallyLine(std::string_view line, GameTally& tally) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  // Read in one pass, without splitting first: the report reads a tally for each
  // game of every pupil of a school.
  constexpr std::size_t idAt = 3, dayAt = idAt + 33, countsAt = dayAt + 11;
  if (line.size() < countsAt || line.substr(0, idAt) != "T1\t" || !isGameId(line.substr(idAt, 32)) ||
      line[dayAt - 1] != '\t' || line[countsAt - 1] != '\t')
    return false;
  int year = 0, month = 0, day = 0;
  if (!parseDay(line.substr(dayAt, 10), year, month, day)) return false;
  // The checks, then the errors at each step: decimal, no leading zero, one tab
  // between them.
  std::uint32_t counts[1 + zStepCount];
  std::size_t at = countsAt;
  for (std::size_t i = 0; i < 1 + zStepCount; ++i) {
    if (i > 0 && (at >= line.size() || line[at++] != '\t')) return false;
    const std::size_t from = at;
    std::uint64_t value = 0;
    // At most ten digits are read, enough for 4294967295, so value cannot overflow; an eleventh
    // digit stays unread and fails the next tab or end test.
    while (at < line.size() && line[at] >= '0' && line[at] <= '9' && at - from < 10)
      value = value * 10 + static_cast<std::uint64_t>(line[at++] - '0');
    if (at == from || (line[from] == '0' && at - from > 1) || value > UINT32_MAX) return false;
    counts[i] = static_cast<std::uint32_t>(value);
  }
  if (at != line.size()) return false;
  std::uint64_t errors = 0;
  // Each error count is stored into tally and summed in 64 bits, so four 32-bit counts cannot wrap
  // the sum.
  for (int i = 0; i < zStepCount; ++i) errors += tally.errors[i] = counts[1 + i];
  // A check counts one error at most at each jump and none at the addition with one.
  tally.checks = counts[0];
  // For example, 2 checks allow at most 6 errors in all.
  if (tally.checks == 0 || errors > 3ull * tally.checks) return false;
  tally.game.assign(line.substr(idAt, 32));
  tally.day.assign(line.substr(dayAt, 10));
  return true;
}
