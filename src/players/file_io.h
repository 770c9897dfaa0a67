#pragma once
// Whole-file reads and atomic rewrites of the player files. Failures raise
// widgets::EInOutError with a short text, as the platform's file errors do.
#include <string>

// The text of a file error, from an errno value: "File not found", "Access denied",
// "Disk full", "Is a directory"...
std::string fileErrorText(int error);

// The whole content of a regular file (a symbolic link is followed). Anything that
// is not a regular file is refused rather than read: a pipe would hang the window
// and a device could stream for ever.
std::string readWholeFile(const std::string& path);

// Writes content to a new file beside path, flushes it to disk and renames it over
// path: the old file stays whole until the new one is complete. A symbolic link at
// path is replaced, not written through. New files get 0666 less the umask.
void replaceFileContent(const std::string& path, const std::string& content);
