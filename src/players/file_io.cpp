#include "players/file_io.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "players/file_descriptor.h"
#include "widgets/errors.h"

using widgets::EInOutError;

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

namespace {

[[noreturn]] void failWith(int error) { throw EInOutError(fileErrorText(error)); }

}  // namespace

void readFileInChunks(const std::string& path, const std::function<void(std::string_view)>& take,
                      std::size_t chunkSize) {
  if (path.find('\0') != std::string::npos) failWith(ENOENT);
  // Non-blocking, so that opening a pipe with no writer returns at once.
  FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.get() < 0) failWith(errno);
  struct stat info;
  if (fstat(file.get(), &info) != 0) failWith(errno);
  if (S_ISDIR(info.st_mode)) failWith(EISDIR);
  if (!S_ISREG(info.st_mode)) throw EInOutError("Not a regular file");

  // A small buffer used over and over stays in the cache, where one of the file's
  // size would not. On the stack: a large heap block would make malloc consolidate
  // the many small blocks that the list of the previous load has just freed.
  char buffer[65536];
  const std::size_t size = std::min(chunkSize, sizeof buffer);
  for (;;) {
    const ssize_t got = read(file.get(), buffer, size);
    if (got < 0) {
      if (errno == EINTR) continue;
      failWith(errno);
    }
    if (got == 0) return;
    take(std::string_view(buffer, static_cast<std::size_t>(got)));
  }
}
