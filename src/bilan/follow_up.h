#pragma once
// Who needs the teacher's eye, pupil by pupil, with the reason in plain French:
// pupils who stopped playing or never played, who stay far under the passing score
// at their level, who are stuck at one level; and the good news: who just passed a
// level, who finished them all.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "bilan/pupil_report.h"

namespace bilan {

// A pupil is idle after this many days without a game (--inactif-depuis).
constexpr int kDefaultIdleDays = 14;
// Struggling: the mean of the last kAverageGames games at the level played last,
// over at least kStrugglingMinGames of them, under half the passing score.
constexpr std::size_t kStrugglingMinGames = 3;
constexpr double kStrugglingBelow = passingScore / 2.0;
// Stuck: this many games in a row at one level without reaching the passing score.
constexpr std::size_t kStuckGames = 15;
// Moved up: a level passed within this many days.
constexpr int kMovedUpDays = 7;

struct FollowUpRules {
  Date today;
  int idleDays{kDefaultIdleDays};
};

enum class Concern { Idle, Struggling, Stuck, MovedUp, FileProblem, NeverPlayed, Finished };
constexpr std::size_t kConcerns = 7;

// Passing a level and finishing them all are good news, not something to watch.
constexpr bool isGoodNews(Concern concern) { return concern == Concern::MovedUp || concern == Concern::Finished; }

// The order the groups are shown in: what to watch first, the good news last.
constexpr std::array<Concern, kConcerns> kConcernOrder{Concern::Struggling, Concern::Stuck,   Concern::Idle,
                                                       Concern::NeverPlayed, Concern::FileProblem,
                                                       Concern::MovedUp,    Concern::Finished};

struct FollowUp {
  std::array<bool, kConcerns> concerns{};
  std::optional<long> idleDays;  // days since the last game, when idle
  std::int32_t level{0};          // the level of the struggling or stuck run
  double average{0};              // struggling: the mean of its last games
  std::size_t averagedGames{0};
  std::size_t stuckGames{0};
  Game movedUpBy;                 // moved up: the game that passed

  bool has(Concern concern) const { return concerns[static_cast<std::size_t>(concern)]; }
  bool any() const;
};

FollowUp assess(const PupilReport& pupil, const FollowUpRules& rules);

// The name of a group: "En difficulté".
std::string concernHeading(Concern concern, const FollowUpRules& rules);
// The rule that puts a pupil in the group, written on the page.
std::string concernRule(Concern concern, const FollowUpRules& rules);
// Why this pupil is in the group, in a few words after the name: "3,8 points au
// niveau 2"; empty when the group says it all (finished).
std::string concernReason(Concern concern, const FollowUp& followUp, const PupilReport& pupil);
// The short label of the table's "À suivre" column: "sans partie, en difficulté".
std::string concernLabels(const FollowUp& followUp);

// The groups, filled pupil by pupil. Each keeps the first kListedPerGroup pupils
// with their reasons and counts the others, so a school's folder stays small.
constexpr std::size_t kListedPerGroup = 50;

struct FollowUpList {
  struct Entry {
    std::string name;
    std::string reason;
  };
  std::array<std::vector<Entry>, kConcerns> listed;
  std::array<std::size_t, kConcerns> counts{};

  void add(const PupilReport& pupil, const FollowUp& followUp);
  bool empty() const;
  // Pupils in the groups to watch (each group counted), and in the good news.
  std::size_t flags() const;
  std::size_t goodNews() const;
};

}  // namespace bilan
