#pragma once
// Reading the player files. Failures raise EInOutError with a short
// text, as the platform's file errors do.
#include <functional>
#include <string>
#include <string_view>

// The text of a file error, from an errno value: "File not found", "Access denied",
// "Disk full", "Is a directory"...
std::string fileErrorText(int error);

// Raises EInOutError with the text of an errno value.
[[noreturn]] void failWithFileError(int error);

// The status of an open pupil's file, into info. Anything but a regular file raises
// "Is a directory" or "Not a regular file".
void requireRegularFile(int fd, struct stat& info);

// Opens the file `name` of `directory` for reading, non-blocking (a pipe with no
// writer does not hang). Only a file of that directory itself is opened: a symbolic
// link is followed to a file that is an entry of the same directory, and one that
// leads anywhere else is refused with EACCES before anything is opened through it.
// Returns the descriptor, or -1 with errno set. extraFlags are added to the open's
// (O_NOATIME, say).
int openPlayerFile(const std::string& directory, const std::string& name, int extraFlags = 0);

// Reads the file `name` of `directory`, opened as openPlayerFile does, from its first
// byte to its end, handing each chunk read to take; a link out of the directory is
// "Access denied". Anything that is not a regular file is refused rather than read:
// a pipe would hang the window and a device could stream for ever. Chunks are at
// most 64 KiB.
void readPlayerFile(const std::string& directory, const std::string& name,
                    const std::function<void(std::string_view)>& take, std::size_t chunkSize = 65536);

