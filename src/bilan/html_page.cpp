#include "bilan/html_page.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <map>

#include "bilan/report_table.h"
#include "rules/levels.h"

namespace bilan {

std::string htmlEscape(std::string_view text) {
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

// A level above the last is where passing the last level leaves a pupil: the class
// chart shows it as "fini".
constexpr std::int32_t finishedLevel = niveauMax + 1;

// One colour per level, and one for the level after the last.
constexpr std::array<const char*, 9> levelColours{"#4e79a7", "#76b7b2", "#59a14f", "#edc948", "#f28e2b",
                                                  "#e15759", "#b07aa1", "#9c755f", "#ff9da7"};
static_assert(levelColours.size() >= static_cast<std::size_t>(finishedLevel),
              "the report needs a colour for every level of levelTable and one for the level after the last");

}  // namespace

const char* levelColour(std::int32_t level) {
  return level >= niveauMin && level <= finishedLevel ? levelColours[static_cast<std::size_t>(level - 1)]
                                                       : "#bab0ac";
}

namespace {

// SVG numbers always with a dot, whatever the locale's decimal mark.
std::string num(double value) {
  char text[G_ASCII_DTOSTR_BUF_SIZE];
  g_ascii_formatd(text, sizeof text, "%.1f", value);
  std::string out(text);
  if (out.size() > 2 && out.compare(out.size() - 2, 2, ".0") == 0) out.resize(out.size() - 2);
  return out;
}

std::string rect(double x, double y, double width, double height, const std::string& fill,
                 const std::string& title = "") {
  std::string out = "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(width) + "\" height=\"" +
                    num(height) + "\" fill=\"" + fill + "\"";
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
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + std::to_string(width) + " " +
         std::to_string(height) + "\" role=\"img\" aria-label=\"" + label +
         "\" font-family=\"Liberation Sans, Arial, sans-serif\" font-size=\"12\">";
}

std::string levelName(std::int32_t level) { return "niveau " + std::to_string(level); }

}  // namespace

std::string classChartSvg(const std::vector<PupilReport>& pupils) {
  // One bar per level and one for the last level passed, then the pupils whose
  // level is another number or none.
  std::map<int, std::size_t> counts;
  for (int level = niveauMin; level <= finishedLevel; ++level) counts[level] = 0;
  std::size_t others = 0;
  for (const PupilReport& pupil : pupils) {
    if (pupil.level && *pupil.level >= niveauMin && *pupil.level <= finishedLevel)
      ++counts[*pupil.level];
    else
      ++others;
  }
  std::size_t most = 1;
  for (const auto& [level, count] : counts) most = std::max(most, count);
  most = std::max(most, others);

  const double left = 40, right = 690, top = 20, bottom = 170;
  const int bars = others > 0 ? finishedLevel + 1 : finishedLevel;
  const double slot = (right - left) / bars, barWidth = slot * 0.6;
  std::string svg = svgOpen(700, 200, "Nombre d'élèves à chaque niveau");
  svg += line(left, bottom, right, bottom, "stroke=\"#333\"");
  auto bar = [&](int index, std::size_t count, const std::string& fill, const std::string& label,
                 const std::string& title) {
    const double x = left + index * slot + (slot - barWidth) / 2;
    const double height = (bottom - top) * static_cast<double>(count) / static_cast<double>(most);
    if (count > 0) svg += rect(x, bottom - height, barWidth, height, fill, title);
    svg += text(x + barWidth / 2, bottom - height - 4, std::to_string(count));
    svg += text(x + barWidth / 2, bottom + 16, label);
  };
  for (int level = niveauMin; level <= finishedLevel; ++level) {
    const std::size_t count = counts[level];
    const bool finished = level == finishedLevel;
    const std::string title = std::to_string(count) + (count > 1 ? " élèves" : " élève") + " au " + levelName(level) +
                              (finished ? " (" + levelName(niveauMax) + " réussi)" : "");
    bar(level - niveauMin, count, levelColour(level),
        finished ? std::to_string(level) + " (fini)" : "Niv. " + std::to_string(level), title);
  }
  if (others > 0)
    bar(finishedLevel, others, levelColour(0), "autre",
        std::to_string(others) + " élève(s) sans niveau de " + std::to_string(niveauMin) + " à " +
            std::to_string(finishedLevel));
  return svg + "</svg>";
}

std::string pupilChartSvg(const PupilReport& pupil) {
  const double left = 36, right = 690, top = 14, bottom = 170;
  std::string svg = svgOpen(700, 224, "Points par partie de " + htmlEscape(pupil.name));
  if (pupil.recent.empty()) {
    svg += text(350, 90, "Aucune partie à montrer", "middle", " fill=\"#555\"");
    return svg + "</svg>";
  }
  std::int32_t highest = passingScore;
  for (const Game& game : pupil.recent) highest = std::max(highest, game.points);
  const int scale = (highest / 5 + 1) * 5;  // room above the highest bar
  auto yOf = [&](double points) { return bottom - (bottom - top) * std::max(0.0, points) / scale; };

  // Grid and scale every 5 points.
  for (int mark = 0; mark <= scale; mark += 5) {
    svg += line(left, yOf(mark), right, yOf(mark), "stroke=\"#ddd\"");
    svg += text(left - 6, yOf(mark) + 4, std::to_string(mark), "end");
  }
  const std::size_t games = pupil.recent.size();
  const double slot = (right - left) / static_cast<double>(std::max<std::size_t>(games, 12));
  const double barWidth = std::max(2.0, slot * 0.75);
  std::int32_t previousLevel = 0;
  std::vector<std::int32_t> levelsShown;
  for (std::size_t i = 0; i < games; ++i) {
    const Game& game = pupil.recent[i];
    const double x = left + static_cast<double>(i) * slot + (slot - barWidth) / 2;
    const std::string title = frenchDate(game.date) + " : " + std::to_string(game.points) + " point(s), " +
                              levelName(game.level);
    svg += rect(x, yOf(game.points), barWidth, bottom - yOf(game.points), levelColour(game.level), title);
    // The level written where it changes, so that it reads in black and white too.
    if (i == 0 || game.level != previousLevel)
      svg += text(x + barWidth / 2, yOf(game.points) - 4, std::to_string(game.level), "middle",
                  " font-size=\"10\" fill=\"#333\"");
    previousLevel = game.level;
    if (std::find(levelsShown.begin(), levelsShown.end(), game.level) == levelsShown.end())
      levelsShown.push_back(game.level);
  }
  svg += line(left, bottom, right, bottom, "stroke=\"#333\"");
  // The bar that passes a level.
  svg += line(left, yOf(passingScore), right, yOf(passingScore),
              "stroke=\"#222\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"");
  // A white halo keeps the label readable over the bars.
  svg += text(right, yOf(passingScore) - 4, std::to_string(passingScore) + " points : niveau gagné", "end",
              " font-size=\"11\" stroke=\"#fff\" stroke-width=\"3\" paint-order=\"stroke\"");
  // The first and last dates under the bars.
  svg += text(left, bottom + 15, frenchDate(pupil.recent.front().date), "start");
  if (games > 1) svg += text(right, bottom + 15, frenchDate(pupil.recent.back().date), "end");
  // Legend: the colours of the levels played here.
  std::sort(levelsShown.begin(), levelsShown.end());
  double x = left;
  for (std::int32_t level : levelsShown) {
    svg += rect(x, bottom + 32, 12, 12, levelColour(level));
    svg += text(x + 16, bottom + 42, "Niveau " + std::to_string(level), "start");
    x += 90;
    if (x > right - 90) break;
  }
  return svg + "</svg>";
}

namespace {

const char* kStyle = R"(
  @page { size: A4; margin: 14mm 12mm; }
  body { font-family: "Liberation Sans", Arial, sans-serif; color: #222; margin: 1.5em auto; max-width: 190mm; }
  h1 { font-size: 1.5em; margin: 0 0 .2em; }
  h2 { font-size: 1.2em; margin: 1.2em 0 .4em; border-bottom: 1px solid #999; }
  h3 { font-size: 1.05em; margin: 0 0 .2em; }
  p { margin: .2em 0; }
  .info { color: #555; }
  table { border-collapse: collapse; width: 100%; font-size: 10pt; }
  th, td { border: 1px solid #bbb; padding: 2px 5px; text-align: left; vertical-align: top; }
  th { background: #eee; }
  td.nombre { text-align: right; }
  tfoot td { font-weight: bold; background: #f4f4f4; }
  thead { display: table-header-group; }
  tr { break-inside: avoid; page-break-inside: avoid; }
  figure { margin: .4em 0 0; }
  svg { display: block; width: 100%; height: auto; }
  .graphique, .eleve { break-inside: avoid; page-break-inside: avoid; }
  .eleve { border-top: 1px solid #ccc; padding: .6em 0 .4em; }
  .probleme { color: #a00; }
  .note { color: #555; font-size: .9em; }
  code { white-space: nowrap; }
  ul.lignes { margin: .2em 0; font-size: .9em; }
  @media print { body { margin: 0; max-width: none; } h2 { break-after: avoid; page-break-after: avoid; } }
)";

}  // namespace

std::string htmlPage(const std::vector<PupilReport>& pupils, const ClassSummary& summary, const PageInfo& info) {
  std::string page = "<!DOCTYPE html>\n<html lang=\"fr\">\n<head>\n<meta charset=\"utf-8\">\n";
  page += "<title>Bilan de la classe</title>\n<style>" + std::string(kStyle) + "</style>\n</head>\n<body>\n";
  page += "<h1>Bilan de la classe</h1>\n";
  page += "<p class=\"info\">Dossier " + htmlEscape(info.folder) + " — bilan du " + htmlEscape(info.madeOn);
  if (info.since) page += " — parties depuis le " + frenchDate(*info.since);
  page += "</p>\n";

  // The table.
  page += "<h2>Tableau de la classe</h2>\n<table>\n<thead><tr>";
  for (const std::string& heading : tableHeader()) page += "<th>" + htmlEscape(heading) + "</th>";
  page += "</tr></thead>\n<tbody>\n";
  auto row = [&page](const Row& cells) {
    page += "<tr>";
    for (std::size_t i = 0; i < cells.size(); ++i)
      page += std::string(isNumberColumn(i) ? "<td class=\"nombre\">" : "<td>") + htmlEscape(cells[i]) + "</td>";
    page += "</tr>\n";
  };
  for (const PupilReport& pupil : pupils) row(pupilRow(pupil, DateStyle::French));
  page += "</tbody>\n<tfoot>\n";
  row(classRow(summary, DateStyle::French));
  page += "</tfoot>\n</table>\n";

  page += "<h2>Élèves par niveau</h2>\n<figure class=\"graphique\" id=\"classe\">" + classChartSvg(pupils) +
          "</figure>\n";

  page += "<h2>Les parties de chaque élève</h2>\n";
  page += "<p class=\"note\">Points de chaque partie, de la plus ancienne à la plus récente ; la couleur donne le "
          "niveau joué, le trait pointillé les " +
          std::to_string(passingScore) + " points qui font passer au niveau suivant.</p>\n";
  for (const PupilReport& pupil : pupils) {
    page += "<section class=\"eleve\">\n<h3>" + htmlEscape(pupil.name) + "</h3>\n<p>";
    page += pupil.level ? "Niveau " + std::to_string(*pupil.level) : std::string("Niveau inconnu");
    page += " — " + std::to_string(pupil.games) + (pupil.games > 1 ? " parties" : " partie");
    if (pupil.lastDate) page += ", la dernière le " + frenchDate(*pupil.lastDate);
    page += "</p>\n";
    if (!pupil.problem.empty()) page += "<p class=\"probleme\">" + htmlEscape(pupil.problem) + "</p>\n";
    if (pupil.games > 0) page += "<figure class=\"graphique\">" + pupilChartSvg(pupil) + "</figure>\n";
    const std::size_t older = pupil.games - pupil.recent.size();
    if (older > 0)
      page += "<p class=\"note\">Les " + std::to_string(pupil.recent.size()) + " dernières parties sur " +
              std::to_string(pupil.games) + " ; les " + std::to_string(older) +
              (older > 1 ? " plus anciennes sont" : " plus ancienne est") +
              " dans le tableau des parties (<code>zedix-bilan --csv-parties</code>).</p>\n";
    if (pupil.unrecognised > 0) {
      page += "<p class=\"probleme\">" + std::to_string(pupil.unrecognised) +
              (pupil.unrecognised > 1 ? " lignes non reconnues" : " ligne non reconnue") +
              " (fichier modifié à la main ?) :</p>\n<ul class=\"lignes\">";
      for (const UnrecognisedLine& quoted : pupil.quoted)
        page += "<li>ligne " + std::to_string(quoted.number) + " : « " + htmlEscape(quoted.text) + " »</li>";
      page += "</ul>\n";
    }
    page += "</section>\n";
  }
  page += "</body>\n</html>\n";
  return page;
}

}  // namespace bilan
