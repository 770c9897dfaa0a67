/*
 * Counts a pupil's errors at each step of the Z from the record of answers, and turns those counts
 * into shares, a dominant step and French wording. readSteps streams one pupil's game tallies,
 * filtered by since, into a StepErrors; the same type also sums pupils into a class. share and
 * dominant are computed from the totals. stepVerdict and stepShares word them for the table, and
 * StepList groups the pupils of a class by their dominant step.
 */
#include "bilan/steps.h"

#include <cmath>

#include "bilan/french.h"
#include "bilan/pupil_report.h"
#include "players/answer_records.h"
#include "rules/errors.h"

namespace bilan {

void StepErrors::add(const GameTally& tally) {
  checks += tally.checks;
  for (std::size_t i = 0; i < errors.size(); ++i) errors[i] += tally.errors[i];
}

// Merging two StepErrors adds checks and errors but leaves the unreadable flag as it was.
void StepErrors::add(const StepErrors& other) {
  checks += other.checks;
  for (std::size_t i = 0; i < errors.size(); ++i) errors[i] += other.errors[i];
}

std::size_t StepErrors::total() const {
  std::size_t sum = 0;
  for (const std::size_t count : errors) sum += count;
  return sum;
}

std::optional<double> StepErrors::share(ZStep step) const {
  const std::size_t all = total();
  if (all == 0) return std::nullopt;
  // For errors {7, 1, 1, 1}, the total is 10 and the first jump's share is 0.7.
  return static_cast<double>(errors[static_cast<std::size_t>(step)]) / static_cast<double>(all);
}

std::optional<ZStep> StepErrors::dominant() const {
  const std::size_t all = total();
  if (all < kDominantMinErrors) return std::nullopt;
  for (std::size_t i = 0; i < errors.size(); ++i)
    if (errors[i] * 2 > all) return static_cast<ZStep>(i);
  return std::nullopt;
}

StepErrors readSteps(const std::string& folder, const std::string& name, const std::optional<Date>& since) {
  StepErrors errors;
  try {
    forEachGameTally(folder, name, [&](const GameTally& tally) {
      if (since) {
        Date day;
        // When since is set, a tally whose day cannot be parsed is dropped; without since it is
        // kept.
        if (!parseDate(tally.day, day) || day < *since) return;
      }
      errors.add(tally);
    });
  } catch (const EInOutError&) {
    // Tallies added before the read failed are discarded, so a record that was read only in part
    // counts nothing.
    errors = StepErrors{};
    errors.unreadable = true;
  }
  return errors;
}

std::string stepName(ZStep step) {
  switch (step) {
    case ZStep::FirstJump: return "premier saut";
    case ZStep::SecondJump: return "deuxième saut";
    case ZStep::ThirdJump: return "troisième saut";
    case ZStep::Difference: return "la différence";
  }
  return "";
}

std::string stepWords(ZStep step) {
  switch (step) {
    case ZStep::FirstJump: return "jusqu'à la dizaine";
    case ZStep::SecondJump: return "les dizaines";
    case ZStep::ThirdJump: return "de la dizaine au nombre d'arrivée";
    case ZStep::Difference: return "l'addition des sauts";
  }
  return "";
}

// The difference's name already carries "la", so it takes "à"; every jump takes "au".
std::string atStep(ZStep step) { return step == ZStep::Difference ? "à la différence" : "au " + stepName(step); }

std::string stepAdvice(ZStep step) {
  switch (step) {
    case ZStep::FirstJump: return "travailler les compléments à la dizaine";
    case ZStep::SecondJump: return "travailler les bonds de dizaine en dizaine";
    case ZStep::ThirdJump: return "travailler le passage d'une dizaine au nombre qui la suit";
    case ZStep::Difference: return "travailler l'addition des trois sauts";
  }
  return "";
}

std::string stepAdviceForParents(ZStep step) {
  switch (step) {
    case ZStep::FirstJump:
      return "Le plus difficile est le premier saut : aller d'un nombre à la dizaine suivante. Demandez par "
             "exemple « Combien pour aller de 37 à 40 ? » (3), « de 64 à 70 ? » (6), jusqu'à ce que la réponse "
             "vienne vite.";
    case ZStep::SecondJump:
      return "Le plus difficile est le deuxième saut : compter de dizaine en dizaine. Demandez par exemple "
             "« Combien pour aller de 40 à 90 ? » (50), « de 20 à 110 ? » (90).";
    case ZStep::ThirdJump:
      return "Le plus difficile est le troisième saut : aller d'une dizaine au nombre d'arrivée. Demandez par "
             "exemple « Combien pour aller de 80 à 86 ? » (6), « de 120 à 127 ? » (7).";
    case ZStep::Difference:
      return "Les sauts sont justes, mais leur addition se trompe. Faites ajouter trois nombres simples de tête, "
             "par exemple 3 + 40 + 6 (49), en commençant par les dizaines.";
  }
  return "";
}

std::string stepSentence(const std::string& who, ZStep step) {
  return who + " se trompe surtout " + atStep(step) + " : " + stepAdvice(step) + ".";
}

std::string stepRule() {
  return "Part des erreurs à chaque étape du Z, sur les exercices vérifiés : une erreur de saut compte pour ce "
         "saut ; une différence fausse compte pour l'addition quand les trois sauts étaient justes. Une étape "
         "domine quand elle réunit plus de la moitié des erreurs, sur au moins " +
         std::to_string(kDominantMinErrors) + " erreurs.";
}

std::string stepShares(const StepErrors& errors) {
  std::string out;
  for (int i = 0; i < zStepCount; ++i) {
    const ZStep step = static_cast<ZStep>(i);
    const std::optional<double> share = errors.share(step);
    if (!out.empty()) out += ", ";
    // All four steps are always listed, and a step without any share reads 0 %.
    out += stepName(step) + " " + std::to_string(share ? static_cast<int>(std::lround(*share * 100)) : 0) +
           "\u00A0%";
  }
  return out;
}

std::string stepVerdict(const StepErrors& errors) {
  // Order matters: unreadable first, then no checks, then a dominant step. For example, 12 checks
  // with errors {2, 1, 0, 0} total 3, fewer than 5, so the verdict is "trop peu d'erreurs pour
  // conclure".
  if (errors.unreadable) return "réponses illisibles";
  if (!errors.recorded()) return "pas de réponses enregistrées";
  if (const std::optional<ZStep> step = errors.dominant()) return stepName(*step);
  if (errors.total() < kDominantMinErrors) return "trop peu d'erreurs pour conclure";
  return "aucune étape ne domine";
}

void StepList::add(const std::string& name, const StepErrors& errors) {
  if (errors.unreadable) return;  // said in the pupil's own row, not taken for a pupil without answers
  if (!errors.recorded()) {
    ++withoutRecordCount;
    if (withoutRecord.size() < kListedPerStep) withoutRecord.push_back(name);
    return;
  }
  const std::optional<ZStep> step = errors.dominant();
  // A pupil with a record but no dominant step is counted in no group.
  if (!step) return;
  const std::size_t i = static_cast<std::size_t>(*step);
  // counts takes every pupil, while listed keeps only the first kListedPerStep names of each
  // group.
  ++counts[i];
  if (listed[i].size() < kListedPerStep)
    listed[i].push_back({name, static_cast<int>(std::lround(*errors.share(*step) * 100))});
}

}  // namespace bilan
