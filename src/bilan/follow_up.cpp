#include "bilan/follow_up.h"

#include "bilan/french.h"

namespace bilan {

bool FollowUp::any() const {
  for (bool concern : concerns)
    if (concern) return true;
  return false;
}

FollowUp assess(const PupilReport& pupil, const FollowUpRules& rules) {
  FollowUp f;
  auto set = [&f](Concern concern) { f.concerns[static_cast<std::size_t>(concern)] = true; };
  if (!pupil.problem.empty()) {
    set(Concern::FileProblem);
    return f;  // half a file says nothing reliable about the pupil
  }
  if (!pupil.lastDate) {
    f.neverPlayed = true;
    set(Concern::Idle);
  } else {
    const long days = dayNumber(rules.today) - dayNumber(*pupil.lastDate);
    if (days >= rules.idleDays) {
      f.idleDays = days;
      set(Concern::Idle);
    }
  }
  const LevelRun& run = pupil.run;
  f.level = run.level;
  if (run.averaged() >= kStrugglingMinGames && *run.average() < kStrugglingBelow) {
    f.average = *run.average();
    f.averagedGames = run.averaged();
    set(Concern::Struggling);
  }
  if (run.games >= kStuckGames && run.passed == 0) {
    f.stuckGames = run.games;
    set(Concern::Stuck);
  }
  if (pupil.lastPass) {
    const long since = dayNumber(rules.today) - dayNumber(pupil.lastPass->date);
    if (since >= 0 && since < kMovedUpDays) {
      f.movedUpBy = *pupil.lastPass;
      set(Concern::MovedUp);
    }
  }
  return f;
}

std::string concernHeading(Concern concern, const FollowUpRules& rules) {
  switch (concern) {
    case Concern::Idle: return "Sans partie depuis " + std::to_string(rules.idleDays) + " jours";
    case Concern::Struggling: return "En difficulté";
    case Concern::Stuck: return "Bloqués à un niveau";
    case Concern::MovedUp: return "Viennent de passer un niveau";
    case Concern::FileProblem: return "Fichiers à vérifier";
  }
  return "";
}

std::string concernRule(Concern concern, const FollowUpRules& rules) {
  switch (concern) {
    case Concern::Idle:
      return "aucune partie depuis " + std::to_string(rules.idleDays) + " jours ou plus, ou jamais joué";
    case Concern::Struggling:
      return "moins de " + frenchNumber(kStrugglingBelow) + " points en moyenne sur les " +
             std::to_string(kAverageGames) + " dernières parties au même niveau (au moins " +
             std::to_string(kStrugglingMinGames) + "), la moitié des " + std::to_string(passingScore) +
             " qui font passer le niveau";
    case Concern::Stuck:
      return std::to_string(kStuckGames) + " parties ou plus de suite au même niveau sans atteindre " +
             std::to_string(passingScore) + " points";
    case Concern::MovedUp:
      return "un niveau réussi ces " + std::to_string(kMovedUpDays) + " derniers jours";
    case Concern::FileProblem:
      return "le fichier de l'élève ne se lit pas en entier";
  }
  return "";
}

std::string concernReason(Concern concern, const FollowUp& f, const PupilReport& pupil) {
  switch (concern) {
    case Concern::Idle:
      return f.neverPlayed ? "jamais joué" : std::to_string(*f.idleDays) + " jours";
    case Concern::Struggling:
      return frenchDecimal(f.average) + " points au niveau " + std::to_string(f.level);
    case Concern::Stuck:
      return std::to_string(f.stuckGames) + " parties au niveau " + std::to_string(f.level);
    case Concern::MovedUp: {
      const std::int32_t to = f.movedUpBy.level + 1;
      return (to > niveauMax ? std::string("les ") + std::to_string(niveauMax) + " niveaux finis"
                               : "niveau " + std::to_string(to)) +
             " le " + frenchDate(f.movedUpBy.date);
    }
    case Concern::FileProblem:
      return pupil.problem;
  }
  return "";
}

std::string concernLabels(const FollowUp& f) {
  static const char* labels[kConcerns] = {"inactif", "en difficulté", "bloqué", "a monté", "fichier"};
  std::string out;
  for (std::size_t i = 0; i < kConcerns; ++i) {
    if (!f.concerns[i]) continue;
    if (!out.empty()) out += ", ";
    out += i == 0 && f.neverPlayed ? "jamais joué" : labels[i];
  }
  return out;
}

void FollowUpList::add(const PupilReport& pupil, const FollowUp& followUp) {
  for (std::size_t i = 0; i < kConcerns; ++i) {
    if (!followUp.concerns[i]) continue;
    ++counts[i];
    if (listed[i].size() < kListedPerGroup)
      listed[i].push_back({pupil.name, concernReason(static_cast<Concern>(i), followUp, pupil)});
  }
}

bool FollowUpList::empty() const {
  for (std::size_t count : counts)
    if (count) return false;
  return true;
}

}  // namespace bilan
