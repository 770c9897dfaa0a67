#include "players/existence.h"

#include <sys/stat.h>

bool isPlainFileName(const std::string& name) {
  return name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

bool playerFileExists(const std::string& directory, const std::string& name) {
  if (!isPlainFileName(name)) return false;
  struct stat info;
  return lstat((directory + name).c_str(), &info) == 0;
}

bool designatesDirectory(const std::string& directory, const std::string& name) {
  if (!isPlainFileName(name)) return false;
  struct stat info;
  return stat((directory + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
