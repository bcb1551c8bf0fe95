// The four placements of each style that has them are one drawing turned:
// bottom to top is top to bottom mirrored in y, right to left is left to
// right mirrored in x, and left to right is top to bottom transposed, the
// first node across the placement standing leftmost in the one and topmost
// in the other.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kvlayout/engine/dispatch.h"
#include "support/layout_graphs.h"

namespace {
using kvl::LGraph;
using kvl::LOrientation;
using kvl::LPoint;
using kvl::LResult;
using kvl::LStatus;
using kvl::LStyle;

// A small graph whose drawing has no symmetry of its own: a root with
// three children of different sizes, two grandchildren, one link that
// skips a layer and one that joins two branches. Square boxes, so that a
// transposed drawing asks for the same room as the drawing.
LGraph Lopsided() {
  LGraph g;
  for (const double side : {3000.0, 2000.0, 4000.0, 2400.0, 1600.0, 3200.0})
    g.nodes.push_back(kvtest::LayoutBox(0, 0, side, side));
  for (const auto& [a, b] : {std::pair{0, 1}, {0, 2}, {0, 3}, {1, 4}, {2, 5}, {0, 5}, {3, 5}})
    g.edges.push_back({a, b, {}, kvl::LRouteKeep::Nothing});
  return g;
}

LResult LayIn(const LGraph& g, LStyle style, LOrientation o) {
  kvl::LRequest request;
  request.style = style;
  request.orientation = o;
  LResult r;
  EXPECT_EQ(kvl::Lay(g, request, r), LStatus::Ok);
  return r;
}

// Every node centre (and, with `routes`, every route point) of `b` is the
// one of `a` taken through `map`, once both are moved so that node 0's
// centre is the origin (packing may set the drawings apart).
template <class Map>
void ExpectImage(const LResult& a, const LResult& b, Map map, bool routes, const std::string& what) {
  ASSERT_EQ(a.centres.size(), b.centres.size());
  const LPoint oa = a.centres[0], ob = b.centres[0];
  auto expect = [&](const LPoint& p, const LPoint& q, const std::string& where) {
    const LPoint want = map(LPoint{p.x - oa.x, p.y - oa.y});
    EXPECT_NEAR(q.x - ob.x, want.x, 1) << what << ", " << where;
    EXPECT_NEAR(q.y - ob.y, want.y, 1) << what << ", " << where;
  };
  for (std::size_t i = 0; i < a.centres.size(); ++i) expect(a.centres[i], b.centres[i], "node " + std::to_string(i));
  if (!routes) return;
  ASSERT_EQ(a.routes.size(), b.routes.size());
  for (std::size_t k = 0; k < a.routes.size(); ++k) {
    ASSERT_EQ(a.routes[k].size(), b.routes[k].size()) << what << ", link " << k;
    for (std::size_t j = 0; j < a.routes[k].size(); ++j)
      expect(a.routes[k][j], b.routes[k][j], "link " + std::to_string(k) + " point " + std::to_string(j));
  }
}

struct PlacedStyle {
  const char* name;
  LStyle style;
  // Whether the routes are turned with the nodes: the router, which draws
  // the orthogonal style's links and the tree's links outside the tree,
  // works on the diagram's own axes.
  bool routesTurn;
};

TEST(Orientation, EachPlacementIsTopToBottomMirroredOrTransposed) {
  const LGraph g = Lopsided();
  for (const PlacedStyle& s : {PlacedStyle{"hierarchic", LStyle::Hierarchic, true},
                               PlacedStyle{"tree", LStyle::Tree, false},
                               PlacedStyle{"orthogonal", LStyle::Orthogonal, false}}) {
    const LResult tb = LayIn(g, s.style, LOrientation::TopToBottom);
    const LResult bt = LayIn(g, s.style, LOrientation::BottomToTop);
    const LResult lr = LayIn(g, s.style, LOrientation::LeftToRight);
    const LResult rl = LayIn(g, s.style, LOrientation::RightToLeft);
    const std::string name = s.name;
    ExpectImage(tb, bt, [](LPoint p) { return LPoint{p.x, -p.y}; }, s.routesTurn, name + " bottom to top");
    ExpectImage(lr, rl, [](LPoint p) { return LPoint{-p.x, p.y}; }, s.routesTurn, name + " right to left");
    // Down becomes right, and what stood leftmost now stands topmost.
    ExpectImage(tb, lr, [](LPoint p) { return LPoint{-p.y, -p.x}; }, s.routesTurn, name + " left to right");
  }
}

}  // namespace
