/*
 * Produces the class report and a single pupil's family page. produceReport opens all the
 * requested outputs first, then reads every listed pupil. For each pupil it reads the games and
 * answers, assesses the pupil, adds the pupil to the class totals and lists, and writes the
 * pupil's row to the terminal table, the pupils CSV and the HTML page. The games CSV is filled
 * through the per-game callback. Once all pupils are read, each output is finished with its
 * class-wide part and committed, and the paths of the files written are returned.
 * terminalFollowUps and terminalSteps build the terminal's follow-up and step sections, wrapped to
 * the terminal width.
 */
#include "bilan/report.h"

#include <memory>
#include <stdexcept>

#include "bilan/class_folder.h"
#include "bilan/csv.h"
#include "bilan/family_page.h"
#include "bilan/french.h"
#include "bilan/report_table.h"

namespace bilan {

namespace {

// On the terminal, a few names per group: the page and the CSV file list them all.
constexpr std::size_t kTerminalListed = 20;
// A cap over the whole class, not per pupil; lines beyond it are only counted in quotedLeft_.
constexpr std::size_t kTerminalQuoted = 30;

// Quoted lines are printed after the table, so each one keeps the name of its pupil.
struct QuotedLine {
  std::string pupil;
  UnrecognisedLine line;
};

class TerminalReport {
 public:
  // The constructor writes the header at once, so the table must exist before any pupil row is
  // printed.
  TerminalReport(std::ostream& out, const std::vector<std::string>& names, std::size_t width,
                 const std::optional<Date>& since)
      : out_(out), table_(longest(names), width) {
    if (since)
      out_ << forTerminal(frenchSpacing("Parties comptées depuis le " + frenchDate(*since) +
                                        " (la dernière partie est la dernière jouée)")) << "\n\n";
    out_ << table_.header();
  }

  // A row is printed as soon as each pupil is read; the pupil's quoted lines wait for finish().
  void pupil(const PupilReport& pupil, const FollowUp& followUp) {
    out_ << table_.row(pupilRow(pupil, followUp, DateStyle::French));
    for (const UnrecognisedLine& line : pupil.quoted) {
      if (quoted_.size() < kTerminalQuoted)
        quoted_.push_back({pupil.name, line});
      else
        ++quotedLeft_;
    }
  }

  void finish(const ClassSummary& summary, const FollowUpList& followUps, const StepList& steps,
              const FollowUpRules& rules) {
    // The class row comes after a rule, under the last pupil.
    out_ << table_.rule() << table_.row(classRow(summary, followUps, DateStyle::French));
    out_ << "\n" << terminalFollowUps(followUps, rules, table_.width());
    out_ << "\n" << terminalSteps(steps, summary, table_.width());
    if (!quoted_.empty())
      out_ << "\n" << forTerminal(frenchSpacing("Lignes non reconnues (fichiers modifiés à la main ?) :")) << "\n";
    for (const QuotedLine& q : quoted_)
      out_ << forTerminal("  " + q.pupil + frenchSpacing(", ligne " + std::to_string(q.line.number) + " : « ") +
                          q.line.text + frenchSpacing(" »"))
           << "\n";
    if (quotedLeft_) out_ << forTerminal("  … et " + plural(quotedLeft_, "autre", "autres")) << "\n";
    out_ << std::flush;
    // The stream's state is checked after the flush, so a failed write anywhere in the table is
    // reported here.
    if (!out_) throw std::runtime_error("écriture impossible sur la sortie standard");
  }

 private:
  static std::size_t longest(const std::vector<std::string>& names) {
    // The class row's name is in the same column: at most this long.
    std::size_t width = terminalWidth(forTerminal("Classe (" + plural(names.size(), "élève", "élèves") + ")"));
    for (const std::string& name : names) width = std::max(width, terminalWidth(forTerminal(name)));
    return width;
  }

