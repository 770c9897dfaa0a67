#pragma once
// Reading the player files. Failures raise widgets::EInOutError with a short
// text, as the platform's file errors do.
#include <functional>
#include <string>
#include <string_view>

// The text of a file error, from an errno value: "File not found", "Access denied",
// "Disk full", "Is a directory"...
std::string fileErrorText(int error);

// Reads a regular file from its first byte to its end (a symbolic link is
// followed), handing each chunk read to take. Anything that is not a regular file
// is refused rather than read: a pipe would hang the window and a device could
// stream for ever. Chunks are at most 64 KiB.
void readFileInChunks(const std::string& path, const std::function<void(std::string_view)>& take,
                      std::size_t chunkSize = 65536);
