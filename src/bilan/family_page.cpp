/*
 * Builds the printable page for a pupil's family from the pupil's report and follow-up. familyPage
 * writes the head with a style sized for one A4 page, then a status paragraph, a chart of the
 * games when there are any, two bullet lists from goesWell and toPractise, and a fixed explanation
 * for parents. The pupil's name is HTML-escaped once in familyPage and handed to both list
 * builders, so they insert it as it is. Only the body goes through frenchSpacing; the head and its
 * style sheet are added untouched.
 */
#include "bilan/family_page.h"

#include <vector>

#include "bilan/french.h"
#include "rules/levels.h"

namespace bilan {

namespace {

// Sized to print on one A4 page, margins included, with the chart at its width.
const char* kFamilyStyle = R"(
  @page { size: A4; margin: 14mm 16mm; }
  body { font-family: "Liberation Sans", Arial, sans-serif; color: #222; margin: 1.5em auto; max-width: 178mm;
         font-size: 11pt; line-height: 1.35; }
  h1 { font-size: 1.5em; margin: 0 0 .2em; }
  h2 { font-size: 1.15em; margin: .9em 0 .3em; border-bottom: 1px solid #999; }
  p, ul { margin: .3em 0; }
  ul { padding-left: 1.3em; }
  .info { color: #555; }
  .note { color: #555; font-size: .85em; }
  figure { margin: .4em 0 0; }
  svg { display: block; width: 100%; height: auto; }
  @media print { body { margin: 0; max-width: none; } }
)";

// No escaping here: the callers' pupil name has already been escaped by familyPage.
std::string item(const std::string& text) { return "<li>" + text + "</li>\n"; }

// Each test below is independent, so several points can appear together. If none holds, one
// fallback line keeps the list from being empty.
std::string goesWell(const PupilReport& pupil, const FollowUp& followUp, const std::string& name) {
  std::string out;
  if (pupil.finished())
    out += item(name + " a réussi les " + std::to_string(niveauMax) + " niveaux de Zedix : bravo !");
  if (followUp.has(Concern::MovedUp))
    out += item("Vient de réussir le niveau " + std::to_string(followUp.movedUpBy.level) + ", le " +
                frenchDate(followUp.movedUpBy.date) + ".");
  // Skipped once the pupil has finished, because the first item already says so.
  if (pupil.levelsGained() > 0 && !pupil.finished())
    out += item(plural(pupil.levelsGained(), "niveau réussi", "niveaux réussis") + " (une partie de " +
                std::to_string(passingScore) + " bonnes réponses fait passer au niveau suivant).");
  // Regular play is claimed only when the follow-up has not flagged the pupil as idle.
  if (pupil.games > 0 && !followUp.has(Concern::Idle))
    out += item("Joue régulièrement : la dernière partie date du " + frenchDate(*pupil.lastDate) + ".");
  if (pupil.games > 0) out += item("Meilleure partie : " + plural(static_cast<std::size_t>(pupil.best), "bonne réponse", "bonnes réponses") + ".");
  const StepErrors& steps = pupil.steps;
  // With checks recorded and no error at all, a single line says so. Otherwise per-step shares are
  // used only once the errors reach kDominantMinErrors, so that a few errors do not make every
  // other step look sure.
  if (steps.recorded() && steps.total() == 0) {
    out += item("Aucune erreur sur les " + plural(steps.checks, "exercice vérifié", "exercices vérifiés") + ".");
  } else if (steps.total() >= kDominantMinErrors) {
    // The steps that hold hardly any of the errors are well understood.
    std::vector<std::string> sure;
    // A step is called sure when it holds under a tenth of the errors. For example, 2 of 25 errors
    // gives a share of 0.08, so that step is listed.
    for (int i = 0; i < zStepCount; ++i)
      if (*steps.share(static_cast<ZStep>(i)) < 0.1)
        sure.push_back(stepName(static_cast<ZStep>(i)) + " (" + stepWords(static_cast<ZStep>(i)) + ")");
    if (!sure.empty()) {
      std::string list;
      for (std::size_t i = 0; i < sure.size(); ++i)
        list += (i == 0 ? "" : i + 1 == sure.size() ? " et " : ", ") + sure[i];
      out += item("Presque sans erreur : " + list + ".");
    }
  }
  if (out.empty()) out = item(pupil.games > 0 ? name + " a commencé : chaque partie compte." : "Pas encore de partie.");
  return "<ul>\n" + out + "</ul>\n";
}

// The advice for the dominant step comes first when there is one, then the concerns in a fixed
// order. The fallback line applies only when nothing else was added.
std::string toPractise(const PupilReport& pupil, const FollowUp& followUp, const std::string& name) {
  std::string out;
  if (const std::optional<ZStep> step = pupil.steps.dominant()) out += item(stepAdviceForParents(*step));
  if (followUp.has(Concern::Struggling))
    out += item("Au niveau " + std::to_string(followUp.level) + ", les dernières parties rapportent " +
                frenchDecimal(followUp.average) + " bonnes réponses en moyenne ; il en faut " +
                std::to_string(passingScore) + " pour passer au niveau suivant.");
  if (followUp.has(Concern::Stuck))
    out += item(std::to_string(followUp.stuckGames) + " parties de suite au niveau " + std::to_string(followUp.level) +
                " sans atteindre " + std::to_string(passingScore) + " bonnes réponses : mieux vaut des parties "
                "courtes et fréquentes qu'une longue séance.");
  if (followUp.has(Concern::Idle))
    out += item("Aucune partie depuis " + std::to_string(*followUp.idleDays) +
                " jours : quelques minutes régulières suffisent pour garder l'habitude.");
  if (followUp.has(Concern::NeverPlayed)) out += item(name + " n'a pas encore joué de partie.");
  if (out.empty()) out = item("Rien de particulier : continuer à jouer régulièrement.");
  return "<ul>\n" + out + "</ul>\n";
}

}  // namespace

std::string familyPage(const PupilReport& pupil, const FollowUp& followUp, const PageInfo& info) {
  const std::string name = htmlEscape(pupil.name);
  std::string page = "<!DOCTYPE html>\n<html lang=\"fr\">\n<head>\n<meta charset=\"utf-8\">\n<title>Zedix, bilan " +
                     htmlEscape(ofName(pupil.name)) + "</title>\n<style>" + kFamilyStyle +
                     "</style>\n</head>\n<body>\n";
  // The title and heading use ofName on the raw name, and only its result is escaped.
  std::string body = "<h1>Le bilan " + htmlEscape(ofName(pupil.name)) + " sur Zedix</h1>\n<p class=\"info\">";
  if (!info.className.empty()) body += "Classe " + htmlEscape(info.className) + " — ";
  body += "bilan du " + htmlEscape(info.madeOn);
  if (info.since) body += ", parties depuis le " + frenchDate(*info.since);
  body += "</p>\n<h2>Où en est " + name + "</h2>\n<p>";
  // A read problem takes precedence over finished and level. With neither a problem nor a level,
  // nothing is written here, and the sentence opens with the game count after a leading space.
  if (!pupil.problem.empty())
    body += "Le fichier de l'élève ne se lit pas en entier (" + htmlEscape(pupil.problem) +
            ") : l'enseignant·e le vérifiera.";
  else if (pupil.finished())
    body += name + " a réussi les " + std::to_string(niveauMax) + " niveaux.";
  else if (pupil.level)
    body += name + " est au niveau " + std::to_string(*pupil.level) + " sur " + std::to_string(niveauMax) + ".";
  body += " " + plural(pupil.games, "partie jouée", "parties jouées");
  if (pupil.lastDate) body += ", la dernière le " + frenchDate(*pupil.lastDate);
  body += ".</p>\n";
  // No chart and no legend are written without a game, since there would be no bar to draw.
  if (pupil.games > 0) {
    body += "<figure>" + pupilChartSvg(pupil) + "</figure>\n";
    body += "<p class=\"note\">Une barre par partie : le nombre de bonnes réponses ; sa couleur donne le niveau "
            "joué ; à " + std::to_string(passingScore) + " bonnes réponses (le trait pointillé), on passe au "
            "niveau suivant.</p>\n";
  }
  body += "<h2>Ce qui va bien</h2>\n" + goesWell(pupil, followUp, name);
  body += "<h2>À travailler</h2>\n" + toPractise(pupil, followUp, name);
  // The worked example is fixed text: jumps of 3, 40 and 6 from 37 to 86 add up to 49. Only
  // passingScore and niveauMax vary.
  body += "<h2>Pour les parents</h2>\n<p>Zedix fait trouver l'écart entre deux nombres en avançant par sauts, "
          "comme on rend la monnaie. De 37 à 86 : de 37 à 40 (premier saut, 3), de 40 à 80 (deuxième saut, 40), "
          "de 80 à 86 (troisième saut, 6) ; l'écart est la somme des sauts, 3 + 40 + 6 = 49. Chaque partie dure "
          "quelques minutes ; " + std::to_string(passingScore) + " bonnes réponses font passer au niveau suivant, "
          "jusqu'au niveau " + std::to_string(niveauMax) + ".</p>\n";
  body += "<p>Pour aider à la maison, le plus utile est de refaire de tête, en quelques minutes, l'étape qui "
          "bloque, avec des nombres simples, sans chercher la vitesse.</p>\n";
  return page + frenchSpacing(body, true) + "</body>\n</html>\n";
}

}  // namespace bilan
