#include "players/pending_games.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <random>
#include <string_view>

#include "players/class_folder.h"
#include "players/file_descriptor.h"
#include "players/game_files.h"
#include "rules/answer_record.h"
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
  g_key_file_set_string(keys, group, "id", game.id.c_str());
  if (!game.answers.empty()) g_key_file_set_string(keys, group, "reponses", game.answers.c_str());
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

// An id for a game kept by an older copy, which wrote none: drawn from the kept
// file's name, unique and the same at every attempt.
std::string idFromName(const std::string& name) {
  std::string id;
  for (const std::uint64_t seed : {14695981039346656037ull, 0x84222325cbf29ce4ull}) {
    std::uint64_t hash = seed;
    for (const unsigned char c : name) {
      hash ^= c;
      hash *= 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    id += text;
  }
  return id;
}

bool isGameId(const std::string& id) {
  return id.size() == 32 && std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Nothing larger than maxPendingGameBytes is read: nullopt for such a file, or one
// that is not a kept game.
std::optional<PendingGame> loadFromStateFolder(int fd, const std::string& fileName) {
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<std::uint64_t>(info.st_size) > maxPendingGameBytes)
    return std::nullopt;
  std::string text;
  char buffer[4096];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<std::size_t>(got));
    if (text.size() > maxPendingGameBytes) return std::nullopt;
  }
  GKeyFile* keys = g_key_file_new();
  std::optional<PendingGame> game;
  if (g_key_file_load_from_data(keys, text.data(), text.size(), G_KEY_FILE_NONE, nullptr)) {
    gchar* folder = g_key_file_get_string(keys, group, "dossier", nullptr);
    gchar* name = g_key_file_get_string(keys, group, "eleve", nullptr);
    gchar* line = g_key_file_get_string(keys, group, "ligne", nullptr);
    GError* error = nullptr;
    const gint level = g_key_file_get_integer(keys, group, "niveau", &error);
    gchar* id = g_key_file_get_string(keys, group, "id", nullptr);
    gchar* answers = g_key_file_get_string(keys, group, "reponses", nullptr);
    if (folder && name && line && !error) {
      game = PendingGame{folder, name, level, line, id && isGameId(id) ? id : idFromName(fileName), answers ? answers : ""};
    }
    g_free(id);
    g_free(answers);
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
    recordGame(game.folder, game.name, FinishedGame{game.id, game.level, game.resultLine, game.answers}, {}, true);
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
  if (!isGameId(game.id)) game.id = newGameId();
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
    FileDescriptor fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    // Another copy of the program, of this same user, may be recording it now.
    if (fd.get() < 0 || flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
    // Recorded and removed by that copy between the listing and the lock.
    struct stat opened, there;
    if (fstat(fd.get(), &opened) != 0 || stat(path.c_str(), &there) != 0 || opened.st_ino != there.st_ino) continue;
    const std::optional<PendingGame> game = loadFromStateFolder(fd.get(), name);
    if (!game) {
      // Read at no later save point: larger than any kept game, or not one.
      if (rename(path.c_str(), (path + setAsideSuffix).c_str()) == 0)
        std::fprintf(stderr, "zedix: %s is no kept game; set aside as %s%s\n", path.c_str(), name.c_str(), setAsideSuffix);
      continue;
    }
    if (!record(*game)) continue;
    unlink(path.c_str());
    ++recorded;
  }
  return recorded;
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
    FileDescriptor fd(open((folder + name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) continue;
    if (std::optional<PendingGame> game = loadFromStateFolder(fd.get(), name)) games.push_back(std::move(*game));
  }
  return games;
}

void forgetPendingGamesInMemory() { inMemory().clear(); }
