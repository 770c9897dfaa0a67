#pragma once
// The class table, one row per pupil and a last row for the class, as text cells
// shared by the terminal, the CSV file and the page.
#include <string>
#include <string_view>
#include <vector>

#include "bilan/pupil_report.h"

namespace bilan {

enum class DateStyle { French, Iso };

using Row = std::vector<std::string>;

// Élève, Niveau, Parties, Dernière partie, Moyenne des 5 dernières parties,
// Meilleure partie, Niveaux gagnés, Remarques.
const Row& tableHeader();
// Columns holding numbers (aligned right on the terminal).
bool isNumberColumn(std::size_t column);

Row pupilRow(const PupilReport& pupil, DateStyle style);
Row classRow(const ClassSummary& summary, DateStyle style);

// 8.4 as "8,4": one decimal, French comma.
std::string frenchDecimal(double value);

// Text made safe to show: valid UTF-8 (bad bytes become U+FFFD) and, when
// noControls, control characters replaced too (a name may hold a line feed or an
// escape sequence that would redraw the terminal).
std::string displayable(std::string_view text, bool noControls);

// Columns the text takes on a terminal: wide (East Asian) characters count two,
// combining marks and other zero-width characters none. Valid UTF-8 expected.
std::size_t displayWidth(std::string_view text);

// The table aligned for a terminal, then the lines not understood, quoted.
std::string terminalTable(const std::vector<PupilReport>& pupils, const ClassSummary& summary);

}  // namespace bilan
