#pragma once
// Writing the pupils' files of a class folder that several copies of the program
// share, on one computer or on many over a network folder. Failures raise
// EInOutError with a short text, as the platform's file errors do.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The data directory's private sub-folder, where the lock file and the temporary
// files of rewrites live. The pupil list never looks there (a directory is never a
// pupil); the leading dot keeps it out of sight in a file manager, and since it
// exists, registration refuses its name.
inline constexpr const char* privateFolderName = ".zedix";

// In the private sub-folder. Copies lock a byte of it chosen by the pupil's name,
// with POSIX record locks, which network file systems carry between computers.
inline constexpr const char* lockFileName = "verrou";

// Temporary files in the private sub-folder are named by this prefix.
inline constexpr const char* temporaryPrefix = "ecriture.";

// How long a rewrite waits for another copy that is writing the same pupil.
inline constexpr int lockWaitMilliseconds = 3000;

// Writes the file `name` of `directory` whole, under that pupil's lock. make gets
// what the file holds now (nothing when there is no file, or a symbolic link that
// the new file will replace) and returns the new content.
//
// The new content is written to a temporary file in the private sub-folder,
// flushed to disk and renamed over the file: the old file stays whole until the
// new one is complete, and a crash leaves no stray file among the pupils. The new
// file keeps the old one's permission bits, and its owner and group where the
// process may set them; a new file gets 0666 less the umask. Only when the
// directory refuses the temporary file is an existing file rewritten in place.
// A lock that cannot be had within lockWaitMilliseconds raises "File locked".
void rewriteFile(const std::string& directory, const std::string& name,
                 const std::function<std::string(std::optional<std::string_view> current)>& make);

// The same, for content that does not depend on what the file holds.
void writeWholeFile(const std::string& directory, const std::string& name, const std::string& content);

// At start-up: makes the private sub-folder when it is missing, so that its name
// is taken before anyone could register a pupil under it, and removes the
// temporary files that writers killed during a rewrite left there, when no copy is
// writing at that moment (the whole lock file is free). Touches nothing else;
// failures are ignored (a folder closed to new files, say).
void preparePrivateFolder(const std::string& directory);
