#pragma once
// One pupil on one A4 page, for the family: the level, the games and their chart,
// what goes well and what to practise, in words for parents.
#include <string>

#include "bilan/follow_up.h"
#include "bilan/html_page.h"
#include "bilan/pupil_report.h"

namespace bilan {

// The whole page, a self-contained HTML file (no script, no other file).
std::string familyPage(const PupilReport& pupil, const FollowUp& followUp, const PageInfo& info);

}  // namespace bilan
