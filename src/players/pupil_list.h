#pragma once
// The data directory as a list of pupils.
#include <string>
#include <vector>

// Makes each missing directory along path, the outermost first, with 0777 less the
// umask. Failures are ignored: a missing directory shows as an empty list later.
void makeDirectoriesAlong(const std::string& path);

struct DirectoryEntries {
  std::vector<std::string> directories;  // by the kind of their target
  std::vector<std::string> others;       // files, pipes, devices, sockets
};

// Every entry of a directory in the order reported, "." and ".." included. A
// symbolic link counts as its target; one whose target cannot be examined is
// passed over. A directory that cannot be listed gives nothing.
DirectoryEntries listDirectory(const std::string& path);

// Ascending by the collation of the current locale, letter case ignored. Names that
// differ only in case keep a fixed order (by their bytes).
void sortPupilNames(std::vector<std::string>& names);

// Where a name goes in a list sorted as above, so that the list stays in that order.
std::size_t pupilNamePosition(const std::vector<std::string>& sorted, const std::string& name);
