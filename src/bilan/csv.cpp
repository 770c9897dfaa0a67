#include "bilan/csv.h"

#include "bilan/report_table.h"

namespace bilan {

std::string csvField(std::string_view text) {
  const std::string valid = displayable(text, false);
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
