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
    case EFBIG: return "File too large";
    // Opening a socket, or a device with nothing behind it: named like any other
    // entry that is not a file, rather than in the system's own words.
    case ENXIO: return "Not a regular file";
    default: return g_strerror(error);
  }
}

void failWithFileError(int error) { throw EInOutError(fileErrorText(error)); }

void requireRegularFile(int fd, struct stat& info) {
  if (fstat(fd, &info) != 0) failWithFileError(errno);
  if (S_ISDIR(info.st_mode)) failWithFileError(EISDIR);
  if (!S_ISREG(info.st_mode)) throw EInOutError("Not a regular file");
  if (static_cast<std::uint64_t>(info.st_size) > maxPlayerFileBytes) failWithFileError(EFBIG);
}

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
  std::uint64_t total = 0;
  for (;;) {
    const ssize_t got = read(file.get(), buffer, size);
    if (got < 0) {
      if (errno == EINTR) continue;
      failWithFileError(errno);
    }
    if (got == 0) return;
    total += static_cast<std::uint64_t>(got);
    if (total > maxPlayerFileBytes) failWithFileError(EFBIG);  // it grew while being read
    take(std::string_view(buffer, static_cast<std::size_t>(got)));
  }
}

namespace {

bool sameState(const struct stat& a, const struct stat& b) {
  return a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
         a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// A shared lock on the whole file, waited for a little: an in-place rewrite
// lasts milliseconds. False when it could not be had (no lock service, or a
// writer that holds on); the reads are then compared instead.
bool lockShared(int fd) {
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  for (int attempt = 0; attempt < 300; ++attempt) {
    if (fcntl(fd, F_SETLK, &lock) == 0) return true;
    if (errno != EINTR && errno != EACCES && errno != EAGAIN) return false;
    g_usleep(10000);
  }
  return false;
}

void unlock(int fd) {
  struct flock lock {};
  lock.l_type = F_UNLCK;
  lock.l_whence = SEEK_SET;
  fcntl(fd, F_SETLK, &lock);
}

}  // namespace

namespace {

// One read of the whole file from its first byte. 0, EFBIG or the errno.
int readOnce(int fd, std::string& bytes, std::uint64_t maxBytes, const struct stat& info) {
  bytes.clear();
  bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(info.st_size), maxBytes)));
  char buffer[65536];
  for (;;) {
    const ssize_t got = pread(fd, buffer, sizeof buffer, static_cast<off_t>(bytes.size()));
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) return 0;
    if (bytes.size() + static_cast<std::size_t>(got) > maxBytes) return EFBIG;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

int readSettledFile(int fd, std::string& bytes, std::uint64_t maxBytes) {
  const bool locked = lockShared(fd);
  int error = 0;
  std::string previous;
  bool havePrevious = false;
  // A file that never settles is taken as the last read saw it.
  for (int attempt = 0; attempt < 50; ++attempt) {
    struct stat before, after;
    if (fstat(fd, &before) != 0) {
      error = errno;
      break;
    }
    error = readOnce(fd, bytes, maxBytes, before);
    if (error != 0 || fstat(fd, &after) != 0) break;
    // Two reads alike, the file unchanged across the last: a writer whose lock
    // does not reach here (or that takes none) was not caught half-way.
    if (sameState(before, after) && havePrevious && previous == bytes) break;
    if (attempt == 49) break;
    if (!sameState(before, after)) g_usleep(1000);
    previous.swap(bytes);
    havePrevious = true;
  }
  if (locked) unlock(fd);
  return error;
}

int writeAll(int fd, std::string_view bytes, off_t at) {
  while (!bytes.empty()) {
    const ssize_t put = pwrite(fd, bytes.data(), bytes.size(), at);
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
    at += put;
  }
  return 0;
}
