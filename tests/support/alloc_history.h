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
// in an order the seed chose, between blocks still held. Objects that come
// from a pool of their own (a class's block allocator) are reached through
// Churn: objects of the class made, half of them let go in a shuffled order
// and the rest held while the history lasts (symbol_pools.h does it for the
// library's symbol classes).
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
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
    for (auto& d : m_drops) d();
    for (void* p : m_held) ::operator delete(p);
  }
  TAllocHistory(const TAllocHistory&) = delete;
  TAllocHistory& operator=(const TAllocHistory&) = delete;

  // Makes `count` objects with `make` (which answers a pointer to one) and
  // lets half of them go with `drop` in an order the seed chose (a pool that
  // hands out its freed blocks last in, first out then hands them out in
  // that order); the others go with `drop` when the history goes, which
  // must be before whatever `drop` needs.
  template <class Make, class Drop>
  void Churn(std::size_t count, Make make, Drop drop) {
    std::vector<decltype(make())> made;
    made.reserve(count);
    for (std::size_t i = 0; i < count; ++i) made.push_back(make());
    std::shuffle(made.begin(), made.end(), m_random);
    const std::size_t freed = made.size() / 2;
    for (std::size_t i = 0; i < freed; ++i) drop(made[i]);
    for (std::size_t i = freed; i < made.size(); ++i) m_drops.push_back([drop, m = made[i]]() mutable { drop(m); });
  }

 private:
  std::size_t Between(std::size_t low, std::size_t high) {
    return std::uniform_int_distribution<std::size_t>(low, high)(m_random);
  }

  std::mt19937 m_random;
  std::vector<void*> m_held;
  std::vector<std::function<void()>> m_drops;  // of the objects Churn holds
};
