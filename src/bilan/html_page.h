#pragma once
// The page: one self-contained HTML file (no network, no other file) that answers
// first who needs the teacher's eye, then shows the class table (sortable by a
// click on a heading, with a few lines of script; it reads and prints the same
// without), then the pupils' charts, drawn here as SVG text. Written pupil by
// pupil: the parts that come after the summary wait in spools on disk.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bilan/follow_up.h"
#include "bilan/output_file.h"
#include "bilan/pupil_report.h"

namespace bilan {

// Text for HTML content or an attribute value: &, <, >, " and ' escaped, bad
// UTF-8 and control characters replaced.
std::string htmlEscape(std::string_view text);

// The fill colour of a level in every chart (levels outside the table share grey).
const char* levelColour(std::int32_t level);

// Pupils per level (the level line of their files), one bar per level.
std::string classChartSvg(const ClassSummary& summary);

// Points per game, coloured by the level played, with the bar of the points that
// pass a level and a legend of every level drawn. A long history is drawn one bar
// per week, or per month, each the mean of its games.
std::string pupilChartSvg(const PupilReport& pupil);

struct PageInfo {
  std::string className;  // may be empty
  std::string folder;     // the class folder, in full
  std::string madeOn;     // the day of the report, in French
  std::optional<Date> since;
  FollowUpRules rules;
  bool details{true};     // the pupils' charts after the table
};

// The "À suivre" block: each group of pupils with its rule and their reasons.
std::string followUpBlock(const FollowUpList& list, const FollowUpRules& rules);
// One row of the table, with the values its columns sort by.
std::string tableRow(const PupilReport& pupil, const FollowUp& followUp);
// "Ce qui bloque": the rule, the class's shares of errors at each step, the pupils
// by the step that dominates, those without a record.
std::string stepsBlock(const StepList& list, const ClassSummary& summary);
// One pupil's shares of errors, and the sentence when one step dominates.
std::string stepsOfPupil(const PupilReport& pupil);
// One pupil's part after the table: the chart and what the file holds beside it.
std::string pupilSection(const PupilReport& pupil);

class HtmlPage {
 public:
  HtmlPage(OutputFile& out, PageInfo info);
  void pupil(const PupilReport& pupil, const FollowUp& followUp);
  // Writes the whole page into out, the spools in place.
  void finish(const ClassSummary& summary, const FollowUpList& followUps, const StepList& steps);

 private:
  OutputFile& out_;
  PageInfo info_;
  Spool table_;
  std::unique_ptr<Spool> details_;
  std::size_t rows_{0};  // each row's place in the folder's order, for sorting back
};

}  // namespace bilan
