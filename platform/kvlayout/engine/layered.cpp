#include "kvlayout/engine/layered.h"

#include "kvlayout/engine/layeredphases_p.h"
#include "kvlayout/engine/lframe.h"
#include "kvlayout/engine/pack.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <tuple>
#include <utility>
#include <vector>

namespace kvl::layered {

// False when the component cannot fit the drawing area.
bool Component::Run(Frame& frame) {
  if (edges_.empty()) {
    // A lone node (a component without edges has one node): one layer.
    rank_.assign(n_, 0);
    seqPos_.assign(n_, 0);
    in_.assign(n_, {});
    out_.assign(n_, {});
    if (Layout(rank_, false) < 0) return false;
  } else if (keepDrawing_ && FromBands()) {
    kept_ = true;
    KeepOrient();
    if (Layout(rank_, false) < 0) return false;
  } else if (!Choose()) {
    return false;
  }
  if (kept_)
    KeptCoordinates();
  else
    Coordinates(Room());
  frame.kept = kept_;
  Route(frame);
  return frame.v1 - frame.v0 <= kRoom && frame.u1 - frame.u0 <= kRoom;
}

// Tries the layerings and orderings and keeps the layers of the best.
bool Component::Choose() {
  Orient();
  // Two layerings, the shortest edges and the balanced longest path. A
  // graph of up to about 500 nodes tries each ordered by medians and by
  // barycentres (the heuristics' local optima differ) and restarts the
  // best of them, a very small one restarts them all, with sifting over
  // whole layers up to about 150 nodes; the fewest crossings are kept. A
  // larger graph orders only the layering that needs the fewest dummies
  // once its layers fit the width, by medians and by barycentres, with
  // fewer sweeps and sifting in a window (wider above about 1,500 nodes,
  // where the budget allows more work and the sweeps take exchanges that
  // keep the crossings every other pair of rounds instead of every other
  // round); up to about 2,300 nodes it restarts the better of the two a
  // few times, above that it is ordered by medians alone.
  Rank();
  std::vector<std::vector<int>> rankings{rank_};
  NetworkSimplex();
  Normalise();
  if (rank_ != rankings.front()) rankings.insert(rankings.begin(), rank_);
  const std::size_t size = static_cast<std::size_t>(n_) + edges_.size();
  const bool small = size <= 1200;
  // The restarts of a small graph find little once the first few are
  // done: twenty for a graph of up to about 40 nodes, eight above, and
  // they stop after 15 million operations up to about 150 nodes and 60
  // million up to about 500; four for a larger graph up to about 2,300
  // nodes (on some data models of 1,000 tables they take out a twentieth
  // of the crossings).
  restarts_ = size <= 100 ? 20 : small ? 8 : size <= 6000 ? 4 : 0;
  if (small) budget_.left = std::min<long long>(budget_.left, size <= 400 ? 15'000'000 : 60'000'000);
  siftReach_ = size <= 400 ? SIZE_MAX : size <= 4000 ? 30 : 200;
  staleRounds_ = small ? 5 : 2;
  equalPeriod_ = size <= 100 ? 0 : small || size > 4000 ? 2 : 1;
  spreadPasses_ = size > 4000 ? 6 : 3;
  std::vector<std::pair<std::size_t, bool>> tries;
  for (std::size_t r = 0; r < rankings.size(); ++r)
    for (bool median : {true, false}) tries.emplace_back(r, median);
  // Ways to bound the layers in width: pushing nodes down alone, or
  // spreading overfull layers first with routes counted at their full
  // spacing, at a half or at a quarter (see Layers). Each layering keeps
  // the way that leaves it the fewest dummies.
  constexpr std::pair<bool, double> kBounds[] = {{false, 1.0}, {true, 1.0}, {true, 0.5}, {true, 0.25}};
  std::vector<std::size_t> boundOf(rankings.size(), 0);
  std::size_t pick = 0, fewestDummies = SIZE_MAX;
  // No layer can overflow when all nodes and every route side by side
  // fit: then only a large graph needs the dummies, to pick its layering.
  double all = 0;
  for (int v = 0; v < n_; ++v) all += alongReal_[v] + sp_.node;
  for (std::size_t r = 0; r < rankings.size(); ++r) {
    double routes = 0;
    for (std::size_t e = 0; e < s_.size(); ++e)
      routes += sp_.edgeEdge * std::max(0, std::abs(rankings[r][t_[e]] - rankings[r][s_[e]]) - 1);
    if (small && all + routes <= Room()) continue;
    std::size_t own = SIZE_MAX;
    for (std::size_t k = 0; k < std::size(kBounds); ++k) {
      std::tie(spread_, routeShare_) = kBounds[k];
      const std::size_t dummies = Layers(rankings[r]) ? layer_.size() : SIZE_MAX;
      if (dummies < own) own = dummies, boundOf[r] = k;
      // Layers that fit as ranked: every way gives these.
      if (k == 0 && layerOf_ == rankings[r]) break;
    }
    if (own < fewestDummies) fewestDummies = own, pick = r;
  }
  // A larger graph: the layering with the fewest dummies, ordered by
  // medians and by barycentres; a very large one by medians alone.
  if (!small) tries = {{pick, true}, {pick, false}};
  if (restarts_ == 0 && !small) tries.resize(1);
  auto layout = [&](std::size_t t) {
    const std::size_t r = tries[t].first;
    std::tie(spread_, routeShare_) = kBounds[boundOf[r]];
    return Layout(rankings[r], tries[t].second);
  };
  // A small graph restarts every try; a larger one only the best try,
  // with half of the budget.
  const int restarts = size <= 400 ? 0 : restarts_;
  if (restarts > 0) restarts_ = 0;
  const long long total = budget_.left;
  const long long share = (restarts > 0 ? total / 2 : total) / static_cast<long long>(tries.size());
  long long fewest = -1;
  std::size_t bestTry = 0;
  bool bestIsCurrent = false;
  Snapshot best;
  auto keep = [&] { best = {layerOf_, layer_, along_, up_, down_, chains_, layers_, depth_, centre_, dummyScale_}; };
  for (std::size_t i = 0; i < tries.size(); ++i) {
    budget_.left = share;
    const long long c = layout(i);
    bestIsCurrent = c >= 0 && (fewest < 0 || c < fewest);
    if (!bestIsCurrent) continue;
    fewest = c;
    bestTry = i;
    if (i + 1 < tries.size() || restarts > 0) keep();
  }
  if (restarts > 0 && fewest > 0) {
    restarts_ = restarts;
    budget_.left = total - total / 2;
    const long long c = layout(bestTry);
    bestIsCurrent = c >= 0 && c <= fewest;
    if (bestIsCurrent) fewest = c;
  }
  if (!bestIsCurrent && fewest >= 0) {
    std::tie(layerOf_, layer_, along_, up_, down_, chains_, layers_, depth_, centre_, dummyScale_) =
        std::tie(best.layerOf, best.layer, best.along, best.up, best.down, best.chains, best.layers, best.depth,
                 best.centre, best.dummyScale);
    pos_.assign(layer_.size(), 0);
    Renumber();
  }
  return fewest >= 0;
}

// Layers from `ranks`, bounded in width, with dummies, ordered; the
// crossings left, or -1 when the layers cannot fit the drawing area.
long long Component::Layout(const std::vector<int>& ranks, bool median) {
  if (!Layers(ranks)) return -1;
  median_ = median;
  return Order();
}

}  // namespace kvl::layered

