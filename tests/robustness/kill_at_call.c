// Preloaded into mallcart by the fault-injection tests: the process kills itself with SIGKILL at the N-th
// call (N from MALLCART_KILL_AT_CALL) that renames, links or unlinks a path containing "settings", so a test
// can stop the game between any two steps of moving its store aside.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int calls;

static void count(const char* a, const char* b) {
  if (!(a && strstr(a, "settings")) && !(b && strstr(b, "settings"))) return;
  const char* at = getenv("MALLCART_KILL_AT_CALL");
  if (at && ++calls == atoi(at)) raise(SIGKILL);
}

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

int rename(const char* from, const char* to) {
  count(from, to);
  return NEXT(rename)(from, to);
}
int renameat2(int fd1, const char* from, int fd2, const char* to, unsigned flags) {
  count(from, to);
  return NEXT(renameat2)(fd1, from, fd2, to, flags);
}
int link(const char* from, const char* to) {
  count(from, to);
  return NEXT(link)(from, to);
}
int unlink(const char* path) {
  count(path, NULL);
  return NEXT(unlink)(path);
}
