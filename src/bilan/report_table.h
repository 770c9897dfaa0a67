#pragma once
// The class table, one row per pupil and a last row for the class, as text cells
// shared by the terminal, the CSV file and the page; and the terminal's own layout.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bilan/follow_up.h"
#include "bilan/french.h"
#include "bilan/pupil_report.h"

namespace bilan {

enum class DateStyle { French, Iso };

using Row = std::vector<std::string>;

// The columns after kRemarks (what the record of answers says) are the CSV
// file's; the page and the terminal say it in their own block.
enum Column : std::size_t {
  kName, kLevel, kGames, kLastGame, kAverage, kBest, kGained, kFollowUp, kRemarks,
  kChecks, kFirstJumpErrors, kSecondJumpErrors, kThirdJumpErrors, kDifferenceErrors, kBlocking, kColumns
};

// Élève, Niveau, Parties, Dernière partie, Moyenne des 5 dernières parties,
// Meilleure partie, Niveaux gagnés, À suivre, Remarques, Exercices vérifiés, the
// share of errors at each step, Ce qui bloque.
const Row& tableHeader();
// Columns holding numbers (aligned right, sorted as numbers).
bool isNumberColumn(std::size_t column);

Row pupilRow(const PupilReport& pupil, const FollowUp& followUp, DateStyle style);
// since: the first day counted, said in the remarks.
Row classRow(const ClassSummary& summary, const FollowUpList& followUps, DateStyle style,
             const std::optional<Date>& since = std::nullopt);
// "fini" for a pupil who passed the last level, the number otherwise: the same
// word in every output.
std::string levelText(const std::optional<std::int32_t>& level);
// "5 signalements, 2 bonnes nouvelles".
std::string followUpCount(const FollowUpList& followUps);

// Text made safe to show: valid UTF-8 (bad bytes become U+FFFD) and, when
// noControls, control characters replaced too (a name may hold a line feed or an
// escape sequence that would redraw the terminal).
std::string displayable(std::string_view text, bool noControls);

// Columns the text takes on a terminal: wide (East Asian) characters count two,
// combining marks and other zero-width characters none. Valid UTF-8 expected.
std::size_t displayWidth(std::string_view text);

// Text for the terminal: displayable, then in the locale's character set. Where
// that set lacks a character (LC_ALL=C is plain ASCII), a close ASCII spelling
// stands in ("élève" reads "eleve"), never a row of question marks.
std::string forTerminal(std::string_view text);
// Columns taken by text that forTerminal gave.
std::size_t terminalWidth(std::string_view text);
// At most width columns, a cut shown by "…" (or "." outside UTF-8).
std::string fitWidth(const std::string& text, std::size_t width);
// Words of text, wrapped at width columns; lines after the first get indent.
std::string wrapText(const std::string& text, std::size_t width, const std::string& indent);

// The table on a terminal: the numbers' columns have fixed widths and narrow
// two-line headings, the name takes what is left of the width (a longer name is
// cut), so a row never wraps. Remarks and the pupils to follow are listed after it.
class TerminalTable {
 public:
  // longestName: the widest name column cell, the class row's included.
  TerminalTable(std::size_t longestName, std::size_t width);
  std::string header() const;
  std::string rule() const;
  std::string row(const Row& cells) const;  // cells as pupilRow and classRow give them
  std::size_t width() const { return width_; }

 private:
  std::vector<std::size_t> widths_;
  std::size_t width_;
};

}  // namespace bilan
