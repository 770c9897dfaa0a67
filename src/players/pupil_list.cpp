#include "players/pupil_list.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <numeric>

void makeDirectoriesAlong(const std::string& path) {
  auto make = [](const std::string& directory) {
    if (directory != "." && directory != "..") mkdir(directory.c_str(), 0777);
  };
  for (std::size_t end = path.find('/', 1); end != std::string::npos; end = path.find('/', end + 1))
    make(path.substr(0, end));
  if (!path.empty() && path.back() != '/') make(path);
}

DirectoryEntries listDirectory(const std::string& path) {
  DirectoryEntries entries;
  DIR* directory = opendir(path.c_str());
  if (!directory) return entries;
  const int fd = dirfd(directory);
  while (const dirent* entry = readdir(directory)) {
    bool isDirectory = false;
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      struct stat info;
      if (fstatat(fd, entry->d_name, &info, 0) != 0) continue;  // a dangling link
      isDirectory = S_ISDIR(info.st_mode);
    } else {
      isDirectory = entry->d_type == DT_DIR;
    }
    (isDirectory ? entries.directories : entries.others).emplace_back(entry->d_name);
  }
  closedir(directory);
  return entries;
}

namespace {

// The key under which a name sorts: its case-folded form, collated by the locale.
std::string sortKey(const std::string& name) {
  // Names made outside the program need not be UTF-8; GLib's text functions want it.
  gchar* valid = g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)
                     ? nullptr
                     : g_utf8_make_valid(name.data(), static_cast<gssize>(name.size()));
  const gchar* text = valid ? valid : name.c_str();
  gchar* folded = g_utf8_casefold(text, -1);
  gchar* key = g_utf8_collate_key(folded, -1);
  std::string result(key);
  g_free(key);
  g_free(folded);
  g_free(valid);
  return result;
}

// The one order of the list: by key, then by bytes for names of the same key.
bool sortsBefore(const std::string& keyA, const std::string& nameA, const std::string& keyB,
                 const std::string& nameB) {
  const int byKey = keyA.compare(keyB);
  return byKey != 0 ? byKey < 0 : nameA < nameB;
}

}  // namespace

void sortPupilNames(std::vector<std::string>& names) {
  std::vector<std::string> keys;
  keys.reserve(names.size());
  for (const std::string& name : names) keys.push_back(sortKey(name));
  std::vector<std::size_t> order(names.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return sortsBefore(keys[a], names[a], keys[b], names[b]); });
  std::vector<std::string> sorted;
  sorted.reserve(names.size());
  for (std::size_t i : order) sorted.push_back(std::move(names[i]));
  names = std::move(sorted);
}

std::size_t pupilNamePosition(const std::vector<std::string>& sorted, const std::string& name) {
  // A binary search: a key is made for each name probed, some twenty in a school.
  const std::string key = sortKey(name);
  std::size_t low = 0, high = sorted.size();
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (sortsBefore(sortKey(sorted[middle]), sorted[middle], key, name)) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}
