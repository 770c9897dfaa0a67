#include "bilan/report.h"

#include <memory>
#include <stdexcept>

#include "bilan/class_folder.h"
#include "bilan/csv.h"
#include "bilan/report_table.h"

namespace bilan {

namespace {

// On the terminal, a few names per group: the page and the CSV file list them all.
constexpr std::size_t kTerminalListed = 20;
constexpr std::size_t kTerminalQuoted = 30;

struct QuotedLine {
  std::string pupil;
  UnrecognisedLine line;
};

class TerminalReport {
 public:
  TerminalReport(std::ostream& out, const std::vector<std::string>& names, std::size_t width)
      : out_(out), table_(longest(names), width) {
    out_ << table_.header();
  }

  void pupil(const PupilReport& pupil, const FollowUp& followUp) {
    out_ << table_.row(pupilRow(pupil, followUp, DateStyle::French));
    for (const UnrecognisedLine& line : pupil.quoted) {
      if (quoted_.size() < kTerminalQuoted)
        quoted_.push_back({pupil.name, line});
      else
        ++quotedLeft_;
    }
  }

  void finish(const ClassSummary& summary, const FollowUpList& followUps, const FollowUpRules& rules) {
    out_ << table_.rule() << table_.row(classRow(summary, followUps, DateStyle::French));
    out_ << "\n" << terminalFollowUps(followUps, rules, table_.width());
    if (!quoted_.empty()) out_ << "\n" << forTerminal("Lignes non reconnues (fichiers modifiés à la main ?) :") << "\n";
    for (const QuotedLine& q : quoted_)
      out_ << forTerminal("  " + q.pupil + ", ligne " + std::to_string(q.line.number) + " : « " + q.line.text + " »")
           << "\n";
    if (quotedLeft_) out_ << forTerminal("  … et " + plural(quotedLeft_, "autre", "autres")) << "\n";
    out_ << std::flush;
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
  if (list.empty()) return forTerminal("À suivre : personne.") + "\n";
  std::string out = forTerminal("À suivre (les raisons sont sur la page : zedix-bilan --ouvrir) :") + "\n";
  for (Concern concern : {Concern::Struggling, Concern::Stuck, Concern::Idle, Concern::MovedUp, Concern::FileProblem}) {
    const std::size_t i = static_cast<std::size_t>(concern);
    if (list.counts[i] == 0) continue;
    std::string names;
    const std::size_t shown = std::min(list.listed[i].size(), kTerminalListed);
    for (std::size_t n = 0; n < shown; ++n) names += (n ? ", " : "") + list.listed[i][n].name;
    if (list.counts[i] > shown) names += " et " + plural(list.counts[i] - shown, "autre", "autres");
    out += wrapText(forTerminal("  " + concernHeading(concern, rules) + " (" + std::to_string(list.counts[i]) +
                                ") : " + names),
                    width, "    ");
  }
  return out;
}

std::vector<std::string> produceReport(const ReportRequest& request, std::ostream& terminal) {
  // Every output is opened first: one that cannot be written fails before the
  // folder is read, and none is left half written.
  std::unique_ptr<OutputFile> gamesOut, pupilsOut, htmlOut;
  if (request.gamesCsv) gamesOut = std::make_unique<OutputFile>(*request.gamesCsv);
  if (request.pupilsCsv) pupilsOut = std::make_unique<OutputFile>(*request.pupilsCsv);
  if (request.html) htmlOut = std::make_unique<OutputFile>(*request.html);

  const std::vector<std::string> names = pupilNames(request.folder);
  std::unique_ptr<TerminalReport> table;
  if (request.table) table = std::make_unique<TerminalReport>(terminal, names, request.terminalWidth);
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
  const bool charts = page && request.page.details;
  for (const std::string& name : names) {
    std::function<void(const Game&)> onGame;
    const std::string field = gamesOut ? csvField(name) : std::string();
    if (gamesOut)
      onGame = [&](const Game& game) {
        appendGameCsvRecord(games, field, game);
        if (games.size() >= 65536) {
          gamesOut->write(games);
          games.clear();
        }
      };
    const PupilReport pupil = readPupil(request.folder, name, request.since, onGame, kMaxPupilFileBytes, charts);
    if (pupil.gone) continue;
    const FollowUp followUp = assess(pupil, request.rules);
    summary.add(pupil);
    followUps.add(pupil, followUp);
    if (table) table->pupil(pupil, followUp);
    if (pupilsOut) pupilsOut->write(csvRecord(pupilRow(pupil, followUp, DateStyle::Iso)));
    if (page) page->pupil(pupil, followUp);
  }

  if (table) table->finish(summary, followUps, request.rules);
  std::vector<std::string> written;
  if (gamesOut) {
    gamesOut->write(games);
    gamesOut->commit();
  }
  if (pupilsOut) {
    pupilsOut->write(csvRecord(classRow(summary, followUps, DateStyle::Iso)));
    pupilsOut->commit();
  }
  if (page) {
    page->finish(summary, followUps);
    htmlOut->commit();
  }
  for (const auto* out : {gamesOut.get(), pupilsOut.get(), htmlOut.get()})
    if (out && !out->isStandardOutput()) written.push_back(out->path());
  return written;
}

}  // namespace bilan