namespace kvl {

namespace {

using layered::Budget;
using layered::CEdge;
using layered::Component;
using layered::Exit;
using layered::Frame;
using layered::kMargin;
using layered::kRoom;
using layered::SelfLoop;


struct Placed {
  std::vector<int> nodes;  // graph indices
  std::vector<int> edges;  // graph indices
  Frame frame;
  double w = 0, h = 0;      // extent in the diagram's axes
  double x = 0, y = 0;      // where its extent's lower left corner goes
  LBox extent;              // in the diagram's axes, before the move
};

int Find(std::vector<int>& parent, int v) {
  while (parent[v] != v) v = parent[v] = parent[parent[v]];
  return v;
}

}  // namespace

LStatus LayoutLayered(const LGraph& graph, const LLayeredOptions& options, LResult& result) {
  result = LResult{};
  if (Validate(graph) != LStatus::Ok) return LStatus::BadInput;
  const LSpacing& sp = options.spacing;
  if (!sp.Valid()) return LStatus::BadInput;
  if (sp.Largest() > kRoom) return LStatus::TooLarge;
  const int n = static_cast<int>(graph.nodes.size());
  for (const LNode& node : graph.nodes)
    if (!node.fixed && (node.box.Width() > kRoom || node.box.Height() > kRoom)) return LStatus::TooLarge;

  // A follow-up whose caller kept no routes cannot keep them: when a fresh
  // run puts every node where it stands (nothing changed since this style
  // drew it), the fresh drawing, routes and all, is the drawing it had.
  if (options.keepDrawing) {
    const bool routed = std::any_of(graph.edges.begin(), graph.edges.end(), [&](const LEdge& e) {
      return e.from != e.to && !e.points.empty() && !(graph.nodes[e.from].fixed && graph.nodes[e.to].fixed);
    });
    LLayeredOptions fresh = options;
    fresh.keepDrawing = false;
    if (!routed && LayoutLayered(graph, fresh, result) == LStatus::Ok) {
      bool same = true;
      for (int v = 0; v < n && same; ++v) {
        const LPoint was = graph.nodes[v].box.Centre(), now = result.centres[v];
        same = std::abs(was.x - now.x) <= 1 && std::abs(was.y - now.y) <= 1;
      }
      if (same) return LStatus::Ok;
    }
    result = LResult{};
  }

  // Each component is laid out top to bottom in its frame, then turned.
  const LFrame turn(options.orientation);

  // Components of the nodes that move, in the order of their first node.
  std::vector<int> parent(n);
  for (int v = 0; v < n; ++v) parent[v] = v;
  for (const LEdge& e : graph.edges)
    if (!graph.nodes[e.from].fixed && !graph.nodes[e.to].fixed) parent[Find(parent, e.from)] = Find(parent, e.to);
  std::vector<int> slot(n, -1), local(n, -1);
  std::vector<Placed> parts;
  for (int v = 0; v < n; ++v) {
    if (graph.nodes[v].fixed) continue;
    const int root = Find(parent, v);
    if (slot[root] < 0) {
      slot[root] = static_cast<int>(parts.size());
      parts.emplace_back();
    }
    Placed& p = parts[slot[root]];
    local[v] = static_cast<int>(p.nodes.size());
    p.nodes.push_back(v);
  }
  for (int i = 0; i < static_cast<int>(graph.edges.size()); ++i) {
    const LEdge& e = graph.edges[i];
    if (!graph.nodes[e.from].fixed && !graph.nodes[e.to].fixed) parts[slot[Find(parent, e.from)]].edges.push_back(i);
  }

  result.centres.resize(n);
  result.routes.assign(graph.edges.size(), {});
  result.reversed.assign(graph.edges.size(), 0);
  std::vector<std::vector<LPoint>> loops(graph.edges.size());
  for (Placed& p : parts) {
    const std::size_t k = p.nodes.size();
    std::vector<double> along(k), across(k), wasU(k), wasV(k);
    for (std::size_t i = 0; i < k; ++i) {
      const LBox& b = graph.nodes[p.nodes[i]].box;
      along[i] = turn.Breadth(b);
      across[i] = turn.Depth(b);
      const LPoint f = turn.ToFrame(b.Centre());
      wasU[i] = f.x;
      wasV[i] = f.y;
    }
    std::vector<CEdge> edges;
    std::vector<int> selfLoops(k, 0);
    std::vector<std::vector<LPoint>> wasRoutes;
    for (int i : p.edges) {
      const LEdge& e = graph.edges[i];
      if (e.from == e.to) {
        ++selfLoops[local[e.from]];
        continue;
      }
      edges.push_back({local[e.from], local[e.to], i});
      wasRoutes.emplace_back();
      if (options.keepDrawing)
        for (const LPoint& q : e.points) wasRoutes.back().push_back(turn.ToFrame(q));
    }
    // Budget shared out by size, so that one large component cannot starve
    // the others.
    Budget share{std::max<long long>(1, options.budget * static_cast<long long>(k + edges.size()) /
                                            std::max<long long>(1, n + static_cast<long long>(graph.edges.size())))};
    Component c(along, across, wasU, wasV, edges, selfLoops, wasRoutes, options, share);
    if (!c.Run(p.frame)) {
      result = LResult{};
      return LStatus::TooLarge;
    }
    // Self-loops, in the frame, beside their nodes.
    const double reach = std::min(sp.node, sp.edgeNode) / 2;
    std::vector<int> seen(k, 0);
    for (int i : p.edges) {
      const LEdge& e = graph.edges[i];
      if (e.from != e.to) continue;
      const int x = local[e.from];
      loops[i] = SelfLoop(p.frame.u[x], p.frame.v[x], along[x], across[x], seen[x]++, selfLoops[x], reach);
    }
    // Extent in the diagram's axes.
    const LPoint a = turn.ToDiagram(p.frame.u0, p.frame.v0), b = turn.ToDiagram(p.frame.u1, p.frame.v1);
    p.extent = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    p.w = p.extent.Width();
    p.h = p.extent.Height();
  }

  // Components in rows, left to right, rows going down, in the order of
  // their first node; a row is about as wide as the drawing is tall, never
  // wider than the drawing area.
  const double gap = sp.layer;
  std::vector<LPoint> sizes;
  for (const Placed& p : parts) sizes.push_back({p.w, p.h});
  const LRows rows = PackRows(sizes, gap, 1.5, kRoom, false);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    parts[i].x = rows.corner[i].x;
    parts[i].y = rows.corner[i].y - parts[i].h;
  }
  const double totalW = rows.width, totalH = rows.height;
  if (totalW > kRoom || totalH > kRoom) {
    result = LResult{};
    return LStatus::TooLarge;
  }

