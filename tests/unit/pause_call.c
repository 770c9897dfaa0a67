/* Loaded with LD_PRELOAD into a writer of the tests: pauses the writer just before
 * a chosen call, as a laptop that goes to sleep, a swapped-out process or a slow
 * link would, so that a test can let another writer save meanwhile.
 *
 *   ZEDIX_PAUSE_CALL   "rename" (rename, renameat, renameat2) or "fsync" (fsync, fdatasync)
 *   ZEDIX_PAUSE_MATCH  for a rename: the name it gives (the last part of the new path);
 *                      for fsync: how the name of the file being flushed begins
 *   ZEDIX_PAUSE_AT     pause at the Nth matching call (default 1); only once
 *   ZEDIX_PAUSE_MARK   a file made just before pausing, for the test to wait on
 *   ZEDIX_PAUSE_MS     sleep that long (in real time, whatever the process's clocks say);
 *                      without it the writer stops itself (SIGSTOP) until continued */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

static int seen;

static const char* lastPart(const char* path) {
  const char* slash = strrchr(path, '/');
  return slash ? slash + 1 : path;
}

static void pause_(void) {
  const int saved = errno;
  const char* mark = getenv("ZEDIX_PAUSE_MARK");
  if (mark) {
    const int fd = open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) close(fd);
  }
  const char* ms = getenv("ZEDIX_PAUSE_MS");
  if (ms) {
    const long total = atol(ms);
    struct timespec left = {total / 1000, (total % 1000) * 1000000L};
    /* The system call itself: a faked clock (libfaketime) would shorten the sleep. */
    while (syscall(SYS_nanosleep, &left, &left) != 0 && errno == EINTR) {}
  } else {
    raise(SIGSTOP);
  }
  errno = saved;
}

static void maybePause(const char* call, const char* name, int isPrefix) {
  const char* wanted = getenv("ZEDIX_PAUSE_CALL");
  const char* match = getenv("ZEDIX_PAUSE_MATCH");
  if (!wanted || !match || !name || strcmp(wanted, call) != 0) return;
  if (isPrefix ? strncmp(name, match, strlen(match)) != 0 : strcmp(name, match) != 0) return;
  const char* at = getenv("ZEDIX_PAUSE_AT");
  if (++seen == (at ? atoi(at) : 1)) pause_();
}

static void* next(const char* symbol) { return dlsym(RTLD_NEXT, symbol); }

int rename(const char* from, const char* to) {
  maybePause("rename", to ? lastPart(to) : NULL, 0);
  int (*real)(const char*, const char*);
  *(void**)&real = next("rename");
  return real(from, to);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
  maybePause("rename", to ? lastPart(to) : NULL, 0);
  int (*real)(int, const char*, int, const char*);
  *(void**)&real = next("renameat");
  return real(fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
  maybePause("rename", to ? lastPart(to) : NULL, 0);
  int (*real)(int, const char*, int, const char*, unsigned);
  *(void**)&real = next("renameat2");
  return real(fromFolder, from, toFolder, to, flags);
}

static void beforeSync(int fd) {
  char link[64], path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = readlink(link, path, sizeof path - 1);
  if (length <= 0) return;
  path[length] = '\0';
  maybePause("fsync", lastPart(path), 1);
}

int fsync(int fd) {
  beforeSync(fd);
  int (*real)(int);
  *(void**)&real = next("fsync");
  return real(fd);
}

int fdatasync(int fd) {
  beforeSync(fd);
  int (*real)(int);
  *(void**)&real = next("fdatasync");
  return real(fd);
}
