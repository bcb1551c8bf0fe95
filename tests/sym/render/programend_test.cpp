// A test program's end waits for the threads still running in it (the text
// library's font lookups among them), so that the leak check after it finds
// the program's thread alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "support/end/program_end.h"
#include "support/temp_files.h"

namespace {

using namespace std::chrono_literals;
using kvtest::ReadFile;
using kvtest::TempDir;

constexpr const char* kEndedFile = "KV_PROGRAM_END_FILE";

// Run by the case below only, as a program of its own: a thread is left
// running as the case returns, and writes its file a moment later.
TEST(ProgramEnd, DISABLED_AThreadLeftRunning) {
  const char* path = std::getenv(kEndedFile);
  ASSERT_NE(path, nullptr);
  std::thread([file = std::string(path)] {
    std::this_thread::sleep_for(300ms);
    std::ofstream(file) << "ended";
  }).detach();
}

TEST(ProgramEnd, ThreadsStillRunningAtTheEndAreAwaited) {
  TempDir dir;
  const std::string ended = (dir.path / "ended").string(), log = (dir.path / "log").string();
  char self[4096] = {};
  ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
  const std::string command = std::string(kEndedFile) + "=" + ended + " " + self +
                              " --gtest_also_run_disabled_tests --gtest_filter=ProgramEnd.DISABLED_AThreadLeftRunning >" +
                              log + " 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << ReadFile(log);
  EXPECT_EQ(ReadFile(ended), "ended") << ReadFile(log);

  // The waiting itself: a thread of this program's own, ended before the wait does.
  std::thread([] { std::this_thread::sleep_for(100ms); }).detach();
  EXPECT_GE(kvtest::OtherThreadCount(), 1);
  EXPECT_TRUE(kvtest::AwaitOtherThreads(20s));
  EXPECT_EQ(kvtest::OtherThreadCount(), 0);
}

}  // namespace
