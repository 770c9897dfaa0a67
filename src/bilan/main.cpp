// zedix-bilan: the teacher's report over a class folder. Reads the pupils' files
// (never writes there) and shows the class as a table, CSV files and a page.
// main only parses the command line, checks it and hands it to produceReport.
#include <dirent.h>
#include <glib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bilan/class_folder.h"
#include "bilan/open_page.h"
#include "players/class_folder.h"
#include "bilan/output_file.h"
#include "bilan/report.h"
#include "bilan/report_table.h"

namespace {

using namespace bilan;

constexpr int kUsageError = 2;
constexpr int kFailure = 1;
constexpr int kUnknownPupil = 3;  // told apart from kFailure only inside; the status is 1
constexpr int kMostIdleDays = 3650;

struct Options {
  gchar* folder{nullptr};
  gchar* className{nullptr};
  gchar* pupilsCsv{nullptr};
  gchar* gamesCsv{nullptr};
  gchar* html{nullptr};
  gchar* since{nullptr};
  gchar* idleDays{nullptr};
  gchar* pupil{nullptr};
  gboolean noDetail{FALSE};
  gboolean open{FALSE};
  gboolean version{FALSE};
  gchar** rest{nullptr};
  ~Options() {
    for (gchar* text : {folder, className, pupilsCsv, gamesCsv, html, since, idleDays, pupil}) g_free(text);
    g_strfreev(rest);
  }
};

using Context = std::unique_ptr<GOptionContext, decltype(&g_option_context_free)>;

// What the checks make of the options: the report to produce, and whether to open it.
struct Command {
  ReportRequest request;
  bool open{false};
  std::optional<std::string> pupil;  // --eleve: one pupil's page for the family
};

// Every text for a person goes out in the terminal's character set, line by line.
std::string forTerminalLines(const std::string& text) {
  std::string out;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    out += forTerminal(std::string_view(text).substr(start, end - start));
    if (end < text.size()) out += '\n';
    start = end + 1;
  }
  return out;
}

extern "C" void printConverted(const gchar* text) { std::fputs(forTerminalLines(text).c_str(), stdout); }
extern "C" void printErrorConverted(const gchar* text) { std::fputs(forTerminalLines(text).c_str(), stderr); }

void sayError(const std::string& message) { std::cerr << forTerminalLines("zedix-bilan : " + message) << "\n"; }

Context makeContext(Options& o) {
  static GOptionEntry entries[] = {
      {"dossier", 'd', 0, G_OPTION_ARG_FILENAME, nullptr, "Dossier de la classe (sinon ./Eleves/TAVEX/)", "DOSSIER"},
      {"classe", 0, 0, G_OPTION_ARG_STRING, nullptr, "Nom de la classe en tête du bilan", "NOM"},
      {"csv-eleves", 0, 0, G_OPTION_ARG_FILENAME, nullptr, "Tableau des élèves en CSV (- : sortie standard)",
       "FICHIER"},
      {"csv-parties", 0, 0, G_OPTION_ARG_FILENAME, nullptr, "Toutes les parties en CSV, une ligne par partie",
       "FICHIER"},
      {"html", 0, 0, G_OPTION_ARG_FILENAME, nullptr, "Page à imprimer, avec graphiques", "FICHIER"},
      {"sans-detail", 0, 0, G_OPTION_ARG_NONE, nullptr, "Page sans les graphiques de chaque élève", nullptr},
      {"ouvrir", 0, 0, G_OPTION_ARG_NONE, nullptr, "Écrire la page et l'ouvrir dans le navigateur", nullptr},
      {"depuis", 0, 0, G_OPTION_ARG_STRING, nullptr, "Ne compter que les parties depuis ce jour", "JJ/MM/AAAA"},
      {"inactif-depuis", 0, 0, G_OPTION_ARG_STRING, nullptr, "À suivre : sans partie depuis N jours (14)", "N"},
      {"eleve", 0, 0, G_OPTION_ARG_STRING, nullptr,
       "Page pour la famille d'un élève (--html, --ouvrir)", "NOM"},
      {"version", 'V', 0, G_OPTION_ARG_NONE, nullptr, "Afficher la version et quitter", nullptr},
      {G_OPTION_REMAINING, 0, G_OPTION_FLAG_HIDDEN, G_OPTION_ARG_FILENAME_ARRAY, nullptr, nullptr, nullptr},
      {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr}};
  void* targets[] = {&o.folder, &o.className, &o.pupilsCsv, &o.gamesCsv, &o.html,    &o.noDetail,
                     &o.open,   &o.since,     &o.idleDays,  &o.pupil,    &o.version, &o.rest};
  for (std::size_t i = 0; i < std::size(targets); ++i) entries[i].arg_data = targets[i];

  Context context(g_option_context_new("— bilan d'une classe de Zedix"), g_option_context_free);
  g_option_context_add_main_entries(context.get(), entries, nullptr);
  g_option_context_set_summary(context.get(),
                               "Lit les fichiers des élèves d'une classe, sans jamais rien y écrire. Montre\n"
                               "d'abord les élèves à suivre (inactifs, en difficulté, bloqués à un niveau,\n"
                               "qui viennent de monter), puis pour chacun son niveau, ses parties, sa\n"
                               "moyenne des 5 dernières, sa meilleure partie et les niveaux gagnés.\n"
                               "Sans option de sortie, le tableau s'affiche dans le terminal.");
  g_option_context_set_description(context.get(),
                                   "Exemples :\n"
                                   "  zedix-bilan --ouvrir\n"
                                   "  zedix-bilan --dossier /media/cle/Eleves/TAVEX --html bilan.html\n"
                                   "  zedix-bilan --depuis 02/09/2024 --csv-eleves eleves.csv\n"
                                   "  zedix-bilan --eleve Léa --html lea.html\n"
                                   "\n"
                                   "Les dates s'écrivent JJ/MM/AAAA ou AAAA-MM-JJ. Les fichiers CSV (UTF-8,\n"
                                   "« ; » entre les champs) s'ouvrent dans un tableur. --ouvrir écrit la page\n"
                                   "dans le cache de l'utilisateur (ou dans le fichier de --html).\n"
                                   "Code de sortie : 0 si tout va bien ; 1 si le dossier manque, si l'élève\n"
                                   "de --eleve n'y a pas de fichier ou si un fichier ne peut pas être écrit ;\n"
                                   "2 si la commande est mal écrite.\n");
  return context;
}

