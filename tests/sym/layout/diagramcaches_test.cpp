// The layout engine's per-diagram caches: which one goes when a new diagram
// comes depends on the calls that used them, never on the order one call met
// its diagrams in (a call meets them in the order of a bag of symbols, which
// is by address).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "plugins/kvlayout/diagramcaches.h"

namespace {

// Whether diagram 1 still has what was kept for it after a call met it and
// diagram 2 in `order`, six later calls used one other diagram each, and a
// ninth diagram came (which took the place of 1 or of 2).
bool KeptAfterANewDiagram(const std::vector<std::uint64_t>& order) {
  kvl::DiagramCaches caches;
  caches.BeginCall();
  for (std::uint64_t d : order) caches.Of(d).held[d] = kvl::HeldRoute{{{1, 2}}, {{3, 4}}};
  for (std::uint64_t d = 11; d <= 16; ++d) {
    caches.BeginCall();
    caches.Of(d);
  }
  EXPECT_EQ(caches.Count(), kvl::kMaxDiagrams);
  caches.BeginCall();
  caches.Of(99);
  EXPECT_EQ(caches.Count(), kvl::kMaxDiagrams);
  caches.BeginCall();
  return !caches.Of(1).held.empty();
}

TEST(DiagramCaches, TheCacheThatGoesDoesNotDependOnTheOrderACallMetItsDiagramsIn) {
  EXPECT_EQ(KeptAfterANewDiagram({1, 2}), KeptAfterANewDiagram({2, 1}));
}

TEST(DiagramCaches, TheLeastRecentlyUsedGoesAndNeverOneTheCallUses) {
  kvl::DiagramCaches caches;
  for (std::uint64_t d = 1; d <= kvl::kMaxDiagrams; ++d) {
    caches.BeginCall();
    caches.Of(d).held[d] = kvl::HeldRoute{{{1, 2}}, {{3, 4}}};
  }
  caches.BeginCall();
  caches.Of(1);  // used again: 2 is now the least recently used
  caches.BeginCall();
  caches.Of(50);
  caches.BeginCall();
  EXPECT_FALSE(caches.Of(1).held.empty());
  // 2 went; meeting it again made a cache anew (3 went for it).
  EXPECT_TRUE(caches.Of(2).held.empty());
  // A call that meets more diagrams than are kept lets every earlier cache
  // go, and keeps each one it met.
  caches.BeginCall();
  for (std::uint64_t d = 100; d < 100 + kvl::kMaxDiagrams + 1; ++d) caches.Of(d);
  EXPECT_EQ(caches.Count(), kvl::kMaxDiagrams + 1);
}

}  // namespace
