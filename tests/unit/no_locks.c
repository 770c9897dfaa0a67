/* Loaded with LD_PRELOAD into a writer of the tests: every record lock fails with
 * ENOLCK, as on a network folder whose lock service is not running. Every other
 * fcntl call goes through. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>

static int isLockCommand(int command) {
  switch (command) {
    case F_SETLK:
    case F_SETLKW:
    case F_GETLK:
    case F_OFD_SETLK:
    case F_OFD_SETLKW:
    case F_OFD_GETLK:
      return 1;
    default:
      return 0;
  }
}

static int forward(const char* symbol, int fd, int command, void* argument) {
  int (*next)(int, int, ...);
  *(void**)&next = dlsym(RTLD_NEXT, symbol);  /* the way POSIX gives to turn it into a function */
  if (!next) {
    errno = ENOSYS;
    return -1;
  }
  return next(fd, command, argument);
}

static int noLocks(const char* symbol, int fd, int command, va_list arguments) {
  void* argument = va_arg(arguments, void*);
  if (isLockCommand(command)) {
    errno = ENOLCK;
    return -1;
  }
  return forward(symbol, fd, command, argument);
}

int fcntl(int fd, int command, ...) {
  va_list arguments;
  va_start(arguments, command);
  const int result = noLocks("fcntl", fd, command, arguments);
  va_end(arguments);
  return result;
}

int fcntl64(int fd, int command, ...) {
  va_list arguments;
  va_start(arguments, command);
  const int result = noLocks("fcntl64", fd, command, arguments);
  va_end(arguments);
  return result;
}
