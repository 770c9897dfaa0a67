#pragma once
// Producing the report: the class folder read pupil by pupil, each pupil handed to
// every output asked for as soon as it is read, then the class summaries. Memory
// holds one pupil at a time (and the list of names), whatever the class's size.
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "bilan/html_page.h"

namespace bilan {

struct ReportRequest {
  std::string folder;  // the class folder, ending in "/"
  std::optional<Date> since;
  FollowUpRules rules;
  std::optional<std::string> pupilsCsv, gamesCsv, html;  // "-": standard output
  bool table{true};            // the table on the terminal
  std::size_t terminalWidth{80};
  PageInfo page;               // rules and since are copied in from above
};

// Writes every output asked for, each whole or not at all; the table goes to
// terminal. Returns the files written (standard output left out). Throws
// std::runtime_error with a French message when an output cannot be written.
std::vector<std::string> produceReport(const ReportRequest& request, std::ostream& terminal);

// One pupil's page for the family, written whole into request.html. The pupil is
// one of the folder's, as pupilNames lists them: the caller checks it.
// Throws std::runtime_error with a French message when it cannot be written.
void produceFamilyPage(const ReportRequest& request, const std::string& pupil);

// The table's epilogue on the terminal: the pupils to follow (a few per group),
// then the lines not understood.
std::string terminalFollowUps(const FollowUpList& list, const FollowUpRules& rules, std::size_t width);
// Then what the record of answers says: the class's shares of errors at each step,
// the pupils by the step that dominates, those without a record.
std::string terminalSteps(const StepList& list, const ClassSummary& summary, std::size_t width);

}  // namespace bilan
