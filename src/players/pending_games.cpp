#include "players/pending_games.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <random>
#include <string_view>

#include "players/class_folder.h"
#include "players/file_descriptor.h"
#include "rules/dates.h"
#include "rules/lines.h"
#include "rules/player_file.h"
#include "rules/errors.h"

namespace {

constexpr const char* fileSuffix = ".partie";
constexpr const char* group = "partie";

std::vector<PendingGame>& inMemory() {
  static std::vector<PendingGame> games;
  return games;
}

std::string absoluteFolder(const std::string& folder) {
  gchar* absolute = g_canonicalize_filename(folder.c_str(), nullptr);
  std::string path(absolute);
  g_free(absolute);
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// Every directory along the path, made private to the user where missing.
bool makeFolder(const std::string& path) { return g_mkdir_with_parents(path.c_str(), 0700) == 0; }

std::string randomTag() {
  static std::mt19937_64 generator{std::random_device{}()};
  return std::to_string(generator());
}

// Written whole or not at all: a temporary first, flushed, then renamed.
bool saveToStateFolder(const PendingGame& game) {
  const std::string folder = pendingGamesFolder();
  if (!makeFolder(folder)) return false;
  GKeyFile* keys = g_key_file_new();
  g_key_file_set_string(keys, group, "dossier", game.folder.c_str());
  g_key_file_set_string(keys, group, "eleve", game.name.c_str());
  g_key_file_set_integer(keys, group, "niveau", game.level);
  g_key_file_set_string(keys, group, "ligne", game.resultLine.c_str());
  gsize length = 0;
  gchar* text = g_key_file_to_data(keys, &length, nullptr);
  g_key_file_free(keys);
  // Named by the time first, so that games are recorded in the order they ended.
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%020lld", static_cast<long long>(g_get_real_time()));
  const std::string name = folder + stamp + "-" + randomTag() + fileSuffix;
  GError* error = nullptr;
  const bool saved =
      g_file_set_contents_full(name.c_str(), text, static_cast<gssize>(length), G_FILE_SET_CONTENTS_CONSISTENT, 0600,
                               &error);
  if (error) g_error_free(error);
  g_free(text);
  return saved;
}

std::optional<PendingGame> loadFromStateFolder(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
  GKeyFile* keys = g_key_file_new();
  std::optional<PendingGame> game;
  if (g_key_file_load_from_data(keys, text.data(), text.size(), G_KEY_FILE_NONE, nullptr)) {
    gchar* folder = g_key_file_get_string(keys, group, "dossier", nullptr);
    gchar* name = g_key_file_get_string(keys, group, "eleve", nullptr);
    gchar* line = g_key_file_get_string(keys, group, "ligne", nullptr);
    GError* error = nullptr;
    const gint level = g_key_file_get_integer(keys, group, "niveau", &error);
    if (folder && name && line && !error) game = PendingGame{folder, name, level, line};
    if (error) g_error_free(error);
    g_free(folder);
    g_free(name);
    g_free(line);
  }
  g_key_file_free(keys);
  return game;
}

// Adds the game to what the pupil's file holds now. A file that is no longer
// there is not made again (the teacher may have taken the pupil away): the game
// waits.
bool record(const PendingGame& game) {
  try {
    rewriteFile(game.folder, game.name, [&game](std::optional<std::string_view> current) -> std::string {
      if (!current) throw EInOutError("File not found");
      return mergedPlayerFileContent(game.level, {}, current, game.resultLine);
    });
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

std::string pendingGamesFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  // The base directory rules: a relative path there is to be ignored.
  std::string base = state && state[0] == '/' ? state : std::string(g_get_home_dir()) + "/.local/state";
  return base + "/zedix/";
}

void keepPendingGame(PendingGame game) {
  game.folder = absoluteFolder(game.folder);
  if (!saveToStateFolder(game)) inMemory().push_back(std::move(game));
}

int recordPendingGames() {
  int recorded = 0;
  std::vector<PendingGame>& memory = inMemory();
  for (auto game = memory.begin(); game != memory.end();) {
    if (record(*game)) {
      ++recorded;
      game = memory.erase(game);
    } else {
      ++game;
    }
  }
  const std::string folder = pendingGamesFolder();
  std::vector<std::string> names;
  if (DIR* listing = opendir(folder.c_str())) {
    const std::size_t suffixLength = std::strlen(fileSuffix);
    while (const dirent* entry = readdir(listing)) {
      const std::string_view name(entry->d_name);
      if (name.size() > suffixLength && name.substr(name.size() - suffixLength) == fileSuffix)
        names.emplace_back(name);
    }
    closedir(listing);
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path = folder + name;
    FileDescriptor fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    // Another copy of the program, of this same user, may be recording it now.
    if (fd.get() < 0 || flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
    // Recorded and removed by that copy between the listing and the lock.
    struct stat opened, there;
    if (fstat(fd.get(), &opened) != 0 || stat(path.c_str(), &there) != 0 || opened.st_ino != there.st_ino) continue;
    const std::optional<PendingGame> game = loadFromStateFolder(fd.get());
    if (!game || !record(*game)) continue;
    unlink(path.c_str());
    ++recorded;
  }
  return recorded;
}

bool hasPendingGame(const std::string& folder, const std::string& name) {
  const std::string absolute = absoluteFolder(folder);
  for (const PendingGame& game : pendingGames())
    if (game.name == name && game.folder == absolute) return true;
  return false;
}

std::vector<PendingGame> pendingGames() {
  std::vector<PendingGame> games = inMemory();
  const std::string folder = pendingGamesFolder();
  std::vector<std::string> names;
  if (DIR* listing = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(listing))
      if (std::string_view(entry->d_name).ends_with(fileSuffix)) names.emplace_back(entry->d_name);
    closedir(listing);
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    FileDescriptor fd(open((folder + name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) continue;
    if (std::optional<PendingGame> game = loadFromStateFolder(fd.get())) games.push_back(std::move(*game));
  }
  return games;
}

void forgetPendingGamesInMemory() { inMemory().clear(); }
