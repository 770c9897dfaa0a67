#include "players/class_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <memory>
#include <random>
#include <string_view>
#include <thread>
#include <vector>

#include "players/existence.h"
#include "players/file_descriptor.h"
#include "players/file_io.h"
#include "players/game_files.h"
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

}  // namespace

int openPrivateFolder(int folder) { return openOrMakeFolder(folder, privateFolderName); }

int openOrMakeFolder(int folder, const char* name) {
  constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  const int fd = openat(folder, name, flags);
  if (fd >= 0 || errno != ENOENT) return fd;
  struct stat folderInfo;
  if (fstat(folder, &folderInfo) != 0) return -1;
  const mode_t mode = folderInfo.st_mode & 07777;
  if (mkdirat(folder, name, mode) == 0) {
    const int made = openat(folder, name, flags);
    // Made through the umask: set the bits whole, after the group, whose change
    // may clear the set-group-id bit.
    if (made >= 0) {
      bestEffort(fchown(made, static_cast<uid_t>(-1), folderInfo.st_gid));
      bestEffort(fchmod(made, mode));
    }
    return made;
  }
  if (errno != EEXIST) return -1;
  return openat(folder, name, flags);  // another copy made it meanwhile
}

namespace {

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
std::string_view readWhole(int fd, const struct stat& info) {
  static std::unique_ptr<char[]> block;
  static std::size_t capacity = 0;
  // One byte more than the size said, to see the end without growing the block:
  // a read that stops short of what was asked is at the end of a regular file, and
  // no second read is spent to hear it say so (a round trip on a network folder).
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
    const std::size_t asked = capacity - size;
    const ssize_t got = pread(fd, block.get() + size, asked, static_cast<off_t>(size));
    if (got < 0) {
      if (errno == EINTR) continue;
      failWithFileError(errno);
    }
    size += static_cast<std::size_t>(got);
    if (size > maxPlayerFileBytes) failWithFileError(EFBIG);  // it grew while being read
    if (got == 0 || static_cast<std::size_t>(got) < asked) return {block.get(), size};
  }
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

// The process's umask, read once: it only changes through umask() itself, which
// this program calls nowhere else.
mode_t currentUmask() {
  static const mode_t mask = [] {
    const mode_t m = umask(022);
    umask(m);
    return m;
  }();
  return mask;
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
// Nothing is asked of the file system when the new file already has them (the
// usual case: one account, its umask), which saves two round trips on a network folder.
// (In a set-group-id folder the group is already the folder's: one needless call.)
void takeOwnerAndMode(int fd, const struct stat& old) {
  const mode_t made = 0666 & ~currentUmask();
  const bool sameOwner = old.st_uid == geteuid();
  const bool sameGroup = old.st_gid == getegid();
  if (!sameOwner) {
    if (fchown(fd, old.st_uid, old.st_gid) != 0) bestEffort(fchown(fd, static_cast<uid_t>(-1), old.st_gid));
  } else if (!sameGroup) {
    bestEffort(fchown(fd, static_cast<uid_t>(-1), old.st_gid));
  }
  if (!sameOwner || !sameGroup || (old.st_mode & 07777) != made) bestEffort(fchmod(fd, old.st_mode & 07777));
}

// --- The rewrite ----------------------------------------------------------------

// The file as it was read: a rename over it is made only while the name still
// designates exactly that (another writer that takes no lock, or whose lock does
// not reach this computer, may have written it meanwhile). The same file, the same
// size, the same bytes: times are no proof (clocks differ, and some tools fake
// them), and the bytes are in the cache.
bool unchanged(int folder, const std::string& name, const struct stat* read, std::optional<std::string_view> bytes) {
  struct stat now;
  if (fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT && !read;
  if (!read || !bytes || now.st_dev != read->st_dev || now.st_ino != read->st_ino ||
      now.st_size != static_cast<off_t>(bytes->size()))
    return false;
  FileDescriptor file(openat(folder, name.c_str(), readFlags));
  if (file.get() < 0) return false;
  char chunk[65536];
  std::size_t at = 0;
  for (;;) {
    const ssize_t got = pread(file.get(), chunk, sizeof chunk, static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return at == bytes->size();
    if (at + static_cast<std::size_t>(got) > bytes->size() ||
        std::memcmp(chunk, bytes->data() + at, static_cast<std::size_t>(got)) != 0)
      return false;
    at += static_cast<std::size_t>(got);
  }
}

// The entry the pupil's name designates: the name itself, or for a symbolic link
// to another file of the class folder, that file's name (a link out of the folder
// is refused, as when reading). A dangling link is replaced by the new file.
std::string targetEntry(const std::string& directory, int folder, const std::string& name) {
  struct stat info;
  if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(info.st_mode)) return name;
  const std::string reached = entryReachedByLink(directory, name, folder);
  if (!reached.empty()) return reached;
  if (errno == ENOENT) return name;
  failWithFileError(errno);
}

// The pupil's file opened for writing, under its own record lock: a copy that
// rewrites it in place takes that one. The name must still lead to the file once
// the lock is had (a rename may have put a new file there meanwhile). -1 with
// errno ENOENT when there is no file.
// With isLink given, a name that is a symbolic link gives -1 with *isLink set
// instead, for the caller to resolve it.
int openLockedForWriting(int folder, const std::string& name, struct stat& info,
                         std::chrono::steady_clock::time_point deadline, bool* isLink = nullptr) {
  for (;;) {
    FileDescriptor file(openat(folder, name.c_str(), writeFlags));
    if (file.get() < 0) {
      if (errno == ELOOP && isLink) {
        *isLink = true;
        return -1;
      }
      // A name that is now a link: the link was put there since the name was resolved.
      if (errno == ELOOP) failWithFileError(EACCES);
      if (errno == ENOENT) return -1;
      failWithFileError(errno);
    }
    requireRegularFile(file.get(), info);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    const int error = lockBytes(file.get(), 0, 0, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
    if (error == EAGAIN) throw EInOutError("File locked");
    if (error != 0 && !locksUnsupported(error)) failWithFileError(error);
    // Its status as it is now that it is ours, from the name: the same file still.
    struct stat there;
    if (fstatat(folder, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && there.st_dev == info.st_dev &&
        there.st_ino == info.st_ino) {
      info = there;
      return file.release();
    }
  }
}

// A new file made in the class folder itself, where the private sub-folder cannot
// take it (a ".zedix" that is a pupil there, or one this account may not write
// in): under its own lock from its creation. False when another copy made the file
// first: it is then read and merged like any other.
bool createInPlace(int folder, const std::string& name, const std::string& content) {
  FileDescriptor file(openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (file.get() < 0) {
    if (errno == EEXIST) return false;
    failWithFileError(errno);
  }
  bestEffort(lockBytes(file.get(), 0, 0, 0));
  int error = writeAll(file.get(), content, 0);
  if (error == 0 && fsync(file.get()) != 0) error = errno;
  if (error == 0) return true;
  unlinkat(folder, name.c_str(), 0);  // nothing of it was ever a pupil's file
  failWithFileError(error);
}

// The rename on disk too. A file system that cannot sync a directory (it says so
// with EINVAL) has it all the same; any other failure is the save's.
void syncRename(int folder) {
  if (fsync(folder) == 0) return;
  const int error = errno;
  if (error == EINVAL || error == EROFS || error == ENOTSUP || error == EBADF) return;
  failWithFileError(error);
}

}  // namespace

void rewriteFileThrough(const std::string& directory, int folder, const std::string& name, int temporaryFolder,
                        const std::function<std::string(std::optional<std::string_view> current)>& make,
                        const std::function<void()>& beforeRename) {
  if (!isPlainFileName(name)) failWithFileError(ENOENT);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lockWaitMilliseconds);
  std::string target = name;
  for (;;) {
    // What the file holds now: another copy may have written it since it was loaded.
    struct stat oldInfo {};
    bool isLink = false;
    FileDescriptor old(openLockedForWriting(folder, target, oldInfo, deadline, target == name ? &isLink : nullptr));
    if (isLink) {
      target = targetEntry(directory, folder, name);
      continue;
    }
    std::optional<std::string_view> current;
    if (old.get() >= 0) current = readWhole(old.get(), oldInfo);
    const std::string content = make(current);

    // A file with other names too stays the one file they all name.
    if (old.get() >= 0 && oldInfo.st_nlink > 1) {
      if (beforeRename) beforeRename();
      writeInPlace(old.get(), content, *current);
      return;
    }
    std::string temporary;
    FileDescriptor out(createTemporary(temporaryFolder, temporary));
    if (out.get() < 0) {
      if (!refusedByDirectory(errno)) failWithFileError(errno);
    } else {
      int error = writeAll(out.get(), content, 0);
      if (old.get() >= 0) takeOwnerAndMode(out.get(), oldInfo);
      if (error == 0 && fsync(out.get()) != 0) error = errno;
      if (error == 0 && beforeRename) {
        try {
          beforeRename();
        } catch (...) {
          unlinkat(temporaryFolder, temporary.c_str(), 0);
          throw;
        }
      }
      if (error == 0 && renameat(temporaryFolder, temporary.c_str(), folder, target.c_str()) == 0) {
        syncRename(folder);
        return;
      }
      if (error == 0) error = errno;
      unlinkat(temporaryFolder, temporary.c_str(), 0);
      if (!refusedByDirectory(error)) failWithFileError(error);
    }
    if (beforeRename) beforeRename();
    if (old.get() >= 0) {
      writeInPlace(old.get(), content, *current);
      return;
    }
    if (createInPlace(folder, target, content)) return;
    if (std::chrono::steady_clock::now() >= deadline) throw EInOutError("File locked");
  }
}

void rewriteFile(const std::string& directory, const std::string& name,
                 const std::function<std::string(std::optional<std::string_view> current)>& make) {
  if (!isPlainFileName(name)) failWithFileError(ENOENT);
  FileDescriptor folder(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) failWithFileError(errno);
  const std::string target = targetEntry(directory, folder.get(), name);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lockWaitMilliseconds);

  // The private sub-folder, when there is one this account may use. Without it (a
  // folder closed to new files, a ".zedix" that is not a folder, one made by another
  // account) every writer rewrites in place, under the pupil's file's own lock.
  FileDescriptor privateFolder(openPrivateFolder(folder.get()));
  int privateError = privateFolder.get() < 0 ? errno : 0;
  if (privateError != 0 && !refusedByDirectory(privateError) && privateError != ENOTDIR && privateError != ELOOP)
    failWithFileError(privateError);
  // Held until the new file is in place: closed after the files below.
  FileDescriptor lock;
  if (privateError == 0) {
    lock = FileDescriptor(openLockFile(privateFolder.get()));
    if (lock.get() >= 0)
      takeLock(lock.get(), lockByteOf(target), 1);
    else if (!refusedByDirectory(errno) && errno != EROFS)
      failWithFileError(errno);
  }

  for (;;) {
    // What the file holds now: another copy may have written it since it was loaded.
    struct stat oldInfo {};
    FileDescriptor old(openLockedForWriting(folder.get(), target, oldInfo, deadline));
    std::optional<std::string_view> current;
    if (old.get() >= 0) current = readWhole(old.get(), oldInfo);
    const std::string content = make(current);

    // A file with other names too stays the one file they all name.
    if (old.get() >= 0 && oldInfo.st_nlink > 1) {
      writeInPlace(old.get(), content, *current);
      return;
    }
    if (privateError == 0) {
      std::string temporary;
      FileDescriptor out(createTemporary(privateFolder.get(), temporary));
      if (out.get() < 0) {
        if (!refusedByDirectory(errno)) failWithFileError(errno);
      } else {
        int error = writeAll(out.get(), content, 0);
        if (old.get() >= 0) takeOwnerAndMode(out.get(), oldInfo);
        if (error == 0 && fsync(out.get()) != 0) error = errno;
        if (error == 0 && !unchanged(folder.get(), target, old.get() >= 0 ? &oldInfo : nullptr, current)) {
          // Written meanwhile by a writer this lock did not stop: read it again.
          unlinkat(privateFolder.get(), temporary.c_str(), 0);
          if (std::chrono::steady_clock::now() >= deadline) throw EInOutError("File locked");
          continue;
        }
        if (error == 0 && renameat(privateFolder.get(), temporary.c_str(), folder.get(), target.c_str()) == 0) {
          syncRename(folder.get());
          return;
        }
        if (error == 0) error = errno;
        unlinkat(privateFolder.get(), temporary.c_str(), 0);
        // The private sub-folder took the file, the class folder refuses the rename.
        if (!refusedByDirectory(error)) failWithFileError(error);
      }
    }
    if (old.get() >= 0) {
      writeInPlace(old.get(), content, *current);
      return;
    }
    // No file yet: made in the class folder itself, if it takes new files.
    if (createInPlace(folder.get(), target, content)) return;
    if (std::chrono::steady_clock::now() >= deadline) throw EInOutError("File locked");
  }
}

void writeWholeFile(const std::string& directory, const std::string& name, const std::string& content) {
  rewriteFile(directory, name, [&content](std::optional<std::string_view>) { return content; });
}

void preparePrivateFolder(const std::string& directory) {
  eraseRecordsOfRemovedPupils(directory);
  FileDescriptor folder(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) return;
  FileDescriptor privateFolder(openPrivateFolder(folder.get()));
  if (privateFolder.get() < 0) return;
  FileDescriptor lock(openat(privateFolder.get(), lockFileName, writeFlags));
  if (lock.get() < 0) return;
  // Temporaries are made only under a pupil's lock. With the whole lock file ours
  // no copy of this computer is writing; when another copy is writing, start-up
  // does not wait: the next start clears them.
  const int locked = lockBytes(lock.get(), 0, 0, 0);
  if (locked != 0 && !locksUnsupported(locked)) return;
  auto namesWith = [&](const char* prefix) {
    std::vector<std::string> names;
    DIR* listing = fdopendir(fcntl(privateFolder.get(), F_DUPFD_CLOEXEC, 0));
    if (!listing) return names;
    rewinddir(listing);  // the copy shares its place with the folder's descriptor: listed before
    const std::size_t prefixLength = std::strlen(prefix);
    while (const dirent* entry = readdir(listing))
      if (std::strncmp(entry->d_name, prefix, prefixLength) == 0) names.emplace_back(entry->d_name);
    closedir(listing);
    return names;
  };
  // Older copies make a lock entry before their temporary and remove it after:
  // while one is there, the temporaries may be theirs and stay.
  const std::vector<std::string> stale = namesWith(temporaryPrefix);
  if (stale.empty() || !namesWith(lockEntryPrefix).empty()) return;
  for (const std::string& name : stale) unlinkat(privateFolder.get(), name.c_str(), 0);
}

const char* lockSharingLimit(const std::string& directory) {
  constexpr long fuseMagic = 0x65735546, nfsMagic = 0x6969;
  struct statfs info;
  if (statfs(directory.c_str(), &info) != 0) return nullptr;
  if (info.f_type == fuseMagic) return "FUSE";
  if (info.f_type != nfsMagic) return nullptr;
  // The mount the folder is on: the one with the longest mount point above it.
  char* resolved = realpath(directory.c_str(), nullptr);
  if (!resolved) return nullptr;
  const std::string path = std::string(resolved) + "/";
  free(resolved);
  std::ifstream mounts("/proc/self/mountinfo");
  std::string line, bestOptions;
  std::size_t bestLength = 0;
  while (std::getline(mounts, line)) {
    // id parent major:minor root mount-point options [optional...] - type source super-options
    std::istringstream fields(line);
    std::string id, parent, device, root, point, options, field;
    fields >> id >> parent >> device >> root >> point >> options;
    while (fields >> field && field != "-") {
    }
    std::string type, source, superOptions;
    fields >> type >> source >> superOptions;
    const std::string prefix = point == "/" ? "/" : point + "/";
    if (type.rfind("nfs", 0) == 0 && path.rfind(prefix, 0) == 0 && prefix.size() >= bestLength) {
      bestLength = prefix.size();
      bestOptions = "," + options + "," + superOptions + ",";
    }
  }
  const bool noLocks = bestOptions.find(",nolock,") != std::string::npos ||
                       bestOptions.find(",local_lock=all,") != std::string::npos ||
                       bestOptions.find(",local_lock=posix,") != std::string::npos;
  return noLocks ? "NFS nolock" : nullptr;
}
