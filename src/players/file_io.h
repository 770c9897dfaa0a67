#pragma once
// Reading and writing the player files. Failures raise EInOutError with a short
// text, as the platform's file errors do.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// A pupil's file is a few kilobytes a year (a game a day for twenty years is under
// 1 MiB): a file larger than this is no pupil's, and reading it whole could take
// the memory of a school computer. Refused with "File too large".
inline constexpr std::uint64_t maxPlayerFileBytes = std::uint64_t{32} << 20;

// The text of a file error, from an errno value: "File not found", "Access denied",
// "Disk full", "Is a directory"...
std::string fileErrorText(int error);

// Raises EInOutError with the text of an errno value.
[[noreturn]] void failWithFileError(int error);

// The status of an open pupil's file, into info. Anything but a regular file raises
// "Is a directory" or "Not a regular file", and one over maxPlayerFileBytes "File
// too large".
void requireRegularFile(int fd, struct stat& info);

// Opens the file `name` of `directory` for reading, non-blocking (a pipe with no
// writer does not hang). Only a file of that directory itself is opened: a symbolic
// link is followed to a file that is an entry of the same directory, and one that
// leads anywhere else is refused with EACCES before anything is opened through it.
// Returns the descriptor, or -1 with errno set. extraFlags are added to the open's
// (O_NOATIME, say).
int openPlayerFile(const std::string& directory, const std::string& name, int extraFlags = 0);

// The entry of the folder (open as `folder`, named `directory`) that the symbolic
// link `name` of it leads to, when the link ends at an entry of the folder itself.
// Otherwise empty, with errno set: EACCES for a link that leads anywhere else; a
// dangling link or a loop fails as opening it would.
std::string entryReachedByLink(const std::string& directory, const std::string& name, int folder);

// Reads the file `name` of `directory`, opened as openPlayerFile does, from its first
// byte to its end, handing each chunk read to take; a link out of the directory is
// "Access denied". Anything that is not a regular file is refused rather than read:
// a pipe would hang the window and a device could stream for ever. Chunks are at
// most 64 KiB.
void readPlayerFile(const std::string& directory, const std::string& name,
                    const std::function<void(std::string_view)>& take, std::size_t chunkSize = 65536);


// Reads an open file whole into bytes, as it stands between two writes: under a
// shared record lock where the file system keeps them (a copy of the program
// rewriting the file in place holds a write lock on it), and read again until one
// read begins and ends on the same file (size and times unchanged), for writers
// whose locks do not reach here. Writes nothing. Returns 0, EFBIG for a file over
// maxBytes, or the errno of a failed read.
int readSettledFile(int fd, std::string& bytes, std::uint64_t maxBytes);

// Writes all of bytes at offset at, again after an interruption. Returns 0 or the
// error.
int writeAll(int fd, std::string_view bytes, off_t at = 0);
