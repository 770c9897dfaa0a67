#pragma once
#include <cstddef>
#include <string>

// The longest name a pupil may register, in bytes: the path may not pass 255 bytes,
// and the data directory takes 15 of them.
inline constexpr std::size_t longestName = 240;

// A pupil's file exists when the data directory holds an entry of that name, of
// any kind (a sub-directory, ".", ".." and the empty name pass too). A name with
// "/" would reach outside the directory: it never passes.
bool playerFileExists(const std::string& directory, const std::string& name);

// Whether a name can stand for one file in the data directory: no "/" (it would
// reach outside) and no NUL byte (it would cut the path short).
bool isPlainFileName(const std::string& name);

// Whether a new pupil may take this name: a plain file name, no control character
// (a line feed, a tab or an escape sequence pasted into a name would make a file
// name that breaks every listing of the folder), and short enough for the path.
bool isRegistrableName(const std::string& name);

// Whether the name leads to a directory (a link is followed): the empty name, ".",
// "..", a sub-folder. Such a name is no pupil, though the existence test passes.
bool designatesDirectory(const std::string& directory, const std::string& name);
