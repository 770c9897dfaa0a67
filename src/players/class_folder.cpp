#include "players/class_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

#include "players/existence.h"
#include "players/file_descriptor.h"
#include "players/file_io.h"
#include "rules/errors.h"

namespace {

// For a step whose failure changes nothing that matters: its result is not wanted.
void bestEffort(int) {}

// A directory that takes no new entry from this user: a teacher may lock the class
// folder against registrations and leave the pupils' files writable.
bool refusedByDirectory(int error) { return error == EACCES || error == EPERM; }

// A file system that keeps no locks (a network folder without its lock service):
// the rewrite goes on without one rather than lose every game.
bool locksUnsupported(int error) { return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS; }

constexpr int readFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
constexpr int writeFlags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// The byte of the lock file that stands for a pupil (FNV-1a of the name): copies
// on different pupils never wait for each other, and two names that share a byte
// only wait.
off_t lockByteOf(const std::string& name) {
  std::uint32_t hash = 2166136261u;
  for (const unsigned char c : name) {
    hash ^= c;
    hash *= 16777619u;
  }
  return static_cast<off_t>(hash & 0x3fffffffu);
}

// A write lock on length bytes of fd from start (0: to the end of any file), tried
// again until waitMilliseconds have passed: a blocking wait could not be bounded
// without a signal. Returns 0, EAGAIN when another copy still holds it, or the
// error of the file system.
int lockBytes(int fd, off_t start, off_t length, int waitMilliseconds) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
  for (;;) {
    if (fcntl(fd, F_SETLK, &lock) == 0) return 0;
    const int error = errno;
    if (error == EINTR) continue;
    if (error != EACCES && error != EAGAIN) return error;
    if (std::chrono::steady_clock::now() >= deadline) return EAGAIN;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void takeLock(int fd, off_t start, off_t length) {
  const int error = lockBytes(fd, start, length, lockWaitMilliseconds);
  if (error == 0 || locksUnsupported(error)) return;
  if (error == EAGAIN) throw EInOutError("File locked");
  failWithFileError(error);
}

// Opens the private sub-folder, making it when missing. It takes the data
// directory's group (where the process may set it) and permission bits, so that
// whoever may write in the class folder may lock and write there too. -1 with
// errno when it cannot be had.
int openPrivateFolder(int folder) {
  constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  const int fd = openat(folder, privateFolderName, flags);
  if (fd >= 0 || errno != ENOENT) return fd;
  struct stat folderInfo;
  if (fstat(folder, &folderInfo) != 0) return -1;
  const mode_t mode = folderInfo.st_mode & 07777;
  if (mkdirat(folder, privateFolderName, mode) == 0) {
    const int made = openat(folder, privateFolderName, flags);
    // Made through the umask: set the bits whole, after the group, whose change
    // may clear the set-group-id bit.
    if (made >= 0) {
      bestEffort(fchown(made, static_cast<uid_t>(-1), folderInfo.st_gid));
      bestEffort(fchmod(made, mode));
    }
    return made;
  }
  if (errno != EEXIST) return -1;
  return openat(folder, privateFolderName, flags);  // another copy made it meanwhile
}

// The lock file, made when missing with the private sub-folder's group and read
// and write bits, for the same reason.
int openLockFile(int privateFolder) {
  const int fd = openat(privateFolder, lockFileName, writeFlags);
  if (fd >= 0 || errno != ENOENT) return fd;
  struct stat folderInfo;
  if (fstat(privateFolder, &folderInfo) != 0) return -1;
  const mode_t mode = folderInfo.st_mode & 0666;
  const int made = openat(privateFolder, lockFileName, writeFlags | O_CREAT | O_EXCL, mode);
  if (made >= 0) {
    bestEffort(fchown(made, static_cast<uid_t>(-1), folderInfo.st_gid));
    bestEffort(fchmod(made, mode));
    return made;
  }
  if (errno != EEXIST) return -1;
  return openat(privateFolder, lockFileName, writeFlags);
}

// Everything an open file holds, from its first byte. Read through the descriptor
// that holds the lock: closing any other descriptor of the file would drop it.
// Into one block kept from one rewrite to the next: a file of many results is
// megabytes, and fresh memory for it costs more than the reading. The view lasts
// until the next read.
std::string_view readWhole(int fd) {
  static std::unique_ptr<char[]> block;
  static std::size_t capacity = 0;
  struct stat info;
  if (fstat(fd, &info) != 0) failWithFileError(errno);
  // One byte more than the size said, to see the end without growing the block.
  const std::size_t wanted = static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 0) + 1;
  std::size_t size = 0;
  for (;;) {
    if (capacity < wanted || size == capacity) {  // a bigger file, or one that grew meanwhile
      const std::size_t bigger = std::max(wanted, 2 * capacity);
      auto grown = std::make_unique_for_overwrite<char[]>(bigger);
      if (size > 0) std::memcpy(grown.get(), block.get(), size);
      block = std::move(grown);
      capacity = bigger;
    }
    const ssize_t got = pread(fd, block.get() + size, capacity - size, static_cast<off_t>(size));
    if (got < 0) {
      if (errno == EINTR) continue;
      failWithFileError(errno);
    }
    if (got == 0) return {block.get(), size};
    size += static_cast<std::size_t>(got);
  }
}

// Writes all of bytes at offset at. Returns 0 or the error.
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

// Rewrites an open file in place, for a directory that takes no new file. The new
// bytes go over the old ones before the file is cut to length, so that the old
// lines stay if the disk fills; a failure puts the old bytes back, which fit in
// the room the file already had.
void writeInPlace(int fd, const std::string& content, std::string_view old) {
  int error = writeAll(fd, content, 0);
  if (error == 0 && ftruncate(fd, static_cast<off_t>(content.size())) != 0) error = errno;
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (error == 0) return;
  if (writeAll(fd, old, 0) == 0 && ftruncate(fd, static_cast<off_t>(old.size())) == 0) bestEffort(fsync(fd));
  failWithFileError(error);
}

// The existing file opened for writing in place; with no file to write over (or
// only a symbolic link) the directory's refusal is the error.
FileDescriptor openInPlace(int folder, const std::string& name, int refusal) {
  FileDescriptor file(openat(folder, name.c_str(), writeFlags));
  if (file.get() < 0) failWithFileError(errno == ENOENT || errno == ELOOP ? refusal : errno);
  struct stat info;
  requireRegularFile(file.get(), info);
  return file;
}

// A new temporary file in the private sub-folder, made like any new file (0666
// less the umask). Its name is unique among the copies by the O_EXCL creation.
int createTemporary(int privateFolder, std::string& name) {
  static unsigned serial = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = temporaryPrefix + std::to_string(getpid()) + "." + std::to_string(++serial);
    const int fd = openat(privateFolder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The new file takes the old one's place: its owner and group where the process
// may set them (only root gives a file away; a member of the group may set the
// group), then its permission bits, last since a change of owner clears set-id bits.
void takeOwnerAndMode(int fd, const struct stat& old) {
  if (fchown(fd, old.st_uid, old.st_gid) != 0) bestEffort(fchown(fd, static_cast<uid_t>(-1), old.st_gid));
  bestEffort(fchmod(fd, old.st_mode & 07777));
}

// The directory refuses new files: no lock file can be made, and no copy can rename
// into it either, so every writer rewrites in place and the pupil's file itself
// carries the lock.
void rewriteInPlaceOnly(int folder, const std::string& name,
                        const std::function<std::string(std::optional<std::string_view>)>& make, int refusal) {
  FileDescriptor file = openInPlace(folder, name, refusal);
  takeLock(file.get(), 0, 0);
  const std::string_view old = readWhole(file.get());
  writeInPlace(file.get(), make(old), old);
}

}  // namespace

void rewriteFile(const std::string& directory, const std::string& name,
                 const std::function<std::string(std::optional<std::string_view> current)>& make) {
  if (!isPlainFileName(name)) failWithFileError(ENOENT);
  FileDescriptor folder(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) failWithFileError(errno);
  FileDescriptor privateFolder(openPrivateFolder(folder.get()));
  if (privateFolder.get() < 0) {
    const int refusal = errno;
    if (!refusedByDirectory(refusal)) failWithFileError(refusal);
    rewriteInPlaceOnly(folder.get(), name, make, refusal);
    return;
  }
  // Held until the new file is in place: closed after the files below.
  FileDescriptor lock(openLockFile(privateFolder.get()));
  if (lock.get() < 0) failWithFileError(errno);
  takeLock(lock.get(), lockByteOf(name), 1);

  // What the file holds now: another copy may have written it since it was loaded.
  std::optional<std::string_view> current;
  struct stat oldInfo {};
  FileDescriptor old(openat(folder.get(), name.c_str(), readFlags));
  if (old.get() >= 0) {
    requireRegularFile(old.get(), oldInfo);
    current = readWhole(old.get());
  } else if (errno != ENOENT && errno != ELOOP) {
    failWithFileError(errno);
  }
  const std::string content = make(current);

  std::string temporary;
  FileDescriptor out(createTemporary(privateFolder.get(), temporary));
  int refusal = 0;
  if (out.get() < 0) {
    refusal = errno;
    if (!refusedByDirectory(refusal)) failWithFileError(refusal);
  } else {
    int error = writeAll(out.get(), content, 0);
    if (old.get() >= 0) takeOwnerAndMode(out.get(), oldInfo);
    if (error == 0 && fsync(out.get()) != 0) error = errno;
    if (error == 0 && renameat(privateFolder.get(), temporary.c_str(), folder.get(), name.c_str()) == 0) {
      // The rename on disk too; a file system that cannot sync a directory has it all the same.
      bestEffort(fsync(folder.get()));
      return;
    }
    if (error == 0) error = errno;
    unlinkat(privateFolder.get(), temporary.c_str(), 0);
    // The private sub-folder took the file, the class folder refuses the rename.
    if (!refusedByDirectory(error)) failWithFileError(error);
    refusal = error;
  }
  if (!current) failWithFileError(refusal);
  FileDescriptor file = openInPlace(folder.get(), name, refusal);
  writeInPlace(file.get(), content, *current);
}

void writeWholeFile(const std::string& directory, const std::string& name, const std::string& content) {
  rewriteFile(directory, name, [&content](std::optional<std::string_view>) { return content; });
}

void preparePrivateFolder(const std::string& directory) {
  FileDescriptor folder(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) return;
  FileDescriptor privateFolder(openPrivateFolder(folder.get()));
  if (privateFolder.get() < 0) return;
  FileDescriptor lock(openat(privateFolder.get(), lockFileName, writeFlags));
  if (lock.get() < 0) return;
  // Temporaries are made only under a pupil's lock. With the whole lock file ours
  // no copy is writing, so any temporary there was left by a crash. When another
  // copy is writing, start-up does not wait: the next start clears them.
  if (lockBytes(lock.get(), 0, 0, 0) != 0) return;
  DIR* listing = fdopendir(fcntl(privateFolder.get(), F_DUPFD_CLOEXEC, 0));
  if (!listing) return;
  std::vector<std::string> stale;
  const std::size_t prefixLength = std::strlen(temporaryPrefix);
  while (const dirent* entry = readdir(listing))
    if (std::strncmp(entry->d_name, temporaryPrefix, prefixLength) == 0) stale.emplace_back(entry->d_name);
  closedir(listing);
  for (const std::string& name : stale) unlinkat(privateFolder.get(), name.c_str(), 0);
}
