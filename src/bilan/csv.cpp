#include "bilan/csv.h"

#include "bilan/report_table.h"

namespace bilan {

namespace {

// A number as the report writes one: an optional minus, digits, and a decimal
// comma or point with more digits.
bool isNumber(std::string_view text) {
  std::size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
  const std::size_t digits = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  if (i == digits) return false;
  if (i < text.size() && (text[i] == ',' || text[i] == '.')) {
    const std::size_t fraction = ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    if (i == fraction) return false;
  }
  return i == text.size();
}

}  // namespace

std::string csvField(std::string_view text) {
  std::string valid = displayable(text, false);
  // A spreadsheet runs a cell that begins like a formula: a pupil named "=1+1" or
  // "@SUM(A1)" would be computed, or worse. The usual guard, an apostrophe in
  // front, makes it text; numbers stay numbers.
  if (!valid.empty() && std::string_view("=+-@\t\r").find(valid.front()) != std::string_view::npos &&
      !isNumber(valid))
    valid.insert(0, 1, '\'');
  const bool quote = valid.find_first_of(";\"\r\n") != std::string::npos ||
                     (!valid.empty() && (valid.front() == ' ' || valid.back() == ' '));
  if (!quote) return valid;
  std::string out = "\"";
  for (char c : valid) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string csvRecord(const std::vector<std::string>& fields) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ';';
    out += csvField(fields[i]);
  }
  return out + "\r\n";
}

std::string pupilsCsvHeader() { return std::string(kByteOrderMark) + csvRecord(tableHeader()); }

std::string gamesCsvHeader() {
  return std::string(kByteOrderMark) +
         csvRecord({"Élève", "Date", "Niveau joué", "Nombre min", "Nombre max", "Points"});
}

void appendGameCsvRecord(std::string& out, std::string_view pupilField, const Game& game) {
  // Dates and numbers never need quoting.
  out += pupilField;
  for (const std::string& field : {isoDate(game.date), std::to_string(game.level), std::to_string(game.low),
                                   std::to_string(game.high), std::to_string(game.points)}) {
    out += ';';
    out += field;
  }
  out += "\r\n";
}

}  // namespace bilan
