// A module loaded at run time with thread-local data of its own: the dynamic
// loader allocates each thread's block of it from the heap on first use.
extern "C" __attribute__((visibility("default"))) char* KvDtlsBlock() {
  thread_local char block[48];
  return block;
}
