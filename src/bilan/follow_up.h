#pragma once
// Who needs the teacher's eye, pupil by pupil, with the reason in plain French:
// pupils who stopped playing, who stay far under the passing score at their level,
// who are stuck at one level, and who just moved up.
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

enum class Concern { Idle, Struggling, Stuck, MovedUp, FileProblem };
constexpr std::size_t kConcerns = 5;

struct FollowUp {
  std::array<bool, kConcerns> concerns{};
  std::optional<long> idleDays;  // days since the last game, when idle; none when never played
  bool neverPlayed{false};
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
// Why this pupil is in the group, in a few words after the name: "3,8 points au niveau 2".
std::string concernReason(Concern concern, const FollowUp& followUp, const PupilReport& pupil);
// The short label of the table's "À suivre" column: "inactif, en difficulté".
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
};

}  // namespace bilan
