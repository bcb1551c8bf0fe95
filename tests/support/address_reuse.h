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
// asked of it all the same.
#pragma once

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
