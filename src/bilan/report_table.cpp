/*
 * Builds the class table as text cells (a header, one row per pupil, a class row) and lays them
 * out for a terminal. pupilRow and classRow fill a Row of kColumns cells, with fillSteps adding
 * the record-of-answers columns. The text helpers make arbitrary text valid UTF-8 without control
 * characters, convert it to the locale's character set and measure it in columns. TerminalTable
 * fixes its column widths once, from the headings and the longest name, and then pads every
 * header, data row and rule to those widths.
 */
#include "bilan/report_table.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace bilan {

const Row& tableHeader() {
  static const Row header = {"Élève",
                             "Niveau",
                             "Parties",
                             "Dernière partie",
                             "Moyenne des 5 dernières parties",
                             "Meilleure partie",
                             "Niveaux gagnés",
                             "À suivre",
                             "Remarques",
                             "Exercices vérifiés",
                             "Erreurs au premier saut (%)",
                             "Erreurs au deuxième saut (%)",
                             "Erreurs au troisième saut (%)",
                             "Erreurs à la différence (%)",
                             "Ce qui bloque"};
  return header;
}

// Numbers are the level, games, average, best, levels gained and kChecks up to the last error
// share; kBlocking is excluded because it holds a verdict in words, and the last game's date is
// not a number column either.
bool isNumberColumn(std::size_t column) {
  return column == kLevel || column == kGames || column == kAverage || column == kBest || column == kGained ||
         (column >= kChecks && column < kBlocking);
}

std::string levelText(const std::optional<std::int32_t>& level) {
  if (!level) return "";
  // A level one past niveauMax reads "fini". An empty optional gives an empty cell, not "0".
  return *level == niveauMax + 1 ? "fini" : std::to_string(*level);
}

std::string followUpCount(const FollowUpList& followUps) {
  std::string out;
  // Each part appears only when its count is nonzero, and the comma only when both do. With no
  // flags and two good news the cell is the good-news part alone; with neither it is empty.
  if (const std::size_t flags = followUps.flags()) out = plural(flags, "signalement", "signalements");
  if (const std::size_t good = followUps.goodNews())
    out += (out.empty() ? "" : ", ") + plural(good, "bonne nouvelle", "bonnes nouvelles");
  return out;
}

namespace {

std::string dateText(const std::optional<Date>& date, DateStyle style) {
  if (!date) return "";
  return style == DateStyle::Iso ? isoDate(*date) : frenchDate(*date);
}

// The record's columns: the exercises checked, each step's share of the errors
// (in whole per cent) and the verdict.
void fillSteps(Row& row, const StepErrors& steps) {
  // The checks cell is empty without checks, and each share is empty without errors. A pupil with
  // checks but no errors shows the count and four empty shares. A share of 0.666 gives
  // lround(66.6) = 67.
  row[kChecks] = steps.recorded() ? std::to_string(steps.checks) : "";
  for (int i = 0; i < zStepCount; ++i) {
    const std::optional<double> share = steps.share(static_cast<ZStep>(i));
    // Column kFirstJumpErrors + i assumes the four error columns follow one another in ZStep
    // order.
    row[kFirstJumpErrors + static_cast<std::size_t>(i)] =
        share ? std::to_string(static_cast<int>(std::lround(*share * 100))) : "";
  }
  row[kBlocking] = stepVerdict(steps);
}

}  // namespace

Row pupilRow(const PupilReport& pupil, const FollowUp& followUp, DateStyle style) {
  // The file's problem and the count of unrecognised lines share the Remarques cell, joined by " ;
  // ".
  std::string remark = pupil.problem;
  if (pupil.unrecognised > 0) {
    if (!remark.empty()) remark += " ; ";
    remark += plural(pupil.unrecognised, "ligne non reconnue", "lignes non reconnues");
  }
  const bool played = pupil.games > 0;
  const std::optional<double> average = pupil.recentAverage();
  Row row(kColumns);
  row[kName] = pupil.name;
  row[kLevel] = levelText(pupil.level);
  row[kGames] = std::to_string(pupil.games);
  row[kLastGame] = dateText(pupil.lastDate, style);
  row[kAverage] = average ? frenchDecimal(*average) : "";
  // Best stays empty for a pupil with no games, rather than showing whatever pupil.best holds.
  row[kBest] = played ? std::to_string(pupil.best) : "";
  row[kGained] = std::to_string(pupil.levelsGained());
  // A file that cannot be read says so in Remarques already.
  row[kFollowUp] = followUp.has(Concern::FileProblem) ? "" : concernLabels(followUp);
  row[kRemarks] = remark;
  fillSteps(row, pupil.steps);
  return row;
}

