// zedix-bilan: the teacher's report over a class folder. Reads the pupils' files
// (never writes there) and shows the class as a table, CSV files and a page.
#include <dirent.h>
#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <clocale>
#include <ctime>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bilan/class_folder.h"
#include "players/class_folder.h"
#include "bilan/csv.h"
#include "bilan/html_page.h"
#include "bilan/output_file.h"
#include "bilan/report_table.h"

#ifndef ZEDIX_BILAN_VERSION
#define ZEDIX_BILAN_VERSION "1.0"
#endif

namespace {

using namespace bilan;

constexpr int kUsageError = 2;
constexpr int kFailure = 1;

struct Options {
  gchar* folder{nullptr};
  gchar* pupilsCsv{nullptr};
  gchar* gamesCsv{nullptr};
  gchar* html{nullptr};
  gchar* since{nullptr};
  gboolean version{FALSE};
  gchar** rest{nullptr};
  ~Options() {
    g_free(folder);
    g_free(pupilsCsv);
    g_free(gamesCsv);
    g_free(html);
    g_free(since);
    g_strfreev(rest);
  }
};

int usageError(GOptionContext* context, const std::string& message) {
  gchar* help = g_option_context_get_help(context, TRUE, nullptr);
  std::cerr << "zedix-bilan : " << message << "\n\n" << help;
  g_free(help);
  return kUsageError;
}

std::string today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return frenchDate({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday});
}

// Whether path would be written inside the class folder (same directory).
bool insideFolder(const std::string& path, const struct stat& folder) {
  gchar* directory = g_path_get_dirname(path.c_str());
  struct stat info;
  const bool same = stat(directory, &info) == 0 && info.st_dev == folder.st_dev && info.st_ino == folder.st_ino;
  g_free(directory);
  return same;
}

