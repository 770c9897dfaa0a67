#include "players/file_io.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "players/existence.h"
#include "players/file_descriptor.h"
#include "rules/errors.h"


std::string fileErrorText(int error) {
  switch (error) {
    case ENOENT: return "File not found";
    case ENOTDIR: return "Path not found";
    case EACCES:
    case EPERM: return "Access denied";
    case ENOSPC:
    case EDQUOT: return "Disk full";
    case EISDIR: return "Is a directory";
    case ENAMETOOLONG: return "File name too long";
    case EROFS: return "Read-only file system";
    case EMFILE:
    case ENFILE: return "Too many open files";
    case ENOMEM: return "Out of memory";
    case EIO: return "Input/output error";
    case ELOOP: return "Too many symbolic links";
    default: return g_strerror(error);
  }
}

void failWithFileError(int error) { throw EInOutError(fileErrorText(error)); }

void requireRegularFile(int fd, struct stat& info) {
  if (fstat(fd, &info) != 0) failWithFileError(errno);
  if (S_ISDIR(info.st_mode)) failWithFileError(EISDIR);
  if (!S_ISREG(info.st_mode)) throw EInOutError("Not a regular file");
}

namespace {

// The entry of `folder` that a symbolic link of it leads to, when the link ends at
// an entry of the folder itself. Otherwise empty, with errno set: EACCES for a link
// that leads anywhere else; a dangling link or a loop fails as opening it would.
std::string entryReachedByLink(const std::string& directory, const std::string& name, int folder) {
  char* resolved = realpath((directory + name).c_str(), nullptr);
  if (!resolved) return {};
  const std::string target(resolved);
  free(resolved);
  const std::string entry = target.substr(target.rfind('/') + 1);
  struct stat reached, there;
  // The same file under that name in the folder: the link stays inside.
  const bool inside = !entry.empty() && stat(target.c_str(), &reached) == 0 &&
                      fstatat(folder, entry.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
                      reached.st_dev == there.st_dev && reached.st_ino == there.st_ino;
  if (!inside) {
    errno = EACCES;
    return {};
  }
  return entry;
}

}  // namespace

int openPlayerFile(const std::string& directory, const std::string& name, int extraFlags) {
  if (!isPlainFileName(name)) {
    errno = ENOENT;
    return -1;
  }
  int opened = -1;
  int error = 0;
  {
    FileDescriptor folder(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) return -1;
    // Every open is of one name in the folder, never through a link: what is opened
    // is an entry of the folder, whatever a link is changed to meanwhile.
    // Non-blocking, so that opening a pipe with no writer returns at once.
    const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | extraFlags;
    const std::string entry = name.empty() ? "." : name;  // the empty name is the folder
    opened = openat(folder.get(), entry.c_str(), flags);
    if (opened < 0 && errno == ELOOP) {
      const std::string reached = entryReachedByLink(directory, entry, folder.get());
      if (!reached.empty()) {
        opened = openat(folder.get(), reached.c_str(), flags);
        // A link put in place of the file just found: refused, not followed.
        if (opened < 0 && errno == ELOOP) errno = EACCES;
      }
    }
    error = errno;
  }
  errno = error;  // closing the folder must not change what the caller is told
  return opened;
}

void readPlayerFile(const std::string& directory, const std::string& name,
                    const std::function<void(std::string_view)>& take, std::size_t chunkSize) {
  FileDescriptor file(openPlayerFile(directory, name));
  if (file.get() < 0) failWithFileError(errno);
  struct stat info;
  requireRegularFile(file.get(), info);

  // A small buffer used over and over stays in the cache, where one of the file's
  // size would not. On the stack: a large heap block would make malloc consolidate
  // the many small blocks that the list of the previous load has just freed.
  char buffer[65536];
  const std::size_t size = std::min(chunkSize, sizeof buffer);
  for (;;) {
    const ssize_t got = read(file.get(), buffer, size);
    if (got < 0) {
      if (errno == EINTR) continue;
      failWithFileError(errno);
    }
    if (got == 0) return;
    take(std::string_view(buffer, static_cast<std::size_t>(got)));
  }
}
