// Another allocation history for the objects made next: a test that makes
// the same thing twice in one process holds one of these while it makes the
// second, so that the second's objects land at other addresses and in
// another order relative to each other than the first's. Any result that
// follows an address (a walk of a container keyed or sorted by pointer, a
// hash of one, something kept for an object that an object made later at
// the same address meets) then comes out differently the second time.
//
// It allocates blocks of many sizes (most as small as the library's objects,
// some of a few pages, a few large enough to be mapped on their own), frees
// about half of them in a shuffled order and holds the rest until it goes:
// the allocator's free lists then hand out the freed blocks, for each size,
// in an order the seed chose, between blocks still held.
#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <random>
#include <vector>

class TAllocHistory {
 public:
  explicit TAllocHistory(unsigned seed, std::size_t blocks = 6000) : m_random(seed) {
    m_held.reserve(blocks);
    std::uniform_int_distribution<int> kind(0, 99);
    for (std::size_t i = 0; i < blocks; ++i) {
      const int k = kind(m_random);
      const std::size_t size = k < 80   ? Between(8, 512)           // the sizes of most objects
                               : k < 97 ? Between(513, 16384)       // arrays, strings, tables
                                        : Between(65536, 1 << 20);  // mapped blocks
      m_held.push_back(::operator new(size));
      // (Written to, so that the pages are really taken.)
      static_cast<volatile char*>(m_held.back())[0] = 1;
    }
    std::shuffle(m_held.begin(), m_held.end(), m_random);
    const std::size_t freed = m_held.size() / 2;
    for (std::size_t i = 0; i < freed; ++i) ::operator delete(m_held[i]);
    m_held.erase(m_held.begin(), m_held.begin() + static_cast<std::ptrdiff_t>(freed));
  }
  ~TAllocHistory() {
    for (void* p : m_held) ::operator delete(p);
  }
  TAllocHistory(const TAllocHistory&) = delete;
  TAllocHistory& operator=(const TAllocHistory&) = delete;

 private:
  std::size_t Between(std::size_t low, std::size_t high) {
    return std::uniform_int_distribution<std::size_t>(low, high)(m_random);
  }

  std::mt19937 m_random;
  std::vector<void*> m_held;
};
