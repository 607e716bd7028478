#include "app/process_memory.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <string>

// Under AddressSanitizer malloc is the sanitizer's own, and glibc's statistics read zero.
#if defined(__SANITIZE_ADDRESS__)
#define MALLCART_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MALLCART_ASAN 1
#endif
#endif
#ifdef MALLCART_ASAN
#include <sanitizer/allocator_interface.h>
#endif

namespace app {

namespace {
constexpr double kMiB = 1024.0 * 1024.0;
}

double peak_rss_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
}

double current_rss_mb() {
  std::ifstream statm("/proc/self/statm");
  long total_pages = 0, resident_pages = 0;
  if (!(statm >> total_pages >> resident_pages)) return 0.0;
  return static_cast<double>(resident_pages) * static_cast<double>(sysconf(_SC_PAGESIZE)) / kMiB;
}

double current_anon_rss_mb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("RssAnon:", 0) != 0) continue;
    return std::stod(line.substr(8)) / 1024.0;  // "RssAnon:     1234 kB"
  }
  return 0.0;
}

double heap_in_use_mb() {
#ifdef MALLCART_ASAN
  return static_cast<double>(__sanitizer_get_current_allocated_bytes()) / kMiB;
#elif defined(__EMSCRIPTEN__)
  // The browser build's allocator has one heap and the older statistics call.
  struct mallinfo info = mallinfo();
  return static_cast<double>(info.uordblks) / kMiB;
#else
  // Small blocks from the arenas plus the large ones mapped on their own.
  struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd) / kMiB;
#endif
}

void release_free_memory() {
#ifndef __EMSCRIPTEN__  // the browser's memory only grows
  malloc_trim(0);
#endif
}

// Each thread that parses a scene file or builds navmesh tiles would otherwise take an arena of its own, and
// the scene it leaves behind (strings moved out of the parsed file, the tiles of the mesh) stays spread over
// them: resident memory then wanders by megabytes with whichever arenas the last load used. One arena keeps
// the loads of a session alike; tile building showed no measurable cost from sharing it.
void use_one_allocator_arena() {
#ifndef __EMSCRIPTEN__  // the browser build has one thread and one heap
  mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace app