  // Where the drawing goes: near where the moving nodes were, inside the
  // drawing area, and clear of the fixed nodes (below, above, right or left
  // of them, the first that fits).
  bool anyFixed = false, anyMoving = false;
  LBox fixedBox{}, movingBox{};
  for (const LNode& node : graph.nodes) {
    LBox& into = node.fixed ? fixedBox : movingBox;
    bool& any = node.fixed ? anyFixed : anyMoving;
    if (!any)
      into = node.box;
    else
      into = {std::min(into.x0, node.box.x0), std::min(into.y0, node.box.y0), std::max(into.x1, node.box.x1),
              std::max(into.y1, node.box.y1)};
    any = true;
  }
  const double lim = kLimit - kMargin;
  auto clampTo = [&](double want, double size) { return std::clamp(want, -lim, std::max(-lim, lim - size)); };
  // Lower left corner of the whole drawing. One that would pass an edge of
  // the area keeps off it by a twentieth of its size where there is room:
  // an edit that later widens it a little leaves it standing, where against
  // the edge the whole drawing would come back inside by what it grew.
  auto placeFresh = [&](double centre, double size) {
    const double keep = std::clamp(std::min(lim - size / 2, size / 20), 0.0, lim);
    return std::clamp(centre - size / 2, -lim + keep, std::max(-lim + keep, lim - size - keep));
  };
  double ox = placeFresh(movingBox.Centre().x, totalW);
  double oy = placeFresh(movingBox.Centre().y, totalH);
  if (anyFixed && anyMoving) {
    const double fx = clampTo(fixedBox.Centre().x - totalW / 2, totalW);
    const double fy = clampTo(fixedBox.Centre().y - totalH / 2, totalH);
    const LPoint tries[] = {{fx, fixedBox.y0 - gap - totalH},
                            {fx, fixedBox.y1 + gap},
                            {fixedBox.x1 + gap, fy},
                            {fixedBox.x0 - gap - totalW, fy}};
    bool found = false;
    for (const LPoint& t : tries)
      if (t.x >= -lim && t.x + totalW <= lim && t.y >= -lim && t.y + totalH <= lim) {
        ox = t.x;
        oy = t.y;
        found = true;
        break;
      }
    if (!found) {
      result = LResult{};
      return LStatus::TooLarge;
    }
  }

