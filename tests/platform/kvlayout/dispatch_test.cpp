// The layout a person asks for: every style lays a graph out afresh, the
// same drawing whatever the nodes' places (a tidy grid, random places, all
// on one spot), and keeps what stands only in a run that follows an edit of
// a drawing it made itself, as the caller's mark of that drawing tells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kvlayout/engine/dispatch.h"
#include "kvlayout/engine/organic.h"
#include "support/layout_graphs.h"

namespace {

using kvl::LGraph;
using kvl::LPoint;
using kvl::LRequest;
using kvl::LResult;
using kvl::LStatus;
using kvl::LStyle;
using kvtest::LayoutFamily;

struct StyleCase {
  const char* name;
  LStyle style;
  bool oneCircle;
};
const StyleCase kStyles[] = {
    {"hierarchic", LStyle::Hierarchic, false}, {"organic", LStyle::Organic, false},
    {"orthogonal", LStyle::Orthogonal, false}, {"circular", LStyle::Circular, false},
    {"cycle", LStyle::Circular, true},         {"tree", LStyle::Tree, false},
    {"snowflake", LStyle::Snowflake, false},
};

LRequest RequestOf(const StyleCase& c) {
  LRequest r;
  r.style = c.style;
  r.oneCircle = c.oneCircle;
  return r;
}

// The graph's nodes moved so that their centres are `at`.
LGraph StandingAt(const LGraph& g, const std::vector<LPoint>& at) {
  LGraph out = g;
  for (std::size_t i = 0; i < g.nodes.size(); ++i) {
    const kvl::LBox& b = g.nodes[i].box;
    out.nodes[i].box = {at[i].x - b.Width() / 2, at[i].y - b.Height() / 2, at[i].x + b.Width() / 2,
                        at[i].y + b.Height() / 2};
  }
  return out;
}

// Tidy rows (as after an import: boxes apart, links of a layout's length),
// random places, and every node on one spot.
std::vector<std::vector<LPoint>> Starts(std::size_t n) {
  std::vector<LPoint> grid, random, spot(n, LPoint{-3000, 7000});
  int cols = 1;
  while (std::size_t(cols * cols) < n) ++cols;
  kvtest::LayoutRng rng(5);
  for (std::size_t i = 0; i < n; ++i) {
    grid.push_back({double(int(i) % cols) * 12000.0, -double(int(i) / cols) * 6000.0});
    random.push_back({double(rng.Below(400000)) - 200000, double(rng.Below(400000)) - 200000});
  }
  return {grid, random, spot};
}

std::vector<std::uint64_t> Keys(const LGraph& g) {
  std::vector<std::uint64_t> keys;
  for (std::size_t i = 0; i < g.nodes.size(); ++i) keys.push_back(1000 + 7 * i);
  return keys;
}

TEST(LayAfresh, EveryStyleGivesOneDrawingFromEveryStart) {
  const LGraph base = kvtest::MakeLayoutGraph(LayoutFamily::Dag, 120, 3);
  for (const StyleCase& c : kStyles) {
    SCOPED_TRACE(c.name);
    std::vector<std::int64_t> crossings;
    for (const std::vector<LPoint>& start : Starts(base.nodes.size())) {
      const LGraph g = StandingAt(base, start);
      LResult r;
      ASSERT_EQ(kvl::Lay(g, RequestOf(c), r), LStatus::Ok);
      crossings.push_back(kvtest::DrawingCrossings(g, r));
      // A tidy grid is no drawing of this style: it is laid out, not kept.
      std::size_t moved = 0;
      for (std::size_t i = 0; i < g.nodes.size(); ++i)
        moved += std::hypot(r.centres[i].x - start[i].x, r.centres[i].y - start[i].y) > 1;
      EXPECT_GT(moved, g.nodes.size() / 2);
    }
    const auto [lo, hi] = std::minmax_element(crossings.begin(), crossings.end());
    EXPECT_LE(*hi, *lo + *lo / 25 + 2) << "grid " << crossings[0] << ", random " << crossings[1] << ", one spot "
                                       << crossings[2];
  }
}

TEST(LayAfresh, ARunFollowsOnlyTheStylesOwnDrawingAsItStands) {
  const LGraph base = kvtest::MakeLayoutGraph(LayoutFamily::Dag, 40, 8);
  LRequest request;
  request.style = LStyle::Hierarchic;
  LResult first;
  ASSERT_EQ(kvl::Lay(base, request, first), LStatus::Ok);
  const LGraph laid = kvtest::PlacedGraph(base, first);
  const std::vector<std::uint64_t> keys = Keys(laid);
  const kvl::LRunMark mark = kvl::MarkRun(laid, request, keys, first.centres);

  struct Case {
    const char* name;
    LStyle style;
    kvl::LOrientation orientation;
    int movedByHand;  // nodes a person moved since
    int added;        // nodes added since
    bool rearranged;  // every node moved (a grid, an undo)
    bool follows;
  } cases[] = {
      {"as the run left it", LStyle::Hierarchic, kvl::LOrientation::TopToBottom, 0, 0, false, true},
      {"a few nodes moved by hand", LStyle::Hierarchic, kvl::LOrientation::TopToBottom, 3, 0, false, true},
      {"a few nodes added", LStyle::Hierarchic, kvl::LOrientation::TopToBottom, 0, 4, false, true},
      {"most nodes moved by hand", LStyle::Hierarchic, kvl::LOrientation::TopToBottom, 20, 0, false, false},
      {"rearranged", LStyle::Hierarchic, kvl::LOrientation::TopToBottom, 0, 0, true, false},
      {"another style", LStyle::Organic, kvl::LOrientation::TopToBottom, 0, 0, false, false},
      {"another placement", LStyle::Hierarchic, kvl::LOrientation::LeftToRight, 0, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LGraph g = laid;
    std::vector<std::uint64_t> k = keys;
    for (int i = 0; i < c.movedByHand; ++i) g.nodes[std::size_t(i)].box.x0 += 5000, g.nodes[std::size_t(i)].box.x1 += 5000;
    for (int i = 0; i < c.added; ++i) {
      g.nodes.push_back(kvtest::LayoutBox(0, 0, 7200, 3600));
      k.push_back(99 + std::uint64_t(i));
    }
    if (c.rearranged) g = StandingAt(base, Starts(base.nodes.size())[0]);
    LRequest now;
    now.style = c.style;
    now.orientation = c.orientation;
    EXPECT_EQ(kvl::FollowsRun(mark, g, now, k), c.follows);
  }
  // Nothing marked, or fixed nodes only: nothing to follow.
  EXPECT_FALSE(kvl::FollowsRun(kvl::LRunMark{}, laid, request, keys));
  LGraph fixed = laid;
  for (kvl::LNode& n : fixed.nodes) n.fixed = true;
  EXPECT_TRUE(kvl::MarkRun(fixed, request, keys, first.centres).nodes.empty());
}

// One link added after a layout, laid out again as the follow-up of that
// layout: few nodes move, in every style.
TEST(LayAfresh, OneAddedLinkMovesFewNodesInAFollowUp) {
  // Where the nodes stand first: as made, and all against the right edge
  // of the area, so that the first drawing is placed by that edge.
  for (const bool atEdge : {false, true}) {
    for (const StyleCase& c : kStyles) {
      SCOPED_TRACE(std::string(c.name) + (atEdge ? " at the edge" : ""));
      const bool tree = c.style == LStyle::Tree || c.style == LStyle::Snowflake;
      LGraph base = kvtest::MakeLayoutGraph(tree ? LayoutFamily::Tree : LayoutFamily::Dag, 300, 21);
      if (atEdge) base = StandingAt(base, std::vector<LPoint>(base.nodes.size(), LPoint{880000, 0}));
      const LRequest request = RequestOf(c);
      LResult first;
      ASSERT_EQ(kvl::Lay(base, request, first), LStatus::Ok);
      const LGraph g = kvtest::PlacedGraph(base, first);
      const std::vector<std::uint64_t> keys = Keys(g);
      const kvl::LRunMark mark = kvl::MarkRun(g, request, keys, first.centres);
      // For the tree styles also links from near the root to deep in the
      // tree: a tree grown afresh would hang the far end's subtree there.
      std::vector<kvl::LEdge> links{{17, 230}};
      if (tree) links.insert(links.end(), {{0, 150}, {1, 260}});
      for (const kvl::LEdge& added : links) {
        LGraph h = g;
        h.edges.push_back(added);
        LRequest again = request;
        again.incremental = kvl::FollowsRun(mark, h, again, keys);
        ASSERT_TRUE(again.incremental);
        LResult second;
        ASSERT_EQ(kvl::Lay(h, again, second), LStatus::Ok);
        std::size_t moved = 0;
        for (std::size_t i = 0; i < h.nodes.size(); ++i)
          moved += std::hypot(second.centres[i].x - first.centres[i].x, second.centres[i].y - first.centres[i].y) > 1;
        EXPECT_LE(moved, h.nodes.size() / 10) << added.from << " to " << added.to;
      }
    }
  }
}

// Trees a radial or layered peer draws inside the drawing area are drawn
// inside it too: crowded levels of a snowflake go on as many rings as they
// need, and a drawing too large at the spacings asked for is made again
// with them shrunk.
TEST(LayAfresh, LargeAndDeepTreesFitTheArea) {
  // Each node below one of the three before it: depth about n / 2.
  auto deep = [](int n) {
    LGraph g = kvtest::MakeLayoutGraph(LayoutFamily::Tree, n, 4);
    kvtest::LayoutRng rng(4);
    g.edges.clear();
    for (int i = 1; i < n; ++i) g.edges.push_back({std::max(0, i - 1 - rng.Below(3)), i});
    return g;
  };
  struct Case {
    const char* name;
    LStyle style;
    LGraph graph;
  } cases[] = {
      {"snowflake, random tree of 3,000", LStyle::Snowflake, kvtest::MakeLayoutGraph(LayoutFamily::Tree, 3000, 9)},
      {"snowflake, deep tree of 300", LStyle::Snowflake, deep(300)},
      {"snowflake, deep tree of 1,000", LStyle::Snowflake, deep(1000)},
      {"tree, deep tree of 1,000", LStyle::Tree, deep(1000)},
      {"tree, deep tree of 3,000", LStyle::Tree, deep(3000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LRequest request;
    request.style = c.style;
    LResult r;
    ASSERT_EQ(kvl::Lay(c.graph, request, r), LStatus::Ok);
    EXPECT_EQ(kvtest::PlacedOutsideTheArea(c.graph, r), 0);
  }
}

// Odd graphs get a drawing inside the area from every style, or a clear
// refusal with the result left as the nodes stand: no graph, one node,
// self-links only, every node on one spot, nodes at the area's edge.
TEST(LayAfresh, OddGraphsGetADrawingInsideTheArea) {
  auto boxes = [](int n, double x, double y) {
    LGraph g;
    for (int i = 0; i < n; ++i) g.nodes.push_back(kvtest::LayoutBox(x, y, 7200, 3600));
    return g;
  };
  LGraph selfLinks = boxes(5, 0, 0);
  for (int i = 0; i < 5; ++i) selfLinks.edges.push_back({i, i});
  LGraph onOneSpot = kvtest::MakeLayoutGraph(LayoutFamily::Dag, 60, 2);
  for (kvl::LNode& n : onOneSpot.nodes) n.box = {100, 100, 100 + n.box.Width(), 100 + n.box.Height()};
  LGraph atTheEdge = kvtest::MakeLayoutGraph(LayoutFamily::DataModel, 60, 2);
  for (std::size_t i = 0; i < atTheEdge.nodes.size(); ++i)
    atTheEdge.nodes[i].box = {kvl::kLimit - 7200, -kvl::kLimit + double(i) * 10, kvl::kLimit, -kvl::kLimit + 3600 + double(i) * 10};
  struct Case {
    const char* name;
    LGraph graph;
  } cases[] = {{"no graph", LGraph{}},     {"one node", boxes(1, 5000, 5000)}, {"self-links only", selfLinks},
               {"one spot", onOneSpot},    {"at the area's edge", atTheEdge}};
  for (const StyleCase& style : kStyles)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(style.name) + ", " + c.name);
      LResult r;
      ASSERT_EQ(kvl::Lay(c.graph, RequestOf(style), r), LStatus::Ok);
      ASSERT_EQ(r.centres.size(), c.graph.nodes.size());
      EXPECT_EQ(kvtest::PlacedOutsideTheArea(c.graph, r), 0);
      EXPECT_EQ(kvl::CountOverlaps(r.centres, kvtest::LayoutSizes(c.graph), 0.5), 0);
    }
  // A refusal leaves every node where it stands.
  for (const kvtest::BadLayoutCase& bad : kvtest::BadLayoutGraphs()) {
    SCOPED_TRACE(bad.what);
    LResult r;
    EXPECT_EQ(kvl::Lay(bad.graph, RequestOf(kStyles[1]), r), bad.want);
    if (bad.want != LStatus::TooLarge) continue;
    ASSERT_EQ(r.centres.size(), bad.graph.nodes.size());
    for (std::size_t i = 0; i < bad.graph.nodes.size(); ++i) {
      EXPECT_EQ(r.centres[i], bad.graph.nodes[i].box.Centre());
    }
  }
}

// A graph beyond the work budget (100,000 nodes, 150,000 links) gets a
// refusal at once from every style, the nodes left where they stand; the
// tree styles take a long chain, whose only links are the tree's.
TEST(LayAfresh, GraphsBeyondTheBudgetAreRefusedAtOnce) {
  LGraph huge, chain;
  kvtest::LayoutRng rng(3);
  for (int i = 0; i < 100000; ++i) huge.nodes.push_back(kvtest::LayoutBox(double(i % 300) * 9000, double(i / 300) * 4000, 8000, 3000));
  for (int i = 1; i < 100000; ++i) huge.edges.push_back({rng.Below(i), i});
  for (int i = 0; i < 50000; ++i) huge.edges.push_back({rng.Below(100000), rng.Below(100000)});
  for (const StyleCase& style : kStyles) {
    SCOPED_TRACE(style.name);
    LResult r;
    ASSERT_EQ(kvl::Lay(huge, RequestOf(style), r), LStatus::OutOfBudget);
    ASSERT_EQ(r.centres.size(), huge.nodes.size());
    for (std::size_t i = 0; i < huge.nodes.size(); i += 997) EXPECT_EQ(r.centres[i], huge.nodes[i].box.Centre());
  }
  for (int i = 0; i < 21000; ++i) chain.nodes.push_back(kvtest::LayoutBox(0, 0, 800, 300));
  for (int i = 1; i < 21000; ++i) chain.edges.push_back({i - 1, i});
  LRequest tree;
  tree.style = LStyle::Tree;
  tree.spacing = {60, 160, 60, 60};
  LResult r;
  EXPECT_EQ(kvl::Lay(chain, tree, r), LStatus::Ok);
}

}  // namespace
