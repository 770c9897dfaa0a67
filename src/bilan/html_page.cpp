/*
 * Writes a class report as one HTML page: a follow-up block, a sortable pupil table, a block on
 * what blocks, a chart of pupils per level and, optionally, one section per pupil with its own SVG
 * chart. HtmlPage::pupil is called once per pupil and holds each table row in table_ and each
 * section in details_; finish, called once after every pupil, writes the head, the follow-ups, the
 * held rows, the footer, then the held sections and the sorting script, in that order. Text is
 * escaped with htmlEscape before it enters markup, and frenchSpacing with markup on runs over
 * finished fragments so tags stay intact. SVG numbers always use a dot whatever the locale.
 */
#include "bilan/html_page.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "bilan/french.h"
#include "bilan/report_table.h"
#include "rules/levels.h"

namespace bilan {

std::string htmlEscape(std::string_view text) {
  // displayable runs first, so only what it returns is escaped; turning all five special
  // characters into entities makes the result usable both as element text and inside quoted
  // attributes.
  const std::string valid = displayable(text, true);
  std::string out;
  out.reserve(valid.size());
  for (char c : valid) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

namespace {

// A level above the last is where passing the last level leaves a pupil: "fini".
constexpr std::int32_t finishedLevel = niveauMax + 1;

// One colour per level, and one for the level after the last.
constexpr std::array<const char*, 9> levelColours{"#4e79a7", "#76b7b2", "#59a14f", "#edc948", "#f28e2b",
                                                  "#e15759", "#b07aa1", "#9c755f", "#ff9da7"};
// levelColours is indexed by level - 1, so it needs one entry per level up to finishedLevel.
static_assert(levelColours.size() >= static_cast<std::size_t>(finishedLevel),
              "the report needs a colour for every level of levelTable and one for the level after the last");

}  // namespace

const char* levelColour(std::int32_t level) {
  // Level 1 takes index 0 and finishedLevel the last needed slot; 0 and any other number, used for
  // "other levels", take the grey.
  return level >= niveauMin && level <= finishedLevel ? levelColours[static_cast<std::size_t>(level - 1)]
                                                       : "#bab0ac";
}

namespace {

// SVG numbers always with a dot, whatever the locale's decimal mark.
std::string num(double value) {
  char text[G_ASCII_DTOSTR_BUF_SIZE];
  // g_ascii_formatd writes a dot whatever the locale; a trailing ".0" is dropped, so 12.0 prints
  // "12" and 12.5 stays "12.5".
  g_ascii_formatd(text, sizeof text, "%.1f", value);
  std::string out(text);
  if (out.size() > 2 && out.compare(out.size() - 2, 2, ".0") == 0) out.resize(out.size() - 2);
  return out;
}

std::string rect(double x, double y, double width, double height, const std::string& fill,
                 const std::string& title = "") {
  std::string out = "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(width) + "\" height=\"" +
                    num(height) + "\" fill=\"" + fill + "\"";
  // fill and title are inserted as given; a title becomes a child <title> element, which browsers
  // show on hover.
  if (title.empty()) return out + "/>";
  return out + "><title>" + title + "</title></rect>";
}

std::string text(double x, double y, const std::string& content, const std::string& anchor = "middle",
                 const std::string& extra = "") {
  return "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\" text-anchor=\"" + anchor + "\"" + extra + ">" + content +
         "</text>";
}

std::string line(double x1, double y1, double x2, double y2, const std::string& style) {
  return "<line x1=\"" + num(x1) + "\" y1=\"" + num(y1) + "\" x2=\"" + num(x2) + "\" y2=\"" + num(y2) + "\" " +
         style + "/>";
}

std::string svgOpen(int width, int height, const std::string& label) {
  // Only the viewBox fixes the coordinates; the style sheet's width 100% and height auto scale the
  // drawing to the page.
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + std::to_string(width) + " " +
         std::to_string(height) + "\" role=\"img\" aria-label=\"" + label +
         "\" font-family=\"Liberation Sans, Arial, sans-serif\" font-size=\"12\">";
}

// Levels outside 1 to niveauMax, finishedLevel included, are grouped in the legend under key 0,
// labelled "Autre niveau".
bool inTable(std::int32_t level) { return level >= 1 && level <= niveauMax; }

std::string levelLabel(std::int32_t level) {
  return inTable(level) ? "Niveau " + std::to_string(level) : std::string("Autre niveau");
}

const char* const kMonths[] = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                               "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};

// What one bar of a pupil's chart stands for.
struct Bar {
  double points{0};
  std::int32_t level{0};
  std::string title;
  Date date;
};

std::vector<Bar> barsOf(const PupilReport& pupil, std::string& grouping) {
  std::vector<Bar> bars;
  // Up to kChartGames games, one bar per recent game and grouping stays untouched; above that, one
  // bar per week when the weeks fit in kChartBars bars, else per month.
  if (pupil.games <= kChartGames) {
    for (const Game& game : pupil.recent)
      bars.push_back({static_cast<double>(game.points), game.level,
                      frenchDate(game.date) + " : " + std::to_string(game.points) + " point(s), niveau " +
                          std::to_string(game.level),
                      game.date});
    return bars;
  }
  const bool byWeek = pupil.weeks.size() <= kChartBars;
  const std::vector<GameGroup>& groups = byWeek ? pupil.weeks : pupil.months;
  grouping = byWeek ? "semaine" : "mois";
  // Keeps only the newest kChartBars groups: with 40 months and a limit of 30, bars are groups 10
  // to 39.
  const std::size_t first = groups.size() > kChartBars ? groups.size() - kChartBars : 0;
  for (std::size_t i = first; i < groups.size(); ++i) {
    const GameGroup& group = groups[i];
    const std::string when = byWeek ? "semaine du " + frenchDate(group.start)
                                    : std::string(kMonths[group.start.month - 1]) + " " +
                                          std::to_string(group.start.year);
    bars.push_back({group.average(), group.level,
                    when + " : " + plural(group.games, "partie", "parties") + ", " +
                        frenchDecimal(group.average()) + " points en moyenne (meilleure " +
                        std::to_string(group.best) + "), niveau " + std::to_string(group.level),
                    group.start});
  }
  return bars;
}

}  // namespace

std::string classChartSvg(const ClassSummary& summary) {
  // One bar per level, one for the pupils past the last level, and one for the
  // pupils whose level line is another number or none.
  const std::size_t others = summary.byLevel[0];
  const int levels = finishedLevel;
  // Starting at 1 avoids a division by zero for an empty class, whose bars all get height 0 and
  // still show "0".
  std::size_t most = 1;
  for (std::size_t count : summary.byLevel) most = std::max(most, count);

  const double left = 40, right = 690, top = 20, bottom = 170;
  // The "other" bar is drawn only when it has pupils, so there are finishedLevel bars or one more.
  const int bars = others > 0 ? levels + 1 : levels;
  // Each bar takes 60% of its slot, centred: with 9 bars over 650 units, a slot is about 72.2 and
  // a bar about 43.3.
  const double slot = (right - left) / bars, barWidth = slot * 0.6;
  std::string svg = svgOpen(700, 200, "Nombre d'élèves à chaque niveau");
  svg += line(left, bottom, right, bottom, "stroke=\"#333\"");
  auto bar = [&](int index, std::size_t count, const std::string& fill, const std::string& label,
                 const std::string& title) {
    const double x = left + index * slot + (slot - barWidth) / 2;
    // Heights are relative to the largest count, so the fullest level always reaches top.
    const double height = (bottom - top) * static_cast<double>(count) / static_cast<double>(most);
    // A zero count draws no rect but still writes its "0" and label.
    if (count > 0) svg += rect(x, bottom - height, barWidth, height, fill, title);
    svg += text(x + barWidth / 2, bottom - height - 4, std::to_string(count));
    svg += text(x + barWidth / 2, bottom + 16, label);
  };
  for (int level = 1; level <= levels; ++level) {
    const std::size_t count = summary.byLevel[static_cast<std::size_t>(level)];
    const bool done = level > niveauMax;
    const std::string who = plural(count, "élève", "élèves");
    const std::string title = done ? who + " ayant réussi les " + std::to_string(niveauMax) + " niveaux"
                                   : who + " au niveau " + std::to_string(level);
    bar(level - 1, count, levelColour(level), done ? "Fini" : "Niv. " + std::to_string(level), title);
  }
  if (others > 0)
    bar(levels, others, levelColour(0), "Autre",
        plural(others, "élève", "élèves") + " sans niveau de 1 à " + std::to_string(levels));
  return svg + "</svg>";
}

std::string pupilChartSvg(const PupilReport& pupil) {
  const double left = 36, right = 690, top = 14, bottom = 170;
  // The label goes into an attribute, hence the escaped name.
  std::string svg = svgOpen(700, 240, "Points par partie " + htmlEscape(ofName(pupil.name)));
  std::string grouping;
  const std::vector<Bar> bars = barsOf(pupil, grouping);
  if (bars.empty()) {
    svg += text(350, 90, "Aucune partie à montrer", "middle", " fill=\"#555\"");
    return svg + "</svg>";
  }
  // Starting at passingScore keeps the dashed pass line inside the chart even when every bar is
  // lower.
  double highest = passingScore;
  for (const Bar& bar : bars) highest = std::max(highest, bar.points);
  // The next multiple of 5 strictly above: highest 23.5 gives 25, highest 25 gives 30.
  const int scale = (static_cast<int>(highest) / 5 + 1) * 5;  // room above the highest bar
  // 0 points sit on bottom and scale on top; negative points are drawn on the axis.
  auto yOf = [&](double points) { return bottom - (bottom - top) * std::max(0.0, points) / scale; };

  // Grid and scale every 5 points (every 10 or more when the scale is tall).
  const int step = scale <= 40 ? 5 : (scale / 40 + 1) * 5;
  // step stays 5 up to a scale of 40; a scale of 60 gives (1 + 1) × 5 = 10, one of 85 gives 15.
  for (int mark = 0; mark <= scale; mark += step) {
    svg += line(left, yOf(mark), right, yOf(mark), "stroke=\"#ddd\"");
    svg += text(left - 6, yOf(mark) + 4, std::to_string(mark), "end");
  }
  // Dividing by at least 12 keeps a few bars at a twelfth of the width each, drawn from the left.
  const double slot = (right - left) / static_cast<double>(std::max<std::size_t>(bars.size(), 12));
  const double barWidth = std::max(2.0, slot * 0.75);
  std::vector<std::int32_t> drawn;  // levels in the legend: those of the table, then one grey "other"
  std::string marks;                // games of 0 points, drawn over the axis
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const Bar& bar = bars[i];
    const double x = left + static_cast<double>(i) * slot + (slot - barWidth) / 2;
    // Games with no point go into marks, written after the axis so the small bar sits on top of
    // it.
    if (bar.points > 0)
      svg += rect(x, yOf(bar.points), barWidth, bottom - yOf(bar.points), levelColour(bar.level), bar.title);
    else  // a game without a point is a game played, not a missing day
      marks += "<rect x=\"" + num(x) + "\" y=\"" + num(bottom - 3) + "\" width=\"" + num(barWidth) +
               "\" height=\"4\" fill=\"" + levelColour(bar.level) + "\" stroke=\"#222\" stroke-width=\"1\"><title>" +
               bar.title + "</title></rect>";
    // The level written where it changes, so that it reads in black and white too.
    if (i == 0 || bar.level != bars[i - 1].level)
      svg += text(x + barWidth / 2, yOf(bar.points) - (bar.points > 0 ? 4 : 6), std::to_string(bar.level), "middle",
                  " font-size=\"10\" fill=\"#333\"");
    // drawn keeps each legend key once, in order of first appearance, before the sort below.
    const std::int32_t key = inTable(bar.level) ? bar.level : 0;
    if (std::find(drawn.begin(), drawn.end(), key) == drawn.end()) drawn.push_back(key);
  }
  svg += line(left, bottom, right, bottom, "stroke=\"#333\"");
  svg += marks;
  // The bar that passes a level; its label is in the legend, never over the bars.
  svg += line(left, yOf(passingScore), right, yOf(passingScore),
              "stroke=\"#222\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"");
  // A few dates along the axis: the first, the last and up to three between, far
  // enough apart that none overlaps the next (a date is about 60 units wide).
  constexpr double kDateWidth = 60, kDateGap = 80;
  const std::size_t last = bars.size() - 1;
  // The distance between dated bars: at least 1, enough slots for kDateGap units, and at least a
  // quarter of the span. With 30 bars, slot is 21.8, giving max(1, 4, 7) = 7 and dates at bars 0,
  // 7, 14, 21 and 29.
  const std::size_t apart = std::max<std::size_t>({1, static_cast<std::size_t>(std::ceil(kDateGap / slot)), last / 4});
  std::vector<std::size_t> dated{0};
  for (std::size_t i = apart; i + apart <= last; i += apart) dated.push_back(i);
  if (last > 0) {
    // A between-date too close to the last bar gives way to it. With 2 bars (slot 54.5) even bar 0
    // is dropped, and only the last date shows.
    if (static_cast<double>(last - dated.back()) * slot < kDateGap) dated.pop_back();
    if (dated.empty() || static_cast<double>(last - dated.back()) * slot >= kDateGap) dated.push_back(last);
  }
  for (const std::size_t i : dated) {
    const double centre = left + (static_cast<double>(i) + 0.5) * slot;
    svg += line(centre, bottom, centre, bottom + 4, "stroke=\"#333\"");
    // Clamping keeps a centred date inside the drawing at either end.
    svg += text(std::clamp(centre, left + kDateWidth / 2, right - kDateWidth / 2), bottom + 16,
                frenchDate(bars[i].date), "middle");
  }
  // Legend: every colour drawn, in level order, the grey of other levels last. Up
  // to the table's levels and that grey, they fit one line; below it, the dashed
  // line and the small numbers.
  auto rank = [](std::int32_t level) { return level == 0 ? finishedLevel : level; };
  // The grey key 0 ranks as finishedLevel, so it goes after every level of the table.
  std::sort(drawn.begin(), drawn.end(), [&](std::int32_t a, std::int32_t b) { return rank(a) < rank(b); });
  // finishedLevel slots hold the niveauMax levels plus the grey on one line.
  const double item = (right - left) / (finishedLevel);
  double x = left;
  for (std::int32_t level : drawn) {
    svg += rect(x, bottom + 32, 12, 12, levelColour(level));
    svg += text(x + 16, bottom + 42, levelLabel(level), "start");
    x += item;
  }
  svg += line(left, bottom + 58, left + 24, bottom + 58, "stroke=\"#222\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"");
  // Spaced before going into <text>, so "points :" gets its narrow no-break space.
  svg += text(left + 30, bottom + 62, frenchSpacing(std::to_string(passingScore) + " points : niveau gagné"), "start");
  svg += text(left + 250, bottom + 62,
              frenchSpacing("Chiffre au-dessus d'une barre : le niveau joué, écrit quand il change"), "start");
  return svg + "</svg>";
}

namespace {

// Also drives the print layout: thead repeats on each printed page, rows and pupil sections avoid
// page breaks, .detail starts a new page, and tr.suivi marks rows to follow.
const char* kStyle = R"(
  @page { size: A4; margin: 12mm 12mm; }
  body { font-family: "Liberation Sans", Arial, sans-serif; color: #222; margin: 1.5em auto; max-width: 190mm;
         font-size: 11pt; }
  h1 { font-size: 1.5em; margin: 0 0 .2em; }
  h2 { font-size: 1.2em; margin: .8em 0 .3em; border-bottom: 1px solid #999; }
  h3 { font-size: 1em; margin: .4em 0 .1em; }
  p { margin: .2em 0; }
  .info { color: #555; }
  .dossier { color: #555; font-size: .8em; }
  .suivre p { margin: .2em 0; font-size: .9em; line-height: 1.25; }
  .suivre .regle { color: #555; font-style: italic; }
  .suivre .nom { font-weight: bold; white-space: nowrap; }
  .suivre .rien, .bloque .rien { color: #555; }
  .bloque p { margin: .2em 0; font-size: .9em; line-height: 1.25; }
  .bloque .regle { color: #555; font-style: italic; }
  .bloque .nom { font-weight: bold; white-space: nowrap; }
  .suivre .bravo b { color: #2a6f2a; }
  table { border-collapse: collapse; width: 100%; font-size: 9pt; line-height: 1.2; margin-top: .3em; }
  th, td { border: 1px solid #999; padding: 1px 4px; text-align: left; vertical-align: top; }
  th { background: #eee; font-weight: bold; }
  td.nombre { text-align: right; white-space: nowrap; }
  td.suivre { white-space: nowrap; font-size: .95em; }
  tbody tr.suivi td { background: #fff3cd; }
  tfoot td { font-weight: bold; background: #f4f4f4; white-space: nowrap; }
  tfoot td:last-child { white-space: normal; }
  thead { display: table-header-group; }
  tr { break-inside: avoid; page-break-inside: avoid; }
  td .remarque { display: block; color: #a00; font-size: .9em; }
  th[tabindex] { cursor: pointer; }
  th[aria-sort="ascending"]::after { content: " \25B2"; }
  th[aria-sort="descending"]::after { content: " \25BC"; }
  figure { margin: .4em 0 0; }
  svg { display: block; width: 100%; height: auto; }
  /* In print, the padding keeps the outer half of the table's right border on the page. */
  .graphique, .eleve { break-inside: avoid; page-break-inside: avoid; }
  .eleve { border-top: 1px solid #ccc; padding: .6em 0 .4em; }
  .probleme { color: #a00; }
  .note { color: #555; font-size: .85em; }
  code { white-space: nowrap; }
  ul.lignes { margin: .2em 0; font-size: .9em; }
  .detail { break-before: page; page-break-before: always; }
  @media print { body { margin: 0; padding: 0 2px; max-width: none; font-size: 10pt; } h2 { break-after: avoid; page-break-after: avoid; } }
)";

// Sorting by a click on a heading (or Enter on it): numbers as numbers, empty
// cells last, names in French order; a second click reverses. The rows only move.
const char* kScript = R"(
(function () {
  var table = document.getElementById('tableau');
  if (!table) return;
  var heads = table.tHead.rows[0].cells;
  function key(row, i) { var c = row.cells[i]; return c.hasAttribute('data-v') ? c.getAttribute('data-v') : c.textContent; }
  function sort(i) {
    var th = heads[i], up = th.getAttribute('aria-sort') !== 'ascending', number = th.hasAttribute('data-nombre');
    var body = table.tBodies[0], rows = Array.prototype.slice.call(body.rows);
    rows.sort(function (a, b) {
      var x = key(a, i), y = key(b, i), order;
      if (x === '' || y === '') order = (x === '') - (y === '');
      else {
        order = number ? parseFloat(x) - parseFloat(y) : x.localeCompare(y, 'fr', { sensitivity: 'base' });
        if (!up) order = -order;
      }
      return order || a.getAttribute('data-i') - b.getAttribute('data-i');
    });
    rows.forEach(function (row) { body.appendChild(row); });
    for (var j = 0; j < heads.length; j++) heads[j].removeAttribute('aria-sort');
    th.setAttribute('aria-sort', up ? 'ascending' : 'descending');
  }
  Array.prototype.forEach.call(heads, function (th, i) {
    th.tabIndex = 0;
    th.title = 'Trier par cette colonne';
    th.addEventListener('click', function () { sort(i); });
    th.addEventListener('keydown', function (e) { if (e.key === 'Enter' || e.key === ' ') { e.preventDefault(); sort(i); } });
  });
})();
)";

// The page's columns: the table's, the remarks shown under the name.
constexpr std::size_t kPageColumns = kRemarks;

std::string cell(const std::string& content, bool number, const std::string& sortValue = "") {
  std::string out = number ? "<td class=\"nombre\"" : "<td";
  // data-v is the sort key the script reads instead of the shown text; an empty number cell gets
  // an empty data-v, which the script always sorts last.
  if (!sortValue.empty() || (number && content.empty())) out += " data-v=\"" + sortValue + "\"";
  return out + ">" + content + "</td>";
}

std::string decimalValue(const std::optional<double>& value) {
  if (!value) return "";
  char text[G_ASCII_DTOSTR_BUF_SIZE];
  // Three decimals with a dot, so the script's parseFloat reads it; no value gives "", sorted
  // last.
  return g_ascii_formatd(text, sizeof text, "%.3f", *value);
}

std::string levelCell(const std::optional<std::int32_t>& level) {
  if (!level) return cell("", true);
  // Shown as "fini" but sorted by its number, after every level.
  if (*level == finishedLevel) return cell("fini", true, std::to_string(*level));
  return cell(std::to_string(*level), true);
}

}  // namespace

std::string tableRow(const PupilReport& pupil, const FollowUp& followUp) {
  const Row cells = pupilRow(pupil, followUp, DateStyle::French);
  // Highlighted when any concern is set, except a file problem, which assess leaves as the only
  // flag.
  std::string row = followUp.any() && !followUp.has(Concern::FileProblem) ? "<tr class=\"suivi\">" : "<tr>";
  std::string name = htmlEscape(cells[kName]);
  if (!cells[kRemarks].empty())
    name += "<span class=\"remarque\">" + frenchSpacing(htmlEscape(cells[kRemarks])) + "</span>";
  // Sorted by the name alone, not by the remark span added to the cell.
  row += cell(name, false, htmlEscape(displayable(pupil.name, true)));
  row += levelCell(pupil.level);
  row += cell(cells[kGames], true);
  // An ISO date sorts in date order as text.
  row += cell(cells[kLastGame], false, pupil.lastDate ? isoDate(*pupil.lastDate) : "");
  row += cell(cells[kAverage], true, decimalValue(pupil.recentAverage()));
  row += cell(cells[kBest], true);
  row += cell(cells[kGained], true);
  row += "<td class=\"suivre\">" + htmlEscape(cells[kFollowUp]) + "</td>";
  return row + "</tr>\n";
}

std::string followUpBlock(const FollowUpList& list, const FollowUpRules& rules) {
  std::string out = "<section class=\"suivre\">\n<h2>À suivre</h2>\n";
  // Nothing to report: one sentence, built from idleDays, in place of every group.
  if (list.empty())
    return out + frenchSpacing("<p class=\"rien\">Personne à signaler : chaque élève a joué ces " +
                                   std::to_string(rules.idleDays) + " derniers jours, sans difficulté ni blocage.</p>\n",
                               true) +
           "</section>\n";
  out += "<p class=\"compte\">" + htmlEscape(followUpCount(list)) + ".</p>\n";
  // Who struggles first, then who stopped, then the good news. One paragraph a
  // group, so that the block and the table share the first page.
  for (const Concern concern : kConcernOrder) {
    const std::size_t i = static_cast<std::size_t>(concern);
    if (list.counts[i] == 0) continue;
    // Good-news groups get class "bravo", which turns the bold heading green.
    std::string group = "<p" + std::string(isGoodNews(concern) ? " class=\"bravo\"" : "") + "><b>" +
                        htmlEscape(concernHeading(concern, rules)) + " (" + std::to_string(list.counts[i]) +
                        ")</b> <span class=\"regle\">" + htmlEscape(concernRule(concern, rules)) + "</span> : ";
    for (std::size_t n = 0; n < list.listed[i].size(); ++n) {
      const FollowUpList::Entry& entry = list.listed[i][n];
      // A name and its reason never part on two lines.
      group += std::string(n ? " ; " : "") + "<span class=\"nom\">" + htmlEscape(entry.name) + "</span>" +
               (entry.reason.empty() ? "" : unbreakable(" (" + htmlEscape(entry.reason) + ")"));
    }
    // Past kListedPerGroup the count exceeds the list; the remaining pupils are pointed to the
    // table's column.
    if (list.counts[i] > list.listed[i].size())
      group += " ; et " + std::to_string(list.counts[i] - list.listed[i].size()) +
               " autres (colonne « À suivre » du tableau)";
    // Spaced with markup on, so the spaces inside the span tags' attributes are left alone.
    out += frenchSpacing(group + ".</p>\n", true);
  }
  return out + "</section>\n";
}

std::string stepsBlock(const StepList& list, const ClassSummary& summary) {
  std::string out = "<section class=\"bloque\">\n<h2>Ce qui bloque</h2>\n<p class=\"regle\">" +
                    htmlEscape(stepRule()) + "</p>\n";
  // With no recorded step for the class, only the rule and a note are written.
  if (!summary.steps.recorded()) {
    out += "<p class=\"rien\">Aucune réponse enregistrée pour cette période : les parties jouées avec une version "
           "plus ancienne de Zedix ne gardent que leurs points.</p>\n";
    return frenchSpacing(out, true) + "</section>\n";
  }
  out += "<p><b>Classe</b> : " + htmlEscape(stepShares(summary.steps)) + " (" +
         plural(summary.steps.total(), "erreur", "erreurs") + " sur " +
         plural(summary.steps.checks, "exercice vérifié", "exercices vérifiés") + ").";
  if (const std::optional<ZStep> step = summary.steps.dominant())
    out += " " + htmlEscape(stepSentence("La classe", *step));
  out += "</p>\n";
  for (int s = 0; s < zStepCount; ++s) {
    const std::size_t i = static_cast<std::size_t>(s);
    if (list.counts[i] == 0) continue;
    const ZStep step = static_cast<ZStep>(s);
    out += "<p><b>Surtout " + htmlEscape(atStep(step)) + "</b> (" + htmlEscape(stepWords(step)) + ", " +
           std::to_string(list.counts[i]) + ") — " + htmlEscape(stepAdvice(step)) + " : ";
    for (std::size_t n = 0; n < list.listed[i].size(); ++n)
      out += std::string(n ? " ; " : "") + "<span class=\"nom\">" + htmlEscape(list.listed[i][n].name) +
             "</span>\u00A0(" + std::to_string(list.listed[i][n].percent) + "\u00A0% des erreurs)";
    if (list.counts[i] > list.listed[i].size())
      out += " ; et " + std::to_string(list.counts[i] - list.listed[i].size()) + " autres";
    out += ".</p>\n";
  }
  if (list.withoutRecordCount > 0) {
    out += "<p><b>Sans réponses enregistrées (" + std::to_string(list.withoutRecordCount) +
           ")</b> <span class=\"regle\">aucune partie jouée depuis que Zedix garde les réponses</span> : ";
    for (std::size_t n = 0; n < list.withoutRecord.size(); ++n)
      out += std::string(n ? ", " : "") + "<span class=\"nom\">" + htmlEscape(list.withoutRecord[n]) + "</span>";
    if (list.withoutRecordCount > list.withoutRecord.size())
      out += " et " + std::to_string(list.withoutRecordCount - list.withoutRecord.size()) + " autres";
    out += ".</p>\n";
  }
  return frenchSpacing(out, true) + "</section>\n";
}

std::string stepsOfPupil(const PupilReport& pupil) {
  const StepErrors& steps = pupil.steps;
  // Checked before recorded, so unreadable answers get their own message.
  if (steps.unreadable) return "<p class=\"probleme\">Les réponses enregistrées ne se lisent pas.</p>\n";
  if (!steps.recorded())
    return "<p class=\"note\">Pas de réponses enregistrées : ses parties ne gardent que leurs points.</p>\n";
  std::string out = "<p>Ce qui bloque : ";
  if (steps.total() == 0)
    out += "aucune erreur sur " + plural(steps.checks, "exercice vérifié", "exercices vérifiés") + ".";
  else
    out += htmlEscape(stepShares(steps)) + " des erreurs (" + plural(steps.total(), "erreur", "erreurs") + " sur " +
           plural(steps.checks, "exercice vérifié", "exercices vérifiés") + ").";
  if (const std::optional<ZStep> step = steps.dominant()) out += " <b>" + htmlEscape(stepSentence(pupil.name, *step)) + "</b>";
  return out + "</p>\n";
}

std::string pupilSection(const PupilReport& pupil) {
  std::string out = "<section class=\"eleve\">\n<h3>" + htmlEscape(pupil.name) + "</h3>\n<p>";
  if (!pupil.level)
    out += "Niveau inconnu";
  else if (*pupil.level == finishedLevel)
    out += "A réussi les " + std::to_string(niveauMax) + " niveaux";
  else
    out += "Niveau " + std::to_string(*pupil.level);
  out += " — " + plural(pupil.games, "partie", "parties");
  if (pupil.lastDate) out += ", la dernière le " + frenchDate(*pupil.lastDate);
  out += "</p>\n";
  if (!pupil.problem.empty()) out += "<p class=\"probleme\">" + htmlEscape(pupil.problem) + "</p>\n";
  if (pupil.games > 0) out += "<figure class=\"graphique\">" + pupilChartSvg(pupil) + "</figure>\n";
  out += stepsOfPupil(pupil);
  // The same tests as barsOf, so the note describes the chart above it.
  if (pupil.games > kChartGames) {
    const bool byWeek = pupil.weeks.size() <= kChartBars;
    const std::size_t groups = byWeek ? pupil.weeks.size() : pupil.months.size();
    out += "<p class=\"note\">" + plural(pupil.games, "partie", "parties") + ", une barre par " +
           (byWeek ? "semaine" : "mois") + " : la moyenne des points de ses parties";
    // Only in month mode can there be more than kChartBars groups, so "derniers mois" is always
    // right here.
    if (groups > kChartBars) out += " (les " + std::to_string(kChartBars) + " derniers mois)";
    out += " ; chaque partie est dans le tableau des parties (<code>zedix-bilan --csv-parties</code>).</p>\n";
  }
  if (pupil.unrecognised > 0) {
    out += "<p class=\"probleme\">" + plural(pupil.unrecognised, "ligne non reconnue", "lignes non reconnues") +
           " (fichier modifié à la main ?) :</p>\n<ul class=\"lignes\">";
    for (const UnrecognisedLine& quoted : pupil.quoted)
      out += "<li>ligne " + std::to_string(quoted.number) + " : « " + htmlEscape(quoted.text) + " »</li>";
    out += "</ul>\n";
  }
  // Spaced with markup on, so the chart's SVG tags stay intact while its text gets French spacing
  // too.
  return frenchSpacing(out, true) + "</section>\n";
}

HtmlPage::HtmlPage(OutputFile& out, PageInfo info) : out_(out), info_(std::move(info)), table_(out) {
  // details_ exists only when details are asked for; pupil and finish check it before use.
  if (info_.details) details_ = std::make_unique<Spool>(out);
}

void HtmlPage::pupil(const PupilReport& pupil, const FollowUp& followUp) {
  std::string row = tableRow(pupil, followUp);
  // Index 3 is just after "<tr", in both row forms. data-i is the arrival order, which the script
  // uses to break ties, so equal keys keep their order.
  row.insert(3, " data-i=\"" + std::to_string(rows_++) + "\"");  // after "<tr"
  table_.write(row);
  if (details_) details_->write(pupilSection(pupil));
}

void HtmlPage::finish(const ClassSummary& summary, const FollowUpList& followUps, const StepList& steps) {
  const std::string title = "Bilan de la classe" + (info_.className.empty() ? "" : " " + info_.className);
  std::string head = "<!DOCTYPE html>\n<html lang=\"fr\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                     htmlEscape(title) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
  // The head holds the CSS and goes out without frenchSpacing, which would change the style sheet.
  out_.write(head);
  head = "<h1>" + htmlEscape(title) + "</h1>\n";
  head += "<p class=\"info\">Bilan du " + htmlEscape(info_.madeOn);
  if (info_.since) head += ", parties depuis le " + frenchDate(*info_.since);
  head += " — " + plural(summary.pupils, "élève", "élèves") + ", " + plural(summary.games, "partie", "parties") +
          (summary.lastDate ? ", la dernière le " + frenchDate(*summary.lastDate) : "") + "</p>\n";
  head += "<p class=\"dossier\">Dossier : " + htmlEscape(info_.folder) + "</p>\n";
  head += followUpBlock(followUps, info_.rules);
  head += "<h2>Tableau de la classe</h2>\n<table id=\"tableau\">\n<thead><tr>";
  const Row& headings = tableHeader();
  for (std::size_t i = 0; i < kPageColumns; ++i)
    head += std::string(isNumberColumn(i) ? "<th data-nombre>" : "<th>") +
            htmlEscape(i == kAverage ? "Moyenne des 5 dernières" : headings[i]) + "</th>";
  head += "</tr></thead>\n<tbody>\n";
  out_.write(frenchSpacing(head, true));
  // The rows held since the first pupil go in only now, after the head that needed the class
  // totals.
  table_.copyTo(out_);

  const Row total = classRow(summary, followUps, DateStyle::French, info_.since);
  std::string tail = "</tbody>\n<tfoot>\n<tr>";
  for (std::size_t i = 0; i < kPageColumns; ++i) {
    std::string content = htmlEscape(total[i]);
    if (i == kName && !total[kRemarks].empty())
      content += "<span class=\"remarque\">" + htmlEscape(total[kRemarks]) + "</span>";
    tail += std::string(isNumberColumn(i) ? "<td class=\"nombre\">" : "<td>") + content + "</td>";
  }
  tail += "</tr>\n</tfoot>\n</table>\n";
  tail += "<p class=\"note\">Moyenne : points des 5 dernières parties, tous niveaux confondus. Niveaux gagnés : "
          "niveaux réussis par une partie de " + std::to_string(passingScore) +
          " points ou plus, chacun compté une fois (" + std::to_string(niveauMax) +
          " au plus). « fini » : les " + std::to_string(niveauMax) +
          " niveaux sont réussis (le fichier de l'élève dit niveau " + std::to_string(finishedLevel) +
          ") ; dans le niveau moyen de la classe, un élève qui a fini compte pour le niveau " +
          std::to_string(niveauMax) + ".";
  if (info_.since) tail += " Les parties comptées sont celles depuis le " + frenchDate(*info_.since) +
                           " ; la dernière partie est la dernière jouée.";
  tail += " Un clic sur un titre de colonne trie le tableau.</p>\n";
  tail += stepsBlock(steps, summary);
  tail += "<section class=\"detail\">\n<h2>Élèves par niveau</h2>\n<figure class=\"graphique\" id=\"classe\">" +
          classChartSvg(summary) + "</figure>\n";
  // With details, the tail goes out first and the held sections follow, inside the .detail section
  // that the closing tag below ends.
  if (details_) {
    tail += "<h2>Les parties de chaque élève</h2>\n";
    tail += "<p class=\"note\">Points de chaque partie, de la plus ancienne à la plus récente ; la couleur donne le "
            "niveau joué, le trait pointillé les " + std::to_string(passingScore) +
            " points qui font passer au niveau suivant.</p>\n";
    out_.write(frenchSpacing(tail, true));
    details_->copyTo(out_);
    tail.clear();
  }
  out_.write(frenchSpacing(tail, true));
  tail.clear();
  // The script is added last and without frenchSpacing, which would change its code.
  tail += "</section>\n<script>" + std::string(kScript) + "</script>\n</body>\n</html>\n";
  out_.write(tail);
}

}  // namespace bilan
