// An object made where an object that went lay. A test of something kept
// for an object (a cache or a loan keyed by it, a pointer held without a
// reference) lets the object go and makes the next one with MadeWhere: the
// allocator hands a freed block out again first for its size, so the new
// object lands at the old address whenever nothing holds the old one. A
// new object that meets what was kept for the old one then shows.
//
// Where the old object is still held (the fix of such a fault often holds
// it), or where the allocator keeps freed blocks back (a sanitizer's
// quarantine), the new object lands elsewhere and the test's question is
// asked of it all the same. A test class that takes its blocks from
// TReusedBlocks (KV_TEST_REUSED_BLOCKS in its body) lands there whatever the
// allocator: its blocks never go back to the allocator, and each is handed
// out again in the order the blocks were first made.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

// Makes objects with `make` until one lands at `address` (at most `tries`
// more), and gives back the last one made; the others are dropped with
// `drop` once the search ends (held meanwhile, so that each try takes
// another block).
template <class Make, class Drop>
auto MadeWhere(const void* address, Make make, Drop drop, int tries = 16) {
  std::vector<decltype(make())> misses;
  auto made = make();
  while (static_cast<const void*>(made) != address && static_cast<int>(misses.size()) < tries) {
    misses.push_back(made);
    made = make();
  }
  for (auto& m : misses) drop(m);
  return made;
}

// Blocks handed out again in the order they were first made: the n-th
// object of a size made once its predecessors are gone takes the block,
// and so the address, of the n-th one made before. One for the program;
// the blocks in use at its end stay with their objects.
class TReusedBlocks {
 public:
  static TReusedBlocks& Instance() {
    static TReusedBlocks blocks;
    return blocks;
  }
  void* Take(std::size_t size) {
    for (Block& b : m_blocks)
      if (b.free && b.size == size) {
        b.free = false;
        return b.at;
      }
    m_blocks.push_back({::operator new(size), size, false});
    return m_blocks.back().at;
  }
  void Give(void* p) noexcept {
    for (Block& b : m_blocks)
      if (b.at == p) b.free = true;
  }
  ~TReusedBlocks() {
    for (Block& b : m_blocks)
      if (b.free) ::operator delete(b.at);
  }
  TReusedBlocks(const TReusedBlocks&) = delete;
  TReusedBlocks& operator=(const TReusedBlocks&) = delete;

 private:
  TReusedBlocks() = default;
  struct Block {
    void* at;
    std::size_t size;
    bool free;
  };
  std::vector<Block> m_blocks;
};

// In a test class's body: its objects take their blocks from TReusedBlocks.
#define KV_TEST_REUSED_BLOCKS()                                                                \
  static void* operator new(std::size_t size) { return TReusedBlocks::Instance().Take(size); } \
  static void operator delete(void* p, std::size_t) noexcept { TReusedBlocks::Instance().Give(p); }
