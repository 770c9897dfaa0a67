#pragma once
// The printable page: one self-contained HTML file (no script, no network, no
// other file) with the class table and SVG charts written here as text.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bilan/pupil_report.h"

namespace bilan {

// Text for HTML content or an attribute value: &, <, >, " and ' escaped, bad
// UTF-8 and control characters replaced.
std::string htmlEscape(std::string_view text);

// The fill colour of a level in every chart (levels beyond 1 to 9 share grey).
const char* levelColour(std::int32_t level);

// Pupils per level (the level line of their files), one bar per level.
std::string classChartSvg(const std::vector<PupilReport>& pupils);

// Points per game, the last games in order, coloured by the level played, with
// the bar of the points that pass a level.
std::string pupilChartSvg(const PupilReport& pupil);

struct PageInfo {
  std::string folder;  // as given on the command line
  std::string madeOn;  // the day of the report, in French
  std::optional<Date> since;
};

std::string htmlPage(const std::vector<PupilReport>& pupils, const ClassSummary& summary, const PageInfo& info);

}  // namespace bilan
