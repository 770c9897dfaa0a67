#include "bilan/report_table.h"

#include <glib.h>

#include <cstdio>

namespace bilan {

const Row& tableHeader() {
  static const Row header = {"Élève",          "Niveau",           "Parties",   "Dernière partie",
                             "Moyenne des 5 dernières parties", "Meilleure partie", "Niveaux gagnés", "Remarques"};
  return header;
}

bool isNumberColumn(std::size_t column) { return column >= 1 && column <= 6 && column != 3; }

std::string frenchDecimal(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", value);
  std::string result(text);
  for (char& c : result)
    if (c == '.') c = ',';
  return result;
}

namespace {

std::string dateText(const std::optional<Date>& date, DateStyle style) {
  if (!date) return "";
  return style == DateStyle::Iso ? isoDate(*date) : frenchDate(*date);
}

std::string plural(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count > 1 ? many : one);
}

}  // namespace

Row pupilRow(const PupilReport& pupil, DateStyle style) {
  std::string remark = pupil.problem;
  if (pupil.unrecognised > 0) {
    if (!remark.empty()) remark += " ; ";
    remark += plural(pupil.unrecognised, "ligne non reconnue", "lignes non reconnues");
  }
  const bool played = pupil.games > 0;
  const std::optional<double> average = pupil.recentAverage();
  return {pupil.name,
          pupil.level ? std::to_string(*pupil.level) : "",
          std::to_string(pupil.games),
          dateText(pupil.lastDate, style),
          average ? frenchDecimal(*average) : "",
          played ? std::to_string(pupil.best) : "",
          std::to_string(pupil.levelsWon),
          remark};
}

Row classRow(const ClassSummary& summary, DateStyle style) {
  std::string remark;
  if (summary.unreadable > 0)
    remark = plural(summary.unreadable, "élève à vérifier", "élèves à vérifier");
  return {"Classe (" + plural(summary.pupils, "élève", "élèves") + ")",
          summary.averageLevel ? frenchDecimal(*summary.averageLevel) : "",
          std::to_string(summary.games),
          dateText(summary.lastDate, style),
          summary.recentAverage ? frenchDecimal(*summary.recentAverage) : "",
          summary.games > 0 ? std::to_string(summary.best) : "",
          std::to_string(summary.levelsWon),
          remark};
}

std::string displayable(std::string_view text, bool noControls) {
  // A NUL byte would end GLib's string early: a line may hold one.
  std::string withoutNul;
  withoutNul.reserve(text.size());
  for (char c : text) {
    if (c == '\0')
      withoutNul += "\xEF\xBF\xBD";
    else
      withoutNul += c;
  }
  gchar* valid = g_utf8_make_valid(withoutNul.data(), static_cast<gssize>(withoutNul.size()));
  std::string result;
  if (!noControls) {
    result = valid;
  } else {
    for (const gchar* p = valid; *p; p = g_utf8_next_char(p)) {
      const gunichar c = g_utf8_get_char(p);
      if (g_unichar_iscntrl(c))
        result += "\xEF\xBF\xBD";  // U+FFFD
      else
        result.append(p, static_cast<std::size_t>(g_utf8_next_char(p) - p));
    }
  }
  g_free(valid);
  return result;
}

std::size_t displayWidth(std::string_view text) {
  std::size_t width = 0;
  const gchar* end = text.data() + text.size();
  for (const gchar* p = text.data(); p < end; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    if (g_unichar_iszerowidth(c)) continue;
    width += g_unichar_iswide(c) ? 2 : 1;
  }
  return width;
}

std::string terminalTable(const std::vector<PupilReport>& pupils, const ClassSummary& summary) {
  // The headings on two lines, so that the table fits a terminal of common width.
  std::vector<Row> rows = {
      {"Élève", "Niveau", "Parties", "Dernière", "Moyenne des", "Meilleure", "Niveaux", "Remarques"},
      {"", "", "", "partie", "5 dernières", "partie", "gagnés", ""}};
  for (const PupilReport& pupil : pupils) {
    Row row = pupilRow(pupil, DateStyle::French);
    for (std::string& cell : row) cell = displayable(cell, true);
    rows.push_back(std::move(row));
  }
  rows.push_back(classRow(summary, DateStyle::French));

  const std::size_t columns = tableHeader().size();
  std::vector<std::size_t> widths(columns, 0);
  for (const Row& row : rows)
    for (std::size_t i = 0; i < columns; ++i) widths[i] = std::max(widths[i], displayWidth(row[i]));

  auto line = [&](const Row& row) {
    std::string text;
    for (std::size_t i = 0; i < columns; ++i) {
      const bool last = i + 1 == columns;
      const std::string pad(widths[i] - displayWidth(row[i]), ' ');
      if (i > 0) text += "  ";
      if (isNumberColumn(i))
        text += pad + row[i];
      else
        text += last ? row[i] : row[i] + pad;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text + "\n";
  };
  auto rule = [&]() {
    std::size_t total = 0;
    for (std::size_t i = 0; i < columns; ++i) total += widths[i] + (i > 0 ? 2 : 0);
    std::string text;
    for (std::size_t i = 0; i < total; ++i) text += "─";
    return text + "\n";
  };

  std::string out = line(rows[0]) + line(rows[1]) + rule();
  for (std::size_t r = 2; r + 1 < rows.size(); ++r) out += line(rows[r]);
  out += rule() + line(rows.back());

  bool heading = false;
  for (const PupilReport& pupil : pupils)
    for (const UnrecognisedLine& quoted : pupil.quoted) {
      if (!heading) out += "\nLignes non reconnues (fichiers modifiés à la main ?) :\n";
      heading = true;
      out += "  " + displayable(pupil.name, true) + ", ligne " + std::to_string(quoted.number) + " : « " +
             displayable(quoted.text, true) + " »\n";
    }
  return out;
}

}  // namespace bilan