  // A drawing laid out again stays where it stood: when the components
  // whose nodes keep their places (all but a few, each component moved as
  // a whole to where most of its nodes were) hold at least half of the
  // nodes, every component goes where most of its nodes were, and one that
  // would land outside the drawing area or on another goes below them all.
  // Lone nodes count for neither.
  std::vector<LPoint> shift;
  if (!anyFixed) {
    std::size_t standing = 0, counted = 0;
    for (const Placed& p : parts) {
      std::vector<double> dxs, dys;
      for (std::size_t i = 0; i < p.nodes.size(); ++i) {
        const LPoint was = graph.nodes[p.nodes[i]].box.Centre(), now = turn.ToDiagram(p.frame.u[i], p.frame.v[i]);
        dxs.push_back(was.x - now.x);
        dys.push_back(was.y - now.y);
      }
      auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
      };
      const LPoint d{median(dxs), median(dys)};
      shift.push_back(d);
      if (p.nodes.size() < 2) continue;
      std::size_t still = 0;
      for (std::size_t i = 0; i < p.nodes.size(); ++i) still += std::hypot(dxs[i] - d.x, dys[i] - d.y) <= 1;
      counted += p.nodes.size();
      if (10 * still >= 9 * p.nodes.size()) standing += p.nodes.size();
    }
    if (counted == 0 || 2 * standing < counted) shift.clear();
    std::vector<LBox> boxes;
    std::vector<std::size_t> later;
    auto moved = [&](std::size_t pi) {
      const LBox& e = parts[pi].extent;
      return LBox{e.x0 + shift[pi].x, e.y0 + shift[pi].y, e.x1 + shift[pi].x, e.y1 + shift[pi].y};
    };
    for (std::size_t pi = 0; pi < shift.size(); ++pi) {
      // One that passes an edge of the area (a drawing that stood against
      // it, grown by the edit) comes back inside by what it passes.
      LBox b = moved(pi);
      if (b.Width() <= 2 * lim && b.Height() <= 2 * lim) {
        shift[pi].x += b.x0 < -lim ? -lim - b.x0 : (b.x1 > lim ? lim - b.x1 : 0);
        shift[pi].y += b.y0 < -lim ? -lim - b.y0 : (b.y1 > lim ? lim - b.y1 : 0);
        b = moved(pi);
      }
      bool free = b.x0 >= -lim && b.y0 >= -lim && b.x1 <= lim && b.y1 <= lim;
      for (std::size_t k = 0; free && k < boxes.size(); ++k)
        free = !(b.x0 < boxes[k].x1 && boxes[k].x0 < b.x1 && b.y0 < boxes[k].y1 && boxes[k].y0 < b.y1);
      if (free)
        boxes.push_back(b);
      else
        later.push_back(pi);
    }
    for (std::size_t pi : later) {
      if (shift.empty()) break;
      double floor = lim;
      for (const LBox& b : boxes) floor = std::min(floor, b.y0);
      const LBox b = moved(pi);
      const double x0 = clampTo(b.x0, b.Width()), y0 = floor - gap - b.Height();
      if (y0 < -lim) {
        shift.clear();
        break;
      }
      shift[pi].x += x0 - b.x0;
      shift[pi].y += y0 - b.y0;
      boxes.push_back(moved(pi));
    }
  }

  for (std::size_t pi = 0; pi < parts.size(); ++pi) {
    const Placed& p = parts[pi];
    // The component's extent moves to (ox + p.x, oy + totalH + p.y).
    const double dx = shift.empty() ? ox + p.x - p.extent.x0 : shift[pi].x;
    const double dy = shift.empty() ? oy + totalH + p.y - p.extent.y0 : shift[pi].y;
    auto place = [&](double u, double v) {
      const LPoint q = turn.ToDiagram(u, v);
      return LPoint{q.x + dx, q.y + dy};
    };
    for (std::size_t i = 0; i < p.nodes.size(); ++i)
      result.centres[p.nodes[i]] = place(p.frame.u[i], p.frame.v[i]);
    std::size_t ce = 0;
    for (int i : p.edges) {
      std::vector<LPoint>& r = result.routes[i];
      if (graph.edges[i].from == graph.edges[i].to) {
        for (const LPoint& q : loops[i]) r.push_back(place(q.x, q.y));
        continue;
      }
      for (const LPoint& q : p.frame.routes[ce]) r.push_back(place(q.x, q.y));
      result.reversed[i] = p.frame.reversed[ce];
      ++ce;
    }
  }
  // A route that comes out where it stood (each point within the half
  // unit the symbols rounded it by) is given back as it stood.
  if (options.keepDrawing)
    for (std::size_t i = 0; i < graph.edges.size(); ++i) {
      const std::vector<LPoint>& was = graph.edges[i].points;
      std::vector<LPoint>& r = result.routes[i];
      if (r.empty() || was.size() != r.size()) continue;
      bool same = true;
      for (std::size_t k = 0; k < r.size() && same; ++k)
        same = std::abs(r[k].x - was[k].x) <= 1 && std::abs(r[k].y - was[k].y) <= 1;
      if (same) r = was;
    }
  for (int v = 0; v < n; ++v)
    if (graph.nodes[v].fixed) result.centres[v] = graph.nodes[v].box.Centre();

  // Edges with a fixed end: straight, from border to border.
  for (std::size_t i = 0; i < graph.edges.size(); ++i) {
    const LEdge& e = graph.edges[i];
    const bool fixedFrom = graph.nodes[e.from].fixed, fixedTo = graph.nodes[e.to].fixed;
    if (!fixedFrom && !fixedTo) continue;
    if (fixedFrom && fixedTo) continue;  // nothing moved: leave the route
    auto moved = [&](int v) {
      LBox b = graph.nodes[v].box;
      const LPoint c = result.centres[v], old = b.Centre();
      return LBox{b.x0 + c.x - old.x, b.y0 + c.y - old.y, b.x1 + c.x - old.x, b.y1 + c.y - old.y};
    };
    const LBox a = moved(e.from), b = moved(e.to);
    result.routes[i] = {Exit(a, b.Centre()), Exit(b, a.Centre())};
  }
  return LStatus::Ok;
}

}  // namespace kvl
