// The organic style over graph families: what a person relies on, checked
// as properties rather than coordinates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kvlayout/engine/organic.h"
#include "support/layout_graphs.h"

namespace {

using kvl::LGraph;
using kvl::LPoint;
using kvl::LResult;
using kvl::LStatus;
using kvtest::LayoutFamily;

struct FamilyCase {
  LayoutFamily family;
  int n;
  int stressSweeps = 0;
};

class OrganicFamilies : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(OrganicFamilies, NoOverlapsInsideTheAreaLinksOnTheirNodesAndRepeatable) {
  const FamilyCase c = GetParam();
  const LGraph g = kvtest::MakeLayoutGraph(c.family, c.n, 7);
  kvl::LOrganicOptions options;
  options.iterations = c.stressSweeps;
  LResult r, again;
  ASSERT_EQ(kvl::LayoutOrganic(g, options, r), LStatus::Ok);
  ASSERT_EQ(r.centres.size(), g.nodes.size());
  ASSERT_EQ(r.routes.size(), g.edges.size());
  EXPECT_EQ(kvl::CountOverlaps(r.centres, kvtest::LayoutSizes(g), 0.5), 0);
  EXPECT_EQ(kvtest::PlacedOutsideTheArea(g, r), 0);
  double linked = 0;
  for (std::size_t k = 0; k < g.edges.size(); ++k) {
    const kvl::LEdge& e = g.edges[k];
    if (e.from == e.to) continue;
    ASSERT_EQ(r.routes[k].size(), 2u);
    EXPECT_TRUE(kvtest::OnBorder(r.routes[k].front(), kvtest::PlacedBox(g, r, std::size_t(e.from)))) << k;
    EXPECT_TRUE(kvtest::OnBorder(r.routes[k].back(), kvtest::PlacedBox(g, r, std::size_t(e.to)))) << k;
    linked += std::hypot(r.centres[std::size_t(e.from)].x - r.centres[std::size_t(e.to)].x,
                         r.centres[std::size_t(e.from)].y - r.centres[std::size_t(e.to)].y);
  }
  // Linked nodes stand closer than nodes taken at random.
  if (!g.edges.empty() && c.family != LayoutFamily::Components) {
    kvtest::LayoutRng rng(3);
    double random = 0;
    const int samples = 2000;
    for (int s = 0; s < samples; ++s) {
      const LPoint a = r.centres[std::size_t(rng.Below(c.n))], b = r.centres[std::size_t(rng.Below(c.n))];
      random += std::hypot(a.x - b.x, a.y - b.y);
    }
    EXPECT_LT(linked / double(g.edges.size()), 0.6 * random / samples);
  }
  ASSERT_EQ(kvl::LayoutOrganic(g, options, again), LStatus::Ok);
  EXPECT_EQ(again.centres, r.centres);
  EXPECT_EQ(again.routes, r.routes);
}

INSTANTIATE_TEST_SUITE_P(Families, OrganicFamilies,
                         ::testing::Values(FamilyCase{LayoutFamily::Dag, 40}, FamilyCase{LayoutFamily::Dag, 300},
                                           FamilyCase{LayoutFamily::Dag, 700},
                                           FamilyCase{LayoutFamily::MixedSizes, 600},
                                           FamilyCase{LayoutFamily::DataModel, 300, 40},
                                           FamilyCase{LayoutFamily::Tree, 200, 40},
                                           FamilyCase{LayoutFamily::DataModel, 300},
                                           FamilyCase{LayoutFamily::Components, 200},
                                           FamilyCase{LayoutFamily::MixedSizes, 150}),
                         [](const auto& info) {
                           return std::string(kvtest::FamilyName(info.param.family)) + std::to_string(info.param.n) +
                                  (info.param.stressSweeps ? "stress" : "");
                         });

// Crossings of the straight lines between linked centres, pair by pair
// (lines that share an end or only touch do not cross).
std::int64_t CentreCrossings(const LGraph& g, const std::vector<LPoint>& c) {
  auto side = [](const LPoint& p, const LPoint& q, const LPoint& r) {
    return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
  };
  std::int64_t count = 0;
  for (std::size_t i = 0; i < g.edges.size(); ++i)
    for (std::size_t j = i + 1; j < g.edges.size(); ++j) {
      const kvl::LEdge &e = g.edges[i], &f = g.edges[j];
      const LPoint a = c[std::size_t(e.from)], b = c[std::size_t(e.to)], p = c[std::size_t(f.from)],
                   q = c[std::size_t(f.to)];
      const double d1 = side(p, q, a), d2 = side(p, q, b), d3 = side(a, b, p), d4 = side(a, b, q);
      if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) ++count;
    }
  return count;
}

