#pragma once
// Reading the player files. Failures raise widgets::EInOutError with a short
// text, as the platform's file errors do.
#include <functional>
#include <string>
#include <string_view>

// The text of a file error, from an errno value: "File not found", "Access denied",
// "Disk full", "Is a directory"...
std::string fileErrorText(int error);

// Reads the file `name` of `directory` from its first byte to its end, handing each
// chunk read to take. Only a file of that directory itself is read: a symbolic link
// is followed to a file that is an entry of the same directory, and one that leads
// anywhere else is refused as "Access denied" before anything is opened through it.
// Anything that is not a regular file is refused rather than read: a pipe would
// hang the window and a device could stream for ever. Chunks are at most 64 KiB.
void readPlayerFile(const std::string& directory, const std::string& name,
                    const std::function<void(std::string_view)>& take, std::size_t chunkSize = 65536);

