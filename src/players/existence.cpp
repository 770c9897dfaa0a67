/*
 * Checks pupil names against the data directory; each test first keeps a name to one entry, and
 * the path is the directory string joined directly to the name.
 */
#include "players/existence.h"

#include <sys/stat.h>

#include <algorithm>

bool isPlainFileName(const std::string& name) {
  return name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

bool isRegistrableName(const std::string& name) {
  // NUL is left to isPlainFileName; bytes above 127 pass, so UTF-8 names stay registrable.
  const bool control = std::any_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 1 && byte <= 31) || byte == 127;
  });
  return isPlainFileName(name) && !control && name.size() <= longestName;
}

bool playerFileExists(const std::string& directory, const std::string& name) {
  if (!isPlainFileName(name)) return false;
  struct stat info;
  // lstat: a dangling link still counts as an existing entry.
  return lstat((directory + name).c_str(), &info) == 0;
}

bool designatesDirectory(const std::string& directory, const std::string& name) {
  if (!isPlainFileName(name)) return false;
  struct stat info;
  return stat((directory + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