  std::ostream& out_;
  TerminalTable table_;
  std::vector<QuotedLine> quoted_;
  std::size_t quotedLeft_{0};
};

}  // namespace

std::string terminalFollowUps(const FollowUpList& list, const FollowUpRules& rules, std::size_t width) {
  // An empty list gives a single line.
  if (list.empty()) return forTerminal(frenchSpacing("À suivre : personne.")) + "\n";
  std::string out = forTerminal(frenchSpacing("À suivre (" + followUpCount(list) + ") :")) + "\n";
  // kConcernOrder sets the order of the groups; counts and listed are indexed by the concern's
  // value.
  for (const Concern concern : kConcernOrder) {
    const std::size_t i = static_cast<std::size_t>(concern);
    if (list.counts[i] == 0) continue;
    // Each name with its reason, kept on one line by no-break spaces.
    std::string names;
    // listed may hold fewer names than counts: with a count of 25 and 20 shown, the remaining 5
    // are summed up as others.
    const std::size_t shown = std::min(list.listed[i].size(), kTerminalListed);
    for (std::size_t n = 0; n < shown; ++n) {
      const FollowUpList::Entry& entry = list.listed[i][n];
      names += (n ? " ; " : "") + unbreakable(entry.name) +
               (entry.reason.empty() ? "" : "\u00A0(" + unbreakable(entry.reason) + ")");
    }
    if (list.counts[i] > shown) names += " et " + plural(list.counts[i] - shown, "autre", "autres");
    // wrapText indents continuation lines by four spaces under the group's two-space indent.
    out += wrapText(forTerminal(frenchSpacing("  " + concernHeading(concern, rules) + " (" +
                                              std::to_string(list.counts[i]) + ") : " + names)),
                    width, "    ");
  }
  return out;
}

std::string terminalSteps(const StepList& list, const ClassSummary& summary, std::size_t width) {
  std::string out = forTerminal(frenchSpacing("Ce qui bloque (part des erreurs à chaque étape du Z) :")) + "\n";
  // With no recorded answers for the class, one explanation replaces the class line and all
  // per-step lines.
  if (!summary.steps.recorded()) {
    out += wrapText(forTerminal(frenchSpacing("  Aucune réponse enregistrée pour cette période : les parties "
                                              "jouées avec une version plus ancienne de Zedix ne les gardent pas.")),
                    width, "    ");
    return out;
  }
  std::string classLine = "  Classe : " + stepShares(summary.steps) + " (" +
                          plural(summary.steps.total(), "erreur", "erreurs") + " sur " +
                          plural(summary.steps.checks, "exercice vérifié", "exercices vérifiés") + ")";
  // The sentence is added only when dominant() returns a step.
  if (const std::optional<ZStep> step = summary.steps.dominant()) classLine += ". " + stepSentence("La classe", *step);
  out += wrapText(forTerminal(frenchSpacing(classLine)), width, "    ");
  // Steps are listed in the order of their ZStep values; steps with nobody listed are skipped.
  for (int s = 0; s < zStepCount; ++s) {
    const std::size_t i = static_cast<std::size_t>(s);
    if (list.counts[i] == 0) continue;
    const ZStep step = static_cast<ZStep>(s);
    std::string names;
    const std::size_t shown = std::min(list.listed[i].size(), kTerminalListed);
    for (std::size_t n = 0; n < shown; ++n)
      names += (n ? " ; " : "") + unbreakable(list.listed[i][n].name) + "\u00A0(" +
               std::to_string(list.listed[i][n].percent) + "\u00A0%)";
    if (list.counts[i] > shown) names += " et " + plural(list.counts[i] - shown, "autre", "autres");
    out += wrapText(forTerminal(frenchSpacing("  Surtout " + atStep(step) + ", " + stepWords(step) + " (" +
                                              std::to_string(list.counts[i]) + ") — " + stepAdvice(step) +
                                              " : " + names)),
                    width, "    ");
  }
  // Pupils without recorded answers get their own line after the steps.
  if (list.withoutRecordCount > 0) {
    std::string names;
    const std::size_t shown = std::min(list.withoutRecord.size(), kTerminalListed);
    for (std::size_t n = 0; n < shown; ++n) names += (n ? ", " : "") + unbreakable(list.withoutRecord[n]);
    if (list.withoutRecordCount > shown) names += " et " + plural(list.withoutRecordCount - shown, "autre", "autres");
    out += wrapText(forTerminal(frenchSpacing("  Sans réponses enregistrées (" +
                                              std::to_string(list.withoutRecordCount) + ") : " + names)),
                    width, "    ");
  }
  return out;
}

std::vector<std::string> produceReport(const ReportRequest& request, std::ostream& terminal) {
  // Every output is opened first: one that cannot be written fails before the
  // folder is read, and none is left half written.
  std::unique_ptr<OutputFile> gamesOut, pupilsOut, htmlOut;
  // If a later one throws, those already opened are destroyed without commit, which removes their
  // temporary files.
  if (request.gamesCsv) gamesOut = std::make_unique<OutputFile>(*request.gamesCsv);
  if (request.pupilsCsv) pupilsOut = std::make_unique<OutputFile>(*request.pupilsCsv);
  if (request.html) htmlOut = std::make_unique<OutputFile>(*request.html);

  const std::vector<std::string> names = pupilNames(request.folder);
  std::unique_ptr<TerminalReport> table;
  if (request.table)
    table = std::make_unique<TerminalReport>(terminal, names, request.terminalWidth, request.since);
  std::unique_ptr<HtmlPage> page;
  if (htmlOut) {
    PageInfo info = request.page;
    info.since = request.since;
    info.rules = request.rules;
    page = std::make_unique<HtmlPage>(*htmlOut, info);
  }
  if (pupilsOut) pupilsOut->write(pupilsCsvHeader());

  std::string games;
  if (gamesOut) games = gamesCsvHeader();
  ClassSummary summary;
  FollowUpList followUps;
  StepList steps;
  // Weeks and months are grouped only when a page with details will draw them.
  const bool charts = page && request.page.details;
  for (const std::string& name : names) {
    std::function<void(const Game&)> onGame;
    // The CSV field for the name is built once per pupil, not once per game.
    const std::string field = gamesOut ? csvField(name) : std::string();
    if (gamesOut)
      onGame = [&](const Game& game) {
        appendGameCsvRecord(games, field, game);
        if (games.size() >= 65536) {
          gamesOut->write(games);
          games.clear();
        }
      };
    PupilReport pupil = readPupil(request.folder, name, request.since, onGame, kMaxPupilFileBytes, charts);
    // A pupil whose file has disappeared is left out of every output and every total.
    if (pupil.gone) continue;
    // Only pupils with a file of their own are read: a record left behind by a
    // deleted pupil is never shown.
    pupil.steps = readSteps(request.folder, name, request.since);
    steps.add(pupil.name, pupil.steps);
    const FollowUp followUp = assess(pupil, request.rules);
    summary.add(pupil);
    followUps.add(pupil, followUp);
    if (table) table->pupil(pupil, followUp);
    if (pupilsOut) pupilsOut->write(csvRecord(pupilRow(pupil, followUp, DateStyle::Iso)));
    if (page) page->pupil(pupil, followUp);
  }

  if (table) table->finish(summary, followUps, steps, request.rules);
  std::vector<std::string> written;
  // Whatever is still buffered is written before the commit.
  if (gamesOut) {
    gamesOut->write(games);
    gamesOut->commit();
  }
  if (pupilsOut) {
    // The class row is written after every pupil's row, at the end of the pupils CSV.
    pupilsOut->write(csvRecord(classRow(summary, followUps, DateStyle::Iso, request.since)));
    pupilsOut->commit();
  }
  if (page) {
    page->finish(summary, followUps, steps);
    htmlOut->commit();
  }
  // Paths are listed in the order games, pupils, page; standard output is not a file written, so
  // it is not listed.
  for (const auto* out : {gamesOut.get(), pupilsOut.get(), htmlOut.get()})
    if (out && !out->isStandardOutput()) written.push_back(out->path());
  return written;
}

void produceFamilyPage(const ReportRequest& request, const std::string& name) {
  // Opened before the pupil is read, so an output that cannot be written fails first; on a throw,
  // the temporary file is removed.
  OutputFile out(*request.html);
  // Charts are always grouped here: the family page is the only output.
  PupilReport pupil = readPupil(request.folder, name, request.since, {}, kMaxPupilFileBytes, true);
  // Unlike produceReport, which skips a pupil whose file has gone, this is an error, since the
  // page is about that one pupil.
  if (pupil.gone) throw std::runtime_error("le fichier de l'élève a disparu pendant la lecture");
  pupil.steps = readSteps(request.folder, name, request.since);
  PageInfo info = request.page;
  info.since = request.since;
  info.rules = request.rules;
  out.write(familyPage(pupil, assess(pupil, request.rules), info));
  out.commit();
}

}  // namespace bilan
