#pragma once
// Where a pupil goes wrong on the Z, from the record of answers: the errors at each
// step (the three jumps and the difference), their shares, and the step that
// dominates when one does, with what to practise.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "rules/answer_record.h"

namespace bilan {

struct Date;

// A step dominates when it holds more than half of the errors, counted over at
// least this many errors (fewer say nothing yet).
constexpr std::size_t kDominantMinErrors = 5;

struct StepErrors {
  std::size_t checks{0};  // exercises checked, right or wrong
  std::array<std::size_t, zStepCount> errors{};
  bool unreadable{false};  // the record exists but could not be read

  // A game's checks, their errors counted as rules/answer_record.h's stepErrors
  // says: a wrong jump is an error at that jump; a wrong difference is an error of
  // the addition only when the three jumps were right.
  void add(const GameTally& tally);
  void add(const StepErrors& other);
  std::size_t total() const;
  bool recorded() const { return checks > 0; }
  // The step's part of the errors, from 0 to 1; none without errors.
  std::optional<double> share(ZStep step) const;
  std::optional<ZStep> dominant() const;
};

// Reads the record of the pupil `name` of the class folder: the checks made on
// or after `since`. A record that cannot be read comes back marked unreadable.
StepErrors readSteps(const std::string& folder, const std::string& name, const std::optional<Date>& since);

// "premier saut", "deuxième saut", "troisième saut", "la différence".
std::string stepName(ZStep step);
// The box's own words: "jusqu'à la dizaine", "les dizaines", ...
std::string stepWords(ZStep step);
// "au premier saut", "à la différence".
std::string atStep(ZStep step);
// What to practise, for the teacher: "travailler les compléments à la dizaine".
std::string stepAdvice(ZStep step);
// The same, for a family: a sentence or two with an example.
std::string stepAdviceForParents(ZStep step);
// "Léa se trompe surtout au premier saut : travailler les compléments à la dizaine."
std::string stepSentence(const std::string& who, ZStep step);
// The rules of the diagnosis, written on the page.
std::string stepRule();
// "premier saut 70 %, deuxième saut 10 %, ..." (non-breaking spaces before "%").
std::string stepShares(const StepErrors& errors);
// "Ce qui bloque" cell: the dominant step, "aucune étape ne domine", "pas assez
// d'erreurs", or "pas de réponses enregistrées".
std::string stepVerdict(const StepErrors& errors);

// The pupils grouped by the step that dominates their errors, those with no record
// of answers, the first kListedPerStep of each kept by name.
constexpr std::size_t kListedPerStep = 50;

struct StepList {
  struct Entry {
    std::string name;
    int percent{0};  // the dominant step's share
  };
  std::array<std::vector<Entry>, zStepCount> listed;
  std::array<std::size_t, zStepCount> counts{};
  std::vector<std::string> withoutRecord;
  std::size_t withoutRecordCount{0};

  void add(const std::string& name, const StepErrors& errors);
};

}  // namespace bilan
