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

// The lock entries that older copies make, one file per pupil being rewritten, in
// the private sub-folder: "prise." and a hash of the pupil's name. While one is
// there, the temporaries are left alone at start-up.
inline constexpr const char* lockEntryPrefix = "prise.";

// How long a rewrite waits for another copy that is writing the same pupil.
inline constexpr int lockWaitMilliseconds = 3000;

// Writes the file `name` of `directory` whole, under that pupil's lock. make gets
// what the file holds now (nothing when there is no file) and returns the new
// content; it may be called again when the file changed under it.
//
// Used for registrations, and for saves where the game files cannot be kept
// (players/game_files.h). The pupil's lock is twofold: a record lock on a byte of
// the lock file (which a network folder's lock service carries between
// computers, and which older copies take) and a record lock on the pupil's file
// itself (which copies that rewrite in place take). And a file written meanwhile
// all the same, by a copy that neither stopped, is read again before the new one
// takes its place.
//
// The new content is written to a temporary file in the private sub-folder,
// flushed to disk and renamed over the file: the old file stays whole until the
// new one is complete, and a crash leaves no stray file among the pupils. The new
// file keeps the old one's permission bits, and its owner and group where the
// process may set them; a new file gets 0666 less the umask. The file is rewritten
// in place instead when the private sub-folder cannot be used (a directory that
// refuses new files, a ".zedix" that is not a folder or that this account may not
// write in), and when it has other hard links, which must go on naming it. A
// symbolic link to another pupil's file is followed to that file; one that leads
// out of the class folder is refused ("Access denied"), as when reading. A file
// this account may not write is not written: "Access denied".
// A lock that cannot be had within lockWaitMilliseconds raises "File locked".
void rewriteFile(const std::string& directory, const std::string& name,
                 const std::function<std::string(std::optional<std::string_view> current)>& make);

// The rewrite of a save whose games are also kept in files of their own
// (players/game_files.h): as above, but with the open class folder `folder`, the
// temporary file made in `temporaryFolder` (an open folder of the same file
// system), no lock file and no second reading of the file before the rename. The
// game files make both needless: a game that a late rename drops is in its own
// file still, and the next save or start puts it back. The file's own record lock
// stays, so that copies on one computer (or where locks reach) wait for each other
// rather than do work twice.
// beforeRename, when given, runs once the new file is written and flushed, just
// before it takes the old one's place; what it raises stops the rewrite.
void rewriteFileThrough(const std::string& directory, int folder, const std::string& name, int temporaryFolder,
                        const std::function<std::string(std::optional<std::string_view> current)>& make,
                        const std::function<void()>& beforeRename = {});

// The same, for content that does not depend on what the file holds.
void writeWholeFile(const std::string& directory, const std::string& name, const std::string& content);

// Opens the private sub-folder of the open class folder, making it when missing.
// It takes the class folder's group (where the process may set it) and permission
// bits, so that whoever may write in the class folder may lock and write there
// too. -1 with errno when it cannot be had.
int openPrivateFolder(int folder);

// The same for any folder `name` of the open folder `folder`, made like it.
int openOrMakeFolder(int folder, const char* name);

// At start-up: makes the private sub-folder when it is missing, so that its name
// is taken before anyone could register a pupil under it, and removes the
// temporary files that writers killed during a rewrite left there, when no copy is
// writing at that moment (the whole lock file is free and no lock entry is there). Touches nothing else;
// failures are ignored (a folder closed to new files, say).
void preparePrivateFolder(const std::string& directory);

// Where the record locks of the class folder stay on this computer: "FUSE" for a
// FUSE mount (sshfs, bindfs...), "NFS nolock" for NFS mounted without its lock
// service; nullptr for a file system known to share them, or one not recognised.
// The program's lock entries hold there all the same; older copies rest on the
// record locks alone.
const char* lockSharingLimit(const std::string& directory);
