/*
 * Works out where the report page goes and shows it. The class name comes from the folder path,
 * and the page's file name in the user's cache is built from that name, or is a fixed name for a
 * family's page. The page is opened by launching the default handler on its file URI. A standalone
 * page can also say why the report could not be made. The cache paths create their folder
 * themselves, so the path can be asked for before anything is written.
 */
#include "bilan/open_page.h"

#include <gio/gio.h>
#include <glib.h>
#include <glib/gstdio.h>

#include "bilan/html_page.h"

namespace bilan {

namespace {

std::string baseName(const std::string& path) {
  gchar* base = g_path_get_basename(path.c_str());
  std::string out = base;
  g_free(base);
  return out;
}

std::string parentOf(const std::string& path) {
  gchar* parent = g_path_get_dirname(path.c_str());
  std::string out = parent;
  g_free(parent);
  return out;
}

// Stops at one character, so "/" stays the root instead of becoming empty.
std::string withoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string classNameOf(const std::string& folder, const std::string& home) {
  std::string path = withoutTrailingSlashes(folder);
  // A folder ending in Eleves/TAVEX is named after the folder above those two:
  // "/srv/CM2/Eleves/TAVEX/" gives "CM2".
  if (baseName(path) == "TAVEX" && baseName(parentOf(path)) == "Eleves") path = parentOf(parentOf(path));
  // The root, ".", an empty path and the home folder itself give no name, so the page shows none.
  if (path == "/" || path == "." || path.empty() || path == withoutTrailingSlashes(home)) return "";
  return baseName(path);
}

std::string cachedPagePath(const std::string& className) {
  // A file name from the class's name: letters and digits in ASCII, "-" between.
  std::string slug;
  // Transliterates in the C locale, so "CM2 École" becomes "cm2-ecole"; each run of other
  // characters becomes one "-", never a leading one.
  gchar* ascii = g_str_to_ascii(className.c_str(), "C");
  for (const char* c = ascii; c && *c; ++c) {
    if (g_ascii_isalnum(*c))
      slug += g_ascii_tolower(*c);
    else if (!slug.empty() && slug.back() != '-')
      slug += '-';
  }
  g_free(ascii);
  while (!slug.empty() && slug.back() == '-') slug.pop_back();
  if (slug.size() > 60) slug.resize(60);
  const std::string folder = std::string(g_get_user_cache_dir()) + "/zedix";
  g_mkdir_with_parents(folder.c_str(), 0700);
  // An empty slug gives plain "bilan.html".
  return folder + "/bilan" + (slug.empty() ? "" : "-" + slug) + ".html";
}

std::string cachedFamilyPagePath() {
  const std::string folder = std::string(g_get_user_cache_dir()) + "/zedix";
  g_mkdir_with_parents(folder.c_str(), 0700);
  return folder + "/fiche-eleve.html";
}

bool openInBrowser(const std::string& path, std::string& failure) {
  // A file URI needs an absolute path, so a relative --html name is resolved first.
  gchar* absolute = g_canonicalize_filename(path.c_str(), nullptr);
  GError* error = nullptr;
  gchar* uri = g_filename_to_uri(absolute, nullptr, &error);
  g_free(absolute);
  bool opened = false;
  if (uri) opened = g_app_info_launch_default_for_uri(uri, nullptr, &error);
  g_free(uri);
  // The reason comes from whichever step failed: building the URI or the launch.
  if (!opened) {
    failure = std::string("aucun navigateur n'a pu ouvrir la page (") + (error ? error->message : "raison inconnue") +
              ")";
    if (error) g_error_free(error);
  }
  return opened;
}

// Both texts are escaped because a folder name may hold "&" or "<".
std::string failurePage(const std::string& message, const std::string& folder) {
  return "<!DOCTYPE html>\n<html lang=\"fr\">\n<head>\n<meta charset=\"utf-8\">\n<title>Bilan de la classe</title>\n"
         "<style>body { font-family: \"Liberation Sans\", Arial, sans-serif; margin: 2em auto; max-width: 40em; }"
         " .probleme { color: #a00; }</style>\n</head>\n<body>\n<h1>Bilan de la classe</h1>\n"
         "<p class=\"probleme\">Le bilan n'a pas pu être fait : " + htmlEscape(message) + ".</p>\n"
         "<p>Le bilan lit les fichiers des élèves dans le dossier <code>Eleves/TAVEX/</code> du dossier d'où il est "
         "lancé, comme Zedix : lancé depuis le menu, c'est le dossier personnel. Ici : <code>" + htmlEscape(folder) +
         "</code>.</p>\n<p>Pour une classe rangée ailleurs : <code>zedix-bilan --dossier DOSSIER --ouvrir</code>, "
         "ou un lanceur dont la clé <code>Path</code> nomme le dossier de la classe.</p>\n</body>\n</html>\n";
}

}  // namespace bilan