Row classRow(const ClassSummary& summary, const FollowUpList& followUps, DateStyle style,
             const std::optional<Date>& since) {
  Row row(kColumns);
  row[kName] = "Classe (" + plural(summary.pupils, "élève", "élèves") + ")";
  row[kLevel] = summary.averageLevel ? frenchDecimal(*summary.averageLevel) : "";
  row[kGames] = std::to_string(summary.games);
  row[kLastGame] = dateText(summary.lastDate, style);
  row[kAverage] = summary.recentAverage ? frenchDecimal(*summary.recentAverage) : "";
  row[kBest] = summary.games > 0 ? std::to_string(summary.best) : "";
  row[kGained] = std::to_string(summary.levelsGained);
  row[kFollowUp] = followUpCount(followUps);
  // Remarks gather the count of unreadable pupils and then the first counted day, with " ; "
  // between them only when both are present.
  if (summary.unreadable > 0) row[kRemarks] = plural(summary.unreadable, "élève à vérifier", "élèves à vérifier");
  if (since) {
    if (!row[kRemarks].empty()) row[kRemarks] += " ; ";
    row[kRemarks] += "parties comptées depuis le " + dateText(since, style);
  }
  fillSteps(row, summary.steps);
  return row;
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
  // g_utf8_make_valid returns a newly allocated copy in which invalid bytes become U+FFFD; it is
  // freed after the result has been copied out of it.
  gchar* valid = g_utf8_make_valid(withoutNul.data(), static_cast<gssize>(withoutNul.size()));
  std::string result;
  if (!noControls) {
    result = valid;
  } else {
    // With noControls the string is walked code point by code point. Control characters, line
    // feeds and escapes among them, become U+FFFD and everything else is copied byte for byte.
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
  // The text is walked one UTF-8 character at a time. Zero-width characters add nothing and wide
  // ones add two, so "élève" takes 5 columns although it is 7 bytes.
  for (const gchar* p = text.data(); p < end; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    if (g_unichar_iszerowidth(c)) continue;
    width += g_unichar_iswide(c) ? 2 : 1;
  }
  return width;
}

namespace {

bool terminalIsUtf8() {
  const char* charset = nullptr;
  // g_get_charset returns TRUE when the locale's character set is UTF-8. The name it hands back is
  // not needed here.
  return g_get_charset(&charset);
}

// One character the locale's set lacks, spelt in ASCII: GLib's transliteration
// ("é" to "e", "«" to "<<"), or "?" when it has none.
std::string asciiFor(const gchar* character, std::size_t length) {
  const std::string one(character, length);
  gchar* ascii = g_str_to_ascii(one.c_str(), "C");
  std::string out = ascii ? ascii : "?";
  g_free(ascii);
  return out;
}

}  // namespace

std::string forTerminal(std::string_view text) {
  std::string valid = displayable(text, true);
  if (terminalIsUtf8()) return valid;
  const char* charset = nullptr;
  g_get_charset(&charset);
  std::string out;
  // ASCII bytes are copied unchanged. Each multibyte character is converted on its own, so a
  // single character the charset lacks becomes its ASCII spelling instead of making the whole
  // conversion fail.
  for (const gchar* p = valid.c_str(); *p; p = g_utf8_next_char(p)) {
    const std::size_t length = static_cast<std::size_t>(g_utf8_next_char(p) - p);
    if (length == 1) {
      out += *p;
      continue;
    }
    gsize written = 0;
    gchar* converted = g_convert(p, static_cast<gssize>(length), charset, "UTF-8", nullptr, &written, nullptr);
    if (converted) {
      out.append(converted, written);
      g_free(converted);
    } else {
      out += asciiFor(p, length);
    }
  }
  return out;
}

std::size_t terminalWidth(std::string_view text) {
  // Outside UTF-8 the text has already been through forTerminal, so its byte count is its column
  // count.
  return terminalIsUtf8() ? displayWidth(text) : text.size();  // the legacy sets are one byte a column
}

std::string fitWidth(const std::string& text, std::size_t width) {
  if (terminalWidth(text) <= width) return text;
  const bool utf8 = terminalIsUtf8();
  const std::string mark = utf8 ? "…" : ".";
  std::string out;
  std::size_t used = 0;
  for (const gchar* p = text.c_str(); *p;) {
    const gchar* next = utf8 ? g_utf8_next_char(p) : p + 1;
    const std::string piece(p, static_cast<std::size_t>(next - p));
    const std::size_t w = terminalWidth(piece);
    // One column is kept for the mark. For width 5 and "Mathilde", the loop keeps "Math" (the next
    // letter would need 4 + 1 + 1 = 6) and returns "Math…". Width 0 returns the mark alone.
    if (used + w + 1 > width) break;
    out += piece;
    used += w;
    p = next;
  }
  return out + mark;
}

std::string wrapText(const std::string& text, std::size_t width, const std::string& indent) {
  // The text's own leading spaces stay: they indent its first line.
  const std::size_t lead = std::min(text.find_first_not_of(' '), text.size());
  std::string out, line = text.substr(0, lead);
  bool empty = true;  // no word on this line yet
  std::size_t start = lead;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    start = end + 1;
    // Runs of spaces give empty words, which are skipped, so they collapse to a single space.
    if (word.empty()) continue;
    // The test is skipped on an empty line, so a word wider than width still gets a line of its
    // own, uncut. With width 10 and indent "  ", "un deux trois" gives "un deux\n  trois\n".
    if (!empty && terminalWidth(line) + 1 + terminalWidth(word) > width) {
      out += line + "\n";
      line = indent;
      empty = true;
    }
    if (!empty) line += ' ';
    line += word;
    empty = false;
  }
  return out + line + "\n";
}

