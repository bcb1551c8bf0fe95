// The leak check at a program's end reads every live thread's thread-local
// blocks, those of modules loaded at run time included. Such a block comes
// from the heap, and a sanitizer runtime that takes a block starting 16 bytes
// past a page boundary for an older C library's layout reads the allocator's
// own header before it as the block's bounds: its leak checker then faults
// ("Tracer caught signal 11") and aborts a program that did nothing wrong.
// This program makes such a block and ends with its thread still alive, so
// the build's runtime must read it right.
//   dtls_exit <module>   exit 0: the check ran; 1: it could not be set up
#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

char* (*block_of_thread)() = nullptr;
sem_t placed;
bool at_page_offset = false;

void* Touch(void*) {
  const bool hit = (reinterpret_cast<std::uintptr_t>(block_of_thread()) & 4095) == 16;
  at_page_offset = hit;
  sem_post(&placed);
  while (hit) pause();  // left alive for the leak check
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  void* module = dlopen(argv[1], RTLD_NOW);
  if (!module) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 1;
  }
  block_of_thread = reinterpret_cast<char* (*)()>(dlsym(module, "KvDtlsBlock"));
  if (!block_of_thread) return 1;
  sem_init(&placed, 0, 0);
  // Each thread's block lands elsewhere in the heap; the allocations between
  // them move it on.
  std::vector<std::vector<char>> between;
  for (int i = 0; i < 20000; ++i) {
    pthread_t thread;
    if (pthread_create(&thread, nullptr, Touch, nullptr) != 0) return 1;
    sem_wait(&placed);
    if (at_page_offset) {
      std::printf("a thread-local block 16 bytes past a page boundary after %d threads\n", i + 1);
      return 0;
    }
    pthread_join(thread, nullptr);
    between.emplace_back(48);
  }
  std::fprintf(stderr, "no thread-local block landed 16 bytes past a page boundary\n");
  return 1;
}
