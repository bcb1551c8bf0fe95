// What the engine keeps of crossings between calls: the crossing index must
// equal a count over every pair of links, after any edits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "kvlayout/engine/crossingindex.h"
#include "support/layout_graphs.h"

namespace {

using kvl::LPoint;
using kvtest::LayoutRng;

// Builds a line of two to six points. About one line in five is slanted; in the others the steps
// alternate, even ones along x and odd ones along y. A step can come out as zero, which repeats a
// point and gives a segment without length.
std::vector<LPoint> RandomLine(LayoutRng& rng) {
  std::vector<LPoint> p{{double(rng.Below(60000)), double(rng.Below(60000))}};
  const bool slanted = rng.Below(5) == 0;
  for (int i = 0, n = 1 + rng.Below(5); i < n; ++i) {
    LPoint q = p.back();
    const double d = double(rng.Below(30000) - 15000);
    if (slanted) q = {q.x + d, q.y + double(rng.Below(20000) - 10000)};
    else if (i % 2) q.y += d;
    else q.x += d;
    p.push_back(q);
  }
  return p;
}

// Every crossing of a line with the others, pair by pair.
std::vector<kvl::LCrossing> BruteForce(const std::vector<LPoint>& line, const std::vector<std::vector<LPoint>>& others) {
  std::vector<kvl::LCrossing> out;
  // Length of the line before segment s, so a crossing's place is measured from the line's first
  // point: on (0,0), (100,0), (100,50), one halfway down the second segment lies at 100 + 0.5 * 50
  // = 125.
  double start = 0;
  for (std::size_t s = 0; s + 1 < line.size(); ++s) {
    const double len = std::hypot(line[s + 1].x - line[s].x, line[s + 1].y - line[s].y);
    for (const auto& o : others)
      for (std::size_t t = 0; t + 1 < o.size(); ++t) {
        LPoint at;
        double share;
        if (!(line[s] == line[s + 1]) && !(o[t] == o[t + 1]) && kvl::SegmentsCross(line[s], line[s + 1], o[t], o[t + 1], at, share))
          out.push_back({at, start + share * len});
      }
    start += len;
  }
  // Equal distances fall back to x and then y, so the order does not depend on the order of the
  // other lines and the lists can be compared element by element.
  std::sort(out.begin(), out.end(), [](const kvl::LCrossing& a, const kvl::LCrossing& b) {
    return std::tie(a.along, a.at.x, a.at.y) < std::tie(b.along, b.at.x, b.at.y);
  });
  return out;
}

TEST(CrossingIndex, EqualsACountOverEveryPairAfterRandomEdits) {
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    LayoutRng rng(seed);
    std::vector<std::vector<LPoint>> lines(80);
    std::vector<char> present(lines.size(), 0);
    kvl::CrossingIndex index;
    for (int round = 0; round < 300; ++round) {
      const std::size_t k = std::size_t(rng.Below(int(lines.size())));
      // A present link is removed about one time in four and otherwise replaced; an absent one is
      // always set.
      if (present[k] && rng.Below(4) == 0) {
        index.Remove(k);
        present[k] = 0;
      } else {
        lines[k] = RandomLine(rng);
        index.Set(k, lines[k]);
        present[k] = 1;
      }
      // The full comparison runs after every 50th edit, six times per seed.
      if (round % 50 != 49) continue;
      for (std::size_t a = 0; a < lines.size(); ++a) {
        ASSERT_EQ(index.Has(a), bool(present[a]));
        if (!present[a]) continue;
        // Each link against the links before it.
        std::vector<std::vector<LPoint>> under;
        for (std::size_t b = 0; b < a; ++b)
          if (present[b]) under.push_back(lines[b]);
        // The filter admits the same links that were gathered in `under`, those with a smaller
        // key.
        const auto got = index.CrossingsOf(a, [&](std::uint64_t other) { return other < a; });
        ASSERT_EQ(got, BruteForce(lines[a], under)) << "link " << a << " round " << round;
      }
    }
  }
}

TEST(CrossingIndex, SettingTheSamePointsReindexesNothing) {
  kvl::CrossingIndex index;
  const std::vector<LPoint> h{{0, 0}, {100, 0}}, v{{50, -50}, {50, 50}};
  index.Set(1, h);
  index.Set(2, v);
  EXPECT_EQ(index.Reindexed(), 2u);
  index.Set(1, h);
  EXPECT_EQ(index.Reindexed(), 2u);
  const auto all = [](std::uint64_t) { return true; };
  ASSERT_EQ(index.CrossingsOf(1, all).size(), 1u);
  EXPECT_EQ(index.CrossingsOf(1, all)[0], (kvl::LCrossing{{50, 0}, 50}));
  // The second line starts at y = -50, so it meets y = 0 after 50 units as well.
  EXPECT_EQ(index.CrossingsOf(2, all)[0], (kvl::LCrossing{{50, 0}, 50}));
  // Keeping only other links takes a link and its crossings out.
  index.Set(3, {{20, -50}, {20, 50}});
  // Link 3 crosses link 1 at (20, 0), so link 1 would still show two crossings if its segments
  // stayed behind.
  index.KeepOnly({1, 2});
  EXPECT_FALSE(index.Has(3));
  EXPECT_EQ(index.CrossingsOf(1, all).size(), 1u);
  // Points that are not finite take the link out; it crosses nothing.
  index.Set(2, {{50, -50}, {50, std::nan("")}});
  EXPECT_FALSE(index.Has(2));
  EXPECT_TRUE(index.CrossingsOf(1, all).empty());
}

}  // namespace