namespace {

// Two lines of headings: a number's column is as wide as its longer word.
const char* const kHeadings[2][kRemarks] = {
    {"Élève", "Niveau", "Parties", "Dernière", "Moyenne", "Meilleure", "Niveaux", ""},
    {"", "", "", "partie", "5 dern.", "partie", "gagnés", ""}};
constexpr std::size_t kGap = 2;

}  // namespace

// Only the columns before kFollowUp are drawn. À suivre and Remarques are listed after the table.
TerminalTable::TerminalTable(std::size_t longestName, std::size_t width) : widths_(kFollowUp, 0) {
  std::size_t fixed = 0;
  for (std::size_t column = kLevel; column < kFollowUp; ++column) {
    for (const auto& heading : kHeadings)
      widths_[column] = std::max(widths_[column], terminalWidth(forTerminal(heading[column])));
    if (column == kLastGame) widths_[column] = std::max<std::size_t>(widths_[column], 10);  // 31/12/2026
    fixed += widths_[column] + kGap;
  }
  // With these headings the number columns take 6+7+10+7+9+7 plus six gaps of 2, so fixed is 58.
  // At width 80 the name gets up to 22 columns. Below 70 the name still keeps 12 columns, and a
  // row then runs past width.
  const std::size_t room = width > fixed + 12 ? width - fixed : 12;
  widths_[kName] = std::clamp<std::size_t>(longestName, 5, room);
  width_ = widths_[kName] + fixed;
}

std::string TerminalTable::row(const Row& cells) const {
  std::string text;
  for (std::size_t i = 0; i < kFollowUp; ++i) {
    // Only the name is cut. A wider cell in another column gets no padding and pushes the rest of
    // the row right.
    const std::string cell = i == kName ? fitWidth(forTerminal(cells[i]), widths_[i]) : forTerminal(cells[i]);
    const std::size_t used = terminalWidth(cell);
    const std::string pad(widths_[i] > used ? widths_[i] - used : 0, ' ');
    if (i > 0) text += std::string(kGap, ' ');
    text += isNumberColumn(i) ? pad + cell : cell + pad;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text + "\n";
}

std::string TerminalTable::header() const {
  std::string out;
  // Both heading lines go through row(), so they are padded and aligned exactly like the data. The
  // cells vector is kColumns long so row() can index it as it would a real row.
  for (const auto& heading : kHeadings) {
    Row cells(kColumns);
    for (std::size_t i = 0; i < kFollowUp; ++i) cells[i] = heading[i];
    out += row(cells);
  }
  return out + rule();
}

std::string TerminalTable::rule() const {
  std::string line;
  // In UTF-8 the dash is three bytes but one column, so width_ dashes span width_ columns.
  const std::string dash = terminalIsUtf8() ? "─" : "-";
  for (std::size_t i = 0; i < width_; ++i) line += dash;
  return line + "\n";
}

}  // namespace bilan
