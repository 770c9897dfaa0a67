#include "players/existence.h"

#include <sys/stat.h>

bool playerFileExists(const std::string& directory, const std::string& name) {
  if (name.find('/') != std::string::npos) return false;
  struct stat info;
  return lstat((directory + name).c_str(), &info) == 0;
}
