// The end of a test program: it ends with its own thread alone.
//
// The text library resolves fonts on threads of its own, started for each
// font it looks up and left to end by themselves. When a program returns
// from main, one of them may still be starting or ending. The leak checker of
// the sanitizer build stops every thread at the end to read its stack and
// registers, and a thread caught half set up or half torn down can make it
// fault ("Tracer caught signal 11", then "LeakSanitizer has encountered a
// fatal error"): the program then aborts after every case passed. So every
// test program waits, as the last of its own steps at exit, until the other
// threads have ended (for a while at most), and the leak check after it
// finds the program's thread alone.
#pragma once

#include <chrono>

namespace kvtest {

// How many threads of this process there are besides the caller's (-1 when
// the process's thread list cannot be read).
int OtherThreadCount();

// Waits until the caller's thread is the process's only one; false when
// others were still running after `limit`.
bool AwaitOtherThreads(std::chrono::milliseconds limit);

}  // namespace kvtest
