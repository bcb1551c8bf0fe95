#include "support/end/program_end.h"

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace kvtest {

int OtherThreadCount() {
  DIR* tasks = ::opendir("/proc/self/task");
  if (!tasks) return -1;
  int count = 0;
  while (const dirent* entry = ::readdir(tasks))
    if (entry->d_name[0] != '.') ++count;
  ::closedir(tasks);
  return count - 1;
}

bool AwaitOtherThreads(std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const int others = OtherThreadCount();
    if (others <= 0) return others == 0;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace kvtest

namespace {

void AwaitOtherThreadsAtExit() {
  using namespace std::chrono_literals;
  if (!kvtest::AwaitOtherThreads(20s))
    std::fprintf(stderr, "test program: %d other thread(s) still running at its end\n", kvtest::OtherThreadCount());
}

// Registered as the program starts, before anything the cases start
// registers its own steps at exit (the text engine's release among them):
// it runs after those, and before the leak check, which the sanitizer
// registered before the program started.
[[maybe_unused]] const int registered = (std::atexit(AwaitOtherThreadsAtExit), 0);

}  // namespace