int usageError(GOptionContext* context, const std::string& message) {
  gchar* help = g_option_context_get_help(context, TRUE, nullptr);
  std::cerr << forTerminalLines("zedix-bilan : " + message + "\n\n" + help);
  g_free(help);
  return kUsageError;
}

std::string today(Date& date) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  date = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  return frenchDate(date);
}

// Whether path would be written inside the class folder (same directory).
bool insideFolder(const std::string& path, const struct stat& folder) {
  gchar* directory = g_path_get_dirname(path.c_str());
  struct stat info;
  const bool same = stat(directory, &info) == 0 && info.st_dev == folder.st_dev && info.st_ino == folder.st_ino;
  g_free(directory);
  return same;
}

// The terminal's width when standard output is one, else COLUMNS, else 80.
std::size_t terminalColumns() {
  struct winsize size{};
  if (isatty(STDOUT_FILENO) && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  if (const char* columns = g_getenv("COLUMNS")) {
    const long value = std::strtol(columns, nullptr, 10);
    if (value > 0 && value < 1000) return static_cast<std::size_t>(value);
  }
  return 80;
}

std::optional<int> parse(int& argc, char**& argv, GOptionContext* context) {
  GError* error = nullptr;
  if (g_option_context_parse(context, &argc, &argv, &error)) return std::nullopt;
  const std::string message = error->message;
  g_error_free(error);
  return usageError(context, message);
}

// Turns the options into a command, or says what is wrong (the exit status).
std::optional<int> check(const Options& o, GOptionContext* context, Command& command) {
  ReportRequest& r = command.request;
  if (o.rest && o.rest[0])
    return usageError(context, std::string("argument en trop : « ") + o.rest[0] +
                                   " » (le dossier se donne avec --dossier)");
  if (o.since) {
    Date date;
    if (!parseDate(o.since, date))
      return usageError(context, std::string("date invalide pour --depuis : « ") + o.since +
                                     " » (attendu JJ/MM/AAAA ou AAAA-MM-JJ, par exemple 02/09/2024)");
    r.since = date;
  }
  if (o.idleDays) {
    gint64 days = 0;
    if (!g_ascii_string_to_signed(o.idleDays, 10, 1, kMostIdleDays, &days, nullptr))
      return usageError(context, std::string("nombre de jours invalide pour --inactif-depuis : « ") + o.idleDays +
                                     " » (attendu un nombre de 1 à " + std::to_string(kMostIdleDays) + ")");
    r.rules.idleDays = static_cast<int>(days);
  }
  command.open = o.open;
  if (o.html) r.html = std::string(o.html);
  if (o.pupilsCsv) r.pupilsCsv = std::string(o.pupilsCsv);
  if (o.gamesCsv) r.gamesCsv = std::string(o.gamesCsv);
  if (command.open && r.html == "-") return usageError(context, "--ouvrir ouvre un fichier, pas la sortie standard");
  if (o.pupil) {
    command.pupil = std::string(o.pupil);
    if (r.pupilsCsv || r.gamesCsv)
      return usageError(context, "--eleve fait une page, pas de fichier CSV (les CSV sont ceux de la classe)");
    if (!r.html && !command.open) return usageError(context, "--eleve demande --html FICHIER ou --ouvrir");
  }

  std::vector<std::string> outputs;
  for (const auto& path : {r.gamesCsv, r.pupilsCsv, r.html})
    if (path) outputs.push_back(*path);
  std::size_t toStandardOutput = 0;
  for (const std::string& path : outputs) {
    if (path.empty()) return usageError(context, "nom de fichier de sortie vide");
    if (path == "-") ++toStandardOutput;
    if (path != "-" && std::count(outputs.begin(), outputs.end(), path) > 1)
      return usageError(context, "« " + path + " » est donné pour deux sorties");
  }
  if (toStandardOutput > 1) return usageError(context, "une seule sortie peut aller sur la sortie standard (« - »)");
  // The table goes to the terminal unless something else does, or the page is opened.
  r.table = toStandardOutput == 0 && !command.open;
  r.terminalWidth = terminalColumns();

  std::string folder = o.folder ? o.folder : "./Eleves/TAVEX/";
  if (folder.empty()) return usageError(context, "nom de dossier vide");
  if (folder.back() != '/') folder += '/';
  r.folder = folder;
  gchar* absolute = g_canonicalize_filename(folder.c_str(), nullptr);
  r.page.folder = std::string(absolute) + "/";
  g_free(absolute);
  r.page.className = o.className ? o.className : classNameOf(r.page.folder, g_get_home_dir());
  r.page.details = !o.noDetail;
  r.page.madeOn = today(r.rules.today);
  // The family's page goes to a fixed name of the cache: a pupil's name never
  // becomes part of a path.
  if (command.open && !r.html) r.html = command.pupil ? cachedFamilyPagePath() : cachedPagePath(r.page.className);

  struct stat folderInfo;
  if (stat(folder.c_str(), &folderInfo) != 0 || !S_ISDIR(folderInfo.st_mode)) {
    sayError("dossier de la classe introuvable : « " + folder + " »");
    return kFailure;
  }
  if (DIR* probe = opendir(folder.c_str())) {
    closedir(probe);
  } else {
    sayError("dossier de la classe illisible : « " + folder + " » (" + g_strerror(errno) + ")");
    return kFailure;
  }
  // Said once: whatever the report shows, the teacher should know which copies of
  // the pupils' program may share this folder safely.
  if (const char* limit = lockSharingLimit(folder))
    std::cerr << forTerminalLines(std::string("zedix-bilan : remarque : le dossier de la classe est sur un système de "
                                              "fichiers (") + limit +
                                  ") dont les verrous ne passent pas d'un ordinateur à l'autre ; les élèves peuvent y "
                                  "jouer depuis plusieurs ordinateurs avec cette version de Zedix, qui pose ses "
                                  "propres verrous, mais pas avec une version plus ancienne.")
              << "\n";
  // A file left there would be taken for a pupil by the pupils' program.
  for (const auto& path : {r.gamesCsv, r.pupilsCsv, r.html})
    if (path && *path != "-" && insideFolder(*path, folderInfo))
      return usageError(context, "« " + *path + " » : rien ne s'écrit dans le dossier de la classe");
  // Only a pupil the folder lists, matched exactly: the name is looked up, never
  // opened as given.
  if (command.pupil) {
    const std::vector<std::string> names = pupilNames(folder);
    if (std::find(names.begin(), names.end(), *command.pupil) == names.end()) {
      sayError("pas de fichier d'élève à ce nom dans le dossier de la classe : « " + *command.pupil + " »");
      return kUnknownPupil;
    }
  }
  return std::nullopt;
}

int produce(const Command& command) {
  try {
    if (command.pupil) {
      produceFamilyPage(command.request, *command.pupil);
      if (*command.request.html != "-") std::cerr << forTerminalLines("Écrit : " + *command.request.html) << "\n";
    } else {
      for (const std::string& path : produceReport(command.request, std::cout))
        std::cerr << forTerminalLines("Écrit : " + path) << "\n";
    }
  } catch (const std::runtime_error& failure) {
    sayError(failure.what());
    return kFailure;
  } catch (const std::bad_alloc&) {
    // Said plainly rather than aborting; no output is left half written.
    sayError("mémoire insuffisante");
    return kFailure;
  }
  if (!command.open) return 0;
  std::string failure;
  if (!openInBrowser(*command.request.html, failure)) {
    sayError(failure);
    return kFailure;
  }
  return 0;
}

// From the menu there is no terminal to read: the reason goes on a page instead.
void showFailure(const Command& command, const std::string& message) {
  if (!command.open || !command.request.html) return;
  try {
    OutputFile page(*command.request.html);
    page.write(failurePage(message, command.request.page.folder));
    page.commit();
    std::string ignored;
    openInBrowser(*command.request.html, ignored);
  } catch (const std::runtime_error&) {
    // Nothing more can be said than the terminal's message already says.
  }
}

int run(int argc, char** argv) {
  Options options;
  Context context = makeContext(options);
  if (const auto status = parse(argc, argv, context.get())) return *status;
  if (options.version) {
    std::cout << "zedix-bilan " << ZEDIX_VERSION << "\n";
    return 0;
  }
  Command command;
  if (const auto status = check(options, context.get(), command)) {
    if (*status == kFailure) showFailure(command, "dossier de la classe introuvable ou illisible");
    if (*status == kUnknownPupil) {
      showFailure(command, "pas de fichier d'élève à ce nom dans le dossier de la classe");
      return kFailure;
    }
    return *status;
  }
  const int status = produce(command);
  if (status != 0) showFailure(command, "un fichier n'a pas pu être lu ou écrit");
  return status;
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
  g_set_print_handler(printConverted);
  g_set_printerr_handler(printErrorConverted);
  return run(argc, argv);
}