int run(int argc, char** argv) {
  Options options;
  const GOptionEntry entries[] = {
      {"dossier", 'd', 0, G_OPTION_ARG_FILENAME, &options.folder,
       "Dossier de la classe (par défaut ./Eleves/TAVEX/, comme le programme des élèves)", "DOSSIER"},
      {"csv-eleves", 0, 0, G_OPTION_ARG_FILENAME, &options.pupilsCsv,
       "Écrire le tableau des élèves en CSV dans FICHIER (« - » : la sortie standard)", "FICHIER"},
      {"csv-parties", 0, 0, G_OPTION_ARG_FILENAME, &options.gamesCsv,
       "Écrire toutes les parties en CSV, une ligne par partie, dans FICHIER", "FICHIER"},
      {"html", 0, 0, G_OPTION_ARG_FILENAME, &options.html,
       "Écrire une page à imprimer, avec graphiques, dans FICHIER", "FICHIER"},
      {"depuis", 0, 0, G_OPTION_ARG_STRING, &options.since,
       "Ne compter que les parties jouées depuis cette date", "AAAA-MM-JJ"},
      {"version", 'V', 0, G_OPTION_ARG_NONE, &options.version, "Afficher la version et quitter", nullptr},
      {G_OPTION_REMAINING, 0, G_OPTION_FLAG_HIDDEN, G_OPTION_ARG_FILENAME_ARRAY, &options.rest, nullptr, nullptr},
      {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr}};

  std::unique_ptr<GOptionContext, decltype(&g_option_context_free)> context(
      g_option_context_new("— bilan d'une classe de Zedix"), g_option_context_free);
  g_option_context_add_main_entries(context.get(), entries, nullptr);
  g_option_context_set_summary(context.get(),
                               "Lit les fichiers des élèves d'une classe, sans jamais rien y écrire, et montre pour "
                               "chaque élève\nson niveau, ses parties, sa moyenne des 5 dernières parties, sa "
                               "meilleure partie et les niveaux gagnés.\nSans autre option, le tableau s'affiche "
                               "dans le terminal.");
  g_option_context_set_description(context.get(),
                                   "Exemples :\n"
                                   "  zedix-bilan\n"
                                   "  zedix-bilan --dossier /media/cle/Eleves/TAVEX --html bilan.html\n"
                                   "  zedix-bilan --depuis 2024-09-02 --csv-eleves eleves.csv --csv-parties parties.csv\n"
                                   "\n"
                                   "Les fichiers CSV (UTF-8, « ; » entre les champs) s'ouvrent dans un tableur.\n"
                                   "Code de sortie : 0 si tout va bien, 1 si le dossier manque ou si un fichier "
                                   "ne peut pas être écrit,\n2 si la commande est mal écrite.\n");

  GError* error = nullptr;
  if (!g_option_context_parse(context.get(), &argc, &argv, &error)) {
    const std::string message = error->message;
    g_error_free(error);
    return usageError(context.get(), message);
  }
  if (options.version) {
    std::cout << "zedix-bilan " << ZEDIX_BILAN_VERSION << "\n";
    return 0;
  }
  if (options.rest && options.rest[0])
    return usageError(context.get(), std::string("argument en trop : « ") + options.rest[0] +
                                         " » (le dossier se donne avec --dossier)");
  std::optional<Date> since;
  if (options.since) {
    Date date;
    if (!parseIsoDate(options.since, date))
      return usageError(context.get(), std::string("date invalide pour --depuis : « ") + options.since +
                                           " » (attendu AAAA-MM-JJ, par exemple 2024-09-02)");
    since = date;
  }

  std::vector<std::string> outputs;
  for (gchar* path : {options.gamesCsv, options.pupilsCsv, options.html})
    if (path) outputs.emplace_back(path);
  std::size_t toStandardOutput = 0;
  for (const std::string& path : outputs) {
    if (path.empty()) return usageError(context.get(), "nom de fichier de sortie vide");
    if (path == "-") ++toStandardOutput;
    if (path != "-" && std::count(outputs.begin(), outputs.end(), path) > 1)
      return usageError(context.get(), "« " + path + " » est donné pour deux sorties");
  }
  if (toStandardOutput > 1) return usageError(context.get(), "une seule sortie peut aller sur la sortie standard (« - »)");

  std::string folder = options.folder ? options.folder : "./Eleves/TAVEX/";
  if (folder.empty()) return usageError(context.get(), "nom de dossier vide");
  if (folder.back() != '/') folder += '/';
  struct stat folderInfo;
  if (stat(folder.c_str(), &folderInfo) != 0 || !S_ISDIR(folderInfo.st_mode)) {
    std::cerr << "zedix-bilan : dossier de la classe introuvable : « " << folder << " »\n";
    return kFailure;
  }
  if (DIR* probe = opendir(folder.c_str())) {
    closedir(probe);
  } else {
    std::cerr << "zedix-bilan : dossier de la classe illisible : « " << folder << " » (" << g_strerror(errno) << ")\n";
    return kFailure;
  }
  // Said once: whatever the report shows, the teacher should know which copies of
  // the pupils' program may share this folder safely.
  if (const char* limit = lockSharingLimit(folder))
    std::cerr << "zedix-bilan : remarque : le dossier de la classe est sur un système de fichiers (" << limit
              << ") dont les verrous ne passent pas d'un ordinateur à l'autre ; les élèves peuvent y jouer "
                 "depuis plusieurs ordinateurs avec cette version de Zedix, qui pose ses propres verrous, "
                 "mais pas avec une version plus ancienne.\n";
  // A file left there would be taken for a pupil by the pupils' program.
  for (const std::string& path : outputs)
    if (path != "-" && insideFolder(path, folderInfo))
      return usageError(context.get(), "« " + path + " » : rien ne s'écrit dans le dossier de la classe");

  try {
    std::unique_ptr<OutputFile> gamesOut, pupilsOut, htmlOut;
    if (options.gamesCsv) gamesOut = std::make_unique<OutputFile>(options.gamesCsv);
    if (options.pupilsCsv) pupilsOut = std::make_unique<OutputFile>(options.pupilsCsv);
    if (options.html) htmlOut = std::make_unique<OutputFile>(options.html);

    std::string gamesBuffer;
    if (gamesOut) gamesBuffer = gamesCsvHeader();
    std::vector<PupilReport> pupils;
    for (const std::string& name : pupilNames(folder)) {
      PupilReport pupil;
      if (gamesOut) {
        const std::string field = csvField(name);
        pupil = readPupil(folder, name, since, [&](const Game& game) {
          appendGameCsvRecord(gamesBuffer, field, game);
          if (gamesBuffer.size() >= 65536) {
            gamesOut->write(gamesBuffer);
            gamesBuffer.clear();
          }
        });
      } else {
        pupil = readPupil(folder, name, since);
      }
      if (!pupil.gone) pupils.push_back(std::move(pupil));
    }
    const ClassSummary summary = summarise(pupils);

    if (toStandardOutput == 0) {
      std::cout << terminalTable(pupils, summary) << std::flush;
      if (!std::cout) throw std::runtime_error("écriture impossible sur la sortie standard");
    }
    if (gamesOut) {
      gamesOut->write(gamesBuffer);
      gamesOut->commit();
    }
    if (pupilsOut) {
      pupilsOut->write(pupilsCsv(pupils, summary));
      pupilsOut->commit();
    }
    if (htmlOut) {
      htmlOut->write(htmlPage(pupils, summary, {folder, today(), since}));
      htmlOut->commit();
    }
    for (const auto* out : {gamesOut.get(), pupilsOut.get(), htmlOut.get()})
      if (out && !out->isStandardOutput()) std::cerr << "Écrit : " << out->path() << "\n";
  } catch (const std::runtime_error& failure) {
    std::cerr << "zedix-bilan : " << failure.what() << "\n";
    return kFailure;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");
  // Every text of the program is French: GLib's own (the help's headings, its
  // option errors) should be too, whatever language the session is in, when the
  // French locale is there.
  if (std::setlocale(LC_MESSAGES, "fr_FR.UTF-8") || std::setlocale(LC_MESSAGES, "fr_FR.utf8"))
    g_setenv("LANGUAGE", "fr", TRUE);
  return run(argc, argv);
}
