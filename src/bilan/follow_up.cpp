/*
 * Sorts one pupil into follow-up groups and words those groups in French for the page. assess sets
 * the flags and stores the numbers that concernReason later prints, so a reason is only meaningful
 * for a concern that assess flagged. FollowUpList collects a class: it counts every flagged pupil
 * in each group but keeps a name and reason only for the first kListedPerGroup. flags and goodNews
 * add up group counts, so a pupil in two groups counts twice.
 */
#include "bilan/follow_up.h"

#include "bilan/french.h"

namespace bilan {

// A default FollowUp, with no flag set, gives false.
bool FollowUp::any() const {
  for (bool concern : concerns)
    if (concern) return true;
  return false;
}

FollowUp assess(const PupilReport& pupil, const FollowUpRules& rules) {
  FollowUp f;
  // Concerns are indexed by the enum's value, so the order of Concern must match the slots of the
  // kConcerns-long array.
  auto set = [&f](Concern concern) { f.concerns[static_cast<std::size_t>(concern)] = true; };
  if (!pupil.problem.empty()) {
    set(Concern::FileProblem);
    // The early return leaves idleDays, level and average at their defaults, so FileProblem is the
    // only flag such a pupil can carry.
    return f;  // half a file says nothing reliable about the pupil
  }
  if (!pupil.lastDate) {
    set(Concern::NeverPlayed);
  } else {
    // Whole days from the last game to today: with idleDays 14, a game 14 days ago flags Idle and
    // one 13 days ago does not. A last date after today gives a negative count and never flags.
    const long days = dayNumber(rules.today) - dayNumber(*pupil.lastDate);
    if (days >= rules.idleDays) {
      f.idleDays = days;
      set(Concern::Idle);
    }
  }
  const LevelRun& run = pupil.run;
  // Copied even when neither Struggling nor Stuck is set; concernReason reads it only for those
  // two.
  f.level = run.level;
  // The mean must be strictly under half the passing score, and only once enough games are
  // averaged; a mean exactly at half does not flag.
  if (run.averaged() >= kStrugglingMinGames && *run.average() < kStrugglingBelow) {
    f.average = *run.average();
    f.averagedGames = run.averaged();
    set(Concern::Struggling);
  }
  // A single pass anywhere in the run clears Stuck, however many games it has.
  if (run.games >= kStuckGames && run.passed == 0) {
    f.stuckGames = run.games;
    set(Concern::Stuck);
  }
  if (pupil.lastPass) {
    const long since = dayNumber(rules.today) - dayNumber(pupil.lastPass->date);
    // since >= 0 ignores a pass dated after today; with kMovedUpDays 7, passes 0 to 6 days old
    // flag, a 7-day-old one does not.
    if (since >= 0 && since < kMovedUpDays) {
      f.movedUpBy = *pupil.lastPass;
      set(Concern::MovedUp);
    }
  }
  // An empty pupil.level compares unequal, so a pupil with no level is never Finished.
  if (pupil.level == niveauMax + 1) set(Concern::Finished);
  return f;
}

std::string concernHeading(Concern concern, const FollowUpRules& rules) {
  switch (concern) {
    case Concern::Idle: return "Sans partie depuis " + std::to_string(rules.idleDays) + " jours";
    case Concern::Struggling: return "En difficulté";
    case Concern::Stuck: return "Bloqué·es à un niveau";
    case Concern::MovedUp: return "Viennent de réussir un niveau";
    case Concern::FileProblem: return "Fichiers à vérifier";
    case Concern::NeverPlayed: return "Jamais joué";
    // The final return only runs for a value outside the enum.
    case Concern::Finished: return "Ont fini les " + std::to_string(niveauMax) + " niveaux";
  }
  return "";
}

std::string concernRule(Concern concern, const FollowUpRules& rules) {
  switch (concern) {
    case Concern::Idle:
      return "aucune partie depuis " + std::to_string(rules.idleDays) + " jours ou plus";
    case Concern::Struggling:
      // Built from the same constants assess tests, so changing a threshold in follow_up.h changes
      // this sentence too.
      return "moins de " + frenchNumber(kStrugglingBelow) + " points en moyenne sur les " +
             std::to_string(kAverageGames) + " dernières parties au même niveau (au moins " +
             std::to_string(kStrugglingMinGames) + "), la moitié des " + std::to_string(passingScore) +
             " qui font passer le niveau";
    case Concern::Stuck:
      return std::to_string(kStuckGames) + " parties ou plus de suite au même niveau sans atteindre " +
             std::to_string(passingScore) + " points";
    case Concern::MovedUp:
      return "une partie de " + std::to_string(passingScore) + " points ou plus ces " +
             std::to_string(kMovedUpDays) + " derniers jours, qui fait passer au niveau suivant";
    case Concern::FileProblem:
      return "le fichier de l'élève ne se lit pas en entier";
    case Concern::NeverPlayed:
      return "inscrit·e, sans aucune partie";
    case Concern::Finished:
      return "le niveau " + std::to_string(niveauMax) + " est réussi, bravo";
  }
  return "";
}

std::string concernReason(Concern concern, const FollowUp& f, const PupilReport& pupil) {
  switch (concern) {
    case Concern::Idle:
      // idleDays is set only when assess flagged Idle; call this only for flagged concerns.
      return std::to_string(*f.idleDays) + " jours";
    case Concern::Struggling:
      // One decimal with a comma: an average of 3.84 at level 2 reads "3,8 points au niveau 2".
      return frenchDecimal(f.average) + " points au niveau " + std::to_string(f.level);
    case Concern::Stuck:
      return std::to_string(f.stuckGames) + " parties au niveau " + std::to_string(f.level);
    case Concern::MovedUp:
      // The level the game passed, not the one it leads to.
      return "a réussi le niveau " + std::to_string(f.movedUpBy.level) + " le " + frenchDate(f.movedUpBy.date);
    case Concern::FileProblem:
      return pupil.problem;
    case Concern::NeverPlayed:
    case Concern::Finished:
      return "";  // the group's name says it all
  }
  return "";
}

std::string concernLabels(const FollowUp& f) {
  // Words that need no agreement: a pupil's gender is nowhere in the files.
  static const char* labels[kConcerns] = {"sans partie", "en difficulté", "bloqué·e", "niveau réussi",
                                          "fichier", "jamais joué", "fini"};
  std::string out;
  // Walks the display order, not the enum order: a pupil both idle and struggling gets "en
  // difficulté, sans partie".
  for (const Concern concern : kConcernOrder) {
    const std::size_t i = static_cast<std::size_t>(concern);
    if (!f.concerns[i]) continue;
    if (!out.empty()) out += ", ";
    out += labels[i];
  }
  return out;
}

void FollowUpList::add(const PupilReport& pupil, const FollowUp& followUp) {
  for (std::size_t i = 0; i < kConcerns; ++i) {
    if (!followUp.concerns[i]) continue;
    ++counts[i];
    // The count always grows, but the entry is kept only while the group holds fewer than
    // kListedPerGroup, so the 51st pupil is counted and not listed.
    if (listed[i].size() < kListedPerGroup)
      listed[i].push_back({pupil.name, concernReason(static_cast<Concern>(i), followUp, pupil)});
  }
}

std::size_t FollowUpList::flags() const {
  std::size_t sum = 0;
  for (std::size_t i = 0; i < kConcerns; ++i)
    if (!isGoodNews(static_cast<Concern>(i)) && static_cast<Concern>(i) != Concern::FileProblem) sum += counts[i];
  return sum;
}

std::size_t FollowUpList::goodNews() const {
  return counts[static_cast<std::size_t>(Concern::MovedUp)] + counts[static_cast<std::size_t>(Concern::Finished)];
}

bool FollowUpList::empty() const {
  // Good news and file problems count too, so a class with one level passed is not empty.
  for (std::size_t count : counts)
    if (count) return false;
  return true;
}

}  // namespace bilan