// The closing local moves only ever take crossings away, and on a busy
// model they take some; the boxes stay apart.
TEST(Organic, LocalMovesRemoveCrossingsAndKeepBoxesApart) {
  const struct {
    LayoutFamily family;
    int n;
    bool fewer;  // the moves must find something to better
  } cases[] = {{LayoutFamily::DataModel, 300, true},
               {LayoutFamily::Dag, 300, true},
               {LayoutFamily::MixedSizes, 150, false},
               {LayoutFamily::Tree, 120, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(kvtest::FamilyName(c.family));
    const LGraph g = kvtest::MakeLayoutGraph(c.family, c.n, 5);
    kvl::LOrganicOptions without, with;
    without.untangle = 0;
    with.untangle = 2;
    LResult before, after;
    ASSERT_EQ(kvl::LayoutOrganic(g, without, before), LStatus::Ok);
    ASSERT_EQ(kvl::LayoutOrganic(g, with, after), LStatus::Ok);
    const std::int64_t was = CentreCrossings(g, before.centres), now = CentreCrossings(g, after.centres);
    EXPECT_LE(now, was);
    if (c.fewer) {
      EXPECT_LT(now, was);
    }
    EXPECT_EQ(kvl::CountOverlaps(after.centres, kvtest::LayoutSizes(g), 0.5), 0);
  }
}

// What a drawing of straight links shows: crossings of the links as drawn
// (from box edge to box edge), and links that run through another box.
struct Shown {
  std::int64_t crossings = 0, through = 0;
};
Shown CountShown(const LGraph& g, const LResult& r) {
  auto side = [](const LPoint& p, const LPoint& q, const LPoint& t) {
    return (q.x - p.x) * (t.y - p.y) - (q.y - p.y) * (t.x - p.x);
  };
  auto meets = [](const LPoint& a, const LPoint& b, const kvl::LBox& box) {
    double t0 = 0, t1 = 1;
    const double p[4] = {a.x - b.x, b.x - a.x, a.y - b.y, b.y - a.y};
    const double q[4] = {a.x - box.x0, box.x1 - a.x, a.y - box.y0, box.y1 - a.y};
    for (int k = 0; k < 4; ++k) {
      if (p[k] == 0) {
        if (q[k] <= 0) return false;
        continue;
      }
      if (p[k] < 0)
        t0 = std::max(t0, q[k] / p[k]);
      else
        t1 = std::min(t1, q[k] / p[k]);
    }
    return (t1 - t0) * std::hypot(b.x - a.x, b.y - a.y) > 1;
  };
  Shown out;
  for (std::size_t i = 0; i < g.edges.size(); ++i) {
    const std::vector<LPoint>& e = r.routes[i];
    if (e.size() != 2) continue;
    for (std::size_t j = i + 1; j < g.edges.size(); ++j) {
      const std::vector<LPoint>& f = r.routes[j];
      if (f.size() != 2) continue;
      const double d1 = side(f[0], f[1], e[0]), d2 = side(f[0], f[1], e[1]), d3 = side(e[0], e[1], f[0]),
                   d4 = side(e[0], e[1], f[1]);
      if (d1 * d2 < 0 && d3 * d4 < 0) ++out.crossings;
    }
    for (std::size_t v = 0; v < g.nodes.size(); ++v) {
      if (int(v) == g.edges[i].from || int(v) == g.edges[i].to) continue;
      const LPoint c = r.centres[v];
      const kvl::LBox& b = g.nodes[v].box;
      const kvl::LBox at{c.x - b.Width() / 2, c.y - b.Height() / 2, c.x + b.Width() / 2, c.y + b.Height() / 2};
      if (meets(e[0], e[1], at)) ++out.through;
    }
  }
  return out;
}

// A small group's local moves count what the drawing shows: a crossing
// hidden under a box is no gain, as the line under the box counts too. So
// the moves take away crossings as drawn without running more links
// through boxes.
TEST(Organic, SmallGroupsMoveByTheCrossingsTheDrawingShows) {
  for (const LayoutFamily family : {LayoutFamily::Dag, LayoutFamily::DataModel, LayoutFamily::MixedSizes}) {
    SCOPED_TRACE(kvtest::FamilyName(family));
    const LGraph g = kvtest::MakeLayoutGraph(family, 100, 5);
    kvl::LOrganicOptions without, with;
    without.untangle = 0;
    LResult before, after;
    ASSERT_EQ(kvl::LayoutOrganic(g, without, before), LStatus::Ok);
    ASSERT_EQ(kvl::LayoutOrganic(g, with, after), LStatus::Ok);
    const Shown was = CountShown(g, before), now = CountShown(g, after);
    EXPECT_LT(now.crossings + now.through, was.crossings + was.through);
    EXPECT_LT(now.crossings, was.crossings);
    EXPECT_LE(now.through, was.through);
    EXPECT_EQ(kvl::CountOverlaps(after.centres, kvtest::LayoutSizes(g), 0.5), 0);
  }
}

// A small group goes on with rounds of local moves while a round still
// moves a node (four at most), so one round asked gives the drawing of
// four; a large group takes only the rounds asked, and there a second
// round still finds moves (the small groups' repeat is what it shows).
TEST(Organic, SmallGroupsRepeatTheLocalMovesWhileTheyFindSome) {
  const struct {
    LayoutFamily family;
    int n;
    bool small;
  } cases[] = {{LayoutFamily::Dag, 100, true},
               {LayoutFamily::DataModel, 100, true},
               {LayoutFamily::MixedSizes, 100, true},
               {LayoutFamily::DataModel, 700, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(kvtest::FamilyName(c.family) + std::to_string(c.n));
    const LGraph g = kvtest::MakeLayoutGraph(c.family, c.n, 5);
    kvl::LOrganicOptions one, four;
    four.untangle = 4;
    LResult a, b;
    ASSERT_EQ(kvl::LayoutOrganic(g, one, a), LStatus::Ok);
    ASSERT_EQ(kvl::LayoutOrganic(g, four, b), LStatus::Ok);
    if (c.small) {
      EXPECT_EQ(a.centres, b.centres);
    } else {
      EXPECT_LT(CentreCrossings(g, b.centres), CentreCrossings(g, a.centres));
    }
    EXPECT_EQ(kvl::CountOverlaps(a.centres, kvtest::LayoutSizes(g), 0.5), 0);
  }
}

TEST(Organic, FixedNodesStayAndThePlacedOnesKeepClearOfThem) {
  LGraph g = kvtest::MakeLayoutGraph(LayoutFamily::Tree, 60, 2);
  for (std::size_t i = 0; i < g.nodes.size(); i += 3) g.nodes[i].fixed = true;
  LResult r;
  ASSERT_EQ(kvl::LayoutOrganic(g, {}, r), LStatus::Ok);
  EXPECT_EQ(kvtest::FixedNodesMovedOrCovered(g, r), 0);
}

// The overlap count over few boxes (a sweep) and over many (a grid) agrees
// with a test of every pair: boxes of mixed sizes, some on one spot, some
// side by side, asked with and without a tolerance.
TEST(Organic, OverlapsCountAsEveryPairSaysForFewAndManyBoxes) {
  for (const int n : {120, 700}) {
    kvtest::LayoutRng rng{std::uint64_t(n)};
    std::vector<LPoint> centres, sizes;
    const int across = 40000 * int(std::sqrt(double(n)));
    for (int i = 0; i < n; ++i) {
      if (i % 17 == 5) {  // on the spot of an earlier box
        centres.push_back(centres[std::size_t(rng.Below(i))]);
      } else if (i % 13 == 7) {  // just beside an earlier box
        const LPoint c = centres[std::size_t(rng.Below(i))];
        centres.push_back({c.x + 8000, c.y});
      } else {
        centres.push_back({double(rng.Below(across)), double(rng.Below(across))});
      }
      sizes.push_back({double(2000 + rng.Below(30000)), double(1000 + rng.Below(15000))});
    }
    for (const double tolerance : {0.0, 0.5, 900.0}) {
      SCOPED_TRACE(std::to_string(n) + " boxes, tolerance " + std::to_string(tolerance));
      std::int64_t pairs = 0;
      for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b) {
          const LPoint &p = centres[std::size_t(a)], &q = centres[std::size_t(b)];
          const LPoint &s = sizes[std::size_t(a)], &t = sizes[std::size_t(b)];
          pairs += std::abs(p.x - q.x) < (s.x + t.x) / 2 - tolerance && std::abs(p.y - q.y) < (s.y + t.y) / 2 - tolerance;
        }
      EXPECT_GT(pairs, 0);
      EXPECT_EQ(kvl::CountOverlaps(centres, sizes, tolerance), pairs);
    }
  }
}

TEST(Organic, OddGraphsGiveACleanResult) {
  LGraph g;
  g.nodes = {kvtest::LayoutBox(0, 0, 7200, 3600), kvtest::LayoutBox(0, 0, 7200, 3600), kvtest::LayoutBox(0, 0, 0, 0),
             kvtest::LayoutBox(0, 0, 0, 0)};
  g.edges = {{0, 0}, {0, 1}, {0, 1}, {1, 0}, {2, 3}, {1, 2}};
  g.edges[3].keep = kvl::LRouteKeep::Route;
  LResult r;
  ASSERT_EQ(kvl::LayoutOrganic(g, {}, r), LStatus::Ok);
  EXPECT_TRUE(r.routes[0].empty());  // a self-link keeps its own loop
  EXPECT_TRUE(r.routes[3].empty());  // the person's route stays
  EXPECT_EQ(r.routes[1], r.routes[2]);
  EXPECT_EQ(kvl::CountOverlaps(r.centres, kvtest::LayoutSizes(g), 0.5), 0);
  LResult empty;
  EXPECT_EQ(kvl::LayoutOrganic(LGraph{}, {}, empty), LStatus::Ok);
  EXPECT_TRUE(empty.centres.empty());
}

// Large boxes that fill a twelfth of the drawing area: spreading the group
// to sixteen times their area before the overlaps are removed would pass
// the area's edge; it spreads no further than the area allows, and the
// drawing fits without overlaps.
TEST(Organic, LargeGroupsOfBigBoxesStillFitTheArea) {
  LGraph g = kvtest::MakeLayoutGraph(LayoutFamily::MixedSizes, 300, 7);
  for (std::size_t i = 0; i < g.nodes.size(); ++i)
    g.nodes[i] = kvtest::LayoutBox(0, 0, 30000 + 5000.0 * double(i % 3), 20000 + 7000.0 * double(i % 4));
  LResult r;
  ASSERT_EQ(kvl::LayoutOrganic(g, {}, r), LStatus::Ok);
  EXPECT_EQ(kvl::CountOverlaps(r.centres, kvtest::LayoutSizes(g), 0.5), 0);
  for (std::size_t i = 0; i < g.nodes.size(); ++i) {
    const LPoint c = r.centres[i];
    const double w = g.nodes[i].box.Width() / 2, h = g.nodes[i].box.Height() / 2;
    EXPECT_TRUE(std::abs(c.x) + w <= kvl::kLimit && std::abs(c.y) + h <= kvl::kLimit) << i;
  }
}

TEST(Organic, BadOrOversizedInputWritesNothing) {
  for (const kvtest::BadLayoutCase& c : kvtest::BadLayoutGraphs()) {
    SCOPED_TRACE(c.what);
    LResult r;
    r.centres = {{1, 2}};
    EXPECT_EQ(kvl::LayoutOrganic(c.graph, {}, r), c.want);
    EXPECT_EQ(r.centres, (std::vector<LPoint>{{1, 2}}));
  }
}

// A person lays a graph out, adds one link and lays it out again: the
// second run starts from where the first put the nodes, so few of them move,
// the boxes stay apart and inside the area, and the run repeats exactly. A
// graph that does not look laid out (boxes on top of each other, links
// spread far by hand) still gets a layout of its own.
TEST(Organic, ASecondRunAfterOneNewLinkMovesFewNodes) {
  const struct {
    LayoutFamily family;
    int n;
    int a, b;  // the new link
  } cases[] = {{LayoutFamily::Dag, 300, 3, 250},
               {LayoutFamily::DataModel, 300, 17, 290},
               {LayoutFamily::Tree, 200, 0, 199},
               {LayoutFamily::MixedSizes, 150, 10, 140},
               {LayoutFamily::Components, 200, 5, 190}};
  for (const auto& c : cases) {
    SCOPED_TRACE(kvtest::FamilyName(c.family));
    const LGraph g = kvtest::MakeLayoutGraph(c.family, c.n, 13);
    LResult first;
    ASSERT_EQ(kvl::LayoutOrganic(g, {}, first), LStatus::Ok);
    LGraph placed = kvtest::PlacedGraph(g, first);
    placed.edges.push_back({c.a, c.b});
    // The second run follows the first: it keeps what stands.
    kvl::LOrganicOptions followUp;
    followUp.keepLaidOut = true;
    LResult second, again;
    ASSERT_EQ(kvl::LayoutOrganic(placed, followUp, second), LStatus::Ok);
    int moved = 0;
    for (std::size_t i = 0; i < g.nodes.size(); ++i)
      moved += std::hypot(second.centres[i].x - first.centres[i].x, second.centres[i].y - first.centres[i].y) > 1;
    EXPECT_LE(moved, c.n / 10);
    EXPECT_EQ(kvl::CountOverlaps(second.centres, kvtest::LayoutSizes(g), 0.5), 0);
    EXPECT_EQ(kvtest::PlacedOutsideTheArea(g, second), 0);
    ASSERT_EQ(second.routes.size(), placed.edges.size());
    EXPECT_EQ(second.routes.back().size(), 2u);
    ASSERT_EQ(kvl::LayoutOrganic(placed, followUp, again), LStatus::Ok);
    EXPECT_EQ(again.centres, second.centres);

    // Nodes outside the subset stay and the freed ones keep clear of them.
    LGraph someFixed = placed;
    for (std::size_t i = 0; i < someFixed.nodes.size(); i += 7) someFixed.nodes[i].fixed = true;
    LResult withFixed;
    ASSERT_EQ(kvl::LayoutOrganic(someFixed, followUp, withFixed), LStatus::Ok);
    EXPECT_EQ(kvtest::FixedNodesMovedOrCovered(someFixed, withFixed), 0);
    EXPECT_EQ(kvl::CountOverlaps(withFixed.centres, kvtest::LayoutSizes(g), 0.5), 0);

    // The same graph scattered over the area, linked nodes far apart, gets
    // a fresh layout.
    LGraph spread = placed;
    for (std::size_t i = 0; i < spread.nodes.size(); ++i) {
      const std::size_t at = (i * 7919) % spread.nodes.size();
      spread.nodes[i] = kvtest::LayoutBox(-800000 + 80000.0 * double(at % 20), -800000 + 100000.0 * double(at / 20),
                                          g.nodes[i].box.Width(), g.nodes[i].box.Height());
    }
    LResult fresh;
    ASSERT_EQ(kvl::LayoutOrganic(spread, followUp, fresh), LStatus::Ok);
    int still = 0;
    for (std::size_t i = 0; i < g.nodes.size(); ++i) still += fresh.centres[i] == spread.nodes[i].box.Centre();
    EXPECT_LT(still, c.n / 2);
  }
}

TEST(OverlapRemoval, BoxesStackedOnOnePointEndApart) {
  std::vector<LPoint> centres(50, LPoint{100, 100});
  std::vector<LPoint> sizes(50, LPoint{7200, 3600});
  kvl::RemoveOverlaps(centres, sizes, 600);
  EXPECT_EQ(kvl::CountOverlaps(centres, sizes, 0), 0);
  for (const LPoint& p : centres) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

}  // namespace
