#include "kvlayout/engine/router.h"

#include "kvlayout/engine/obstacles.h"
#include "kvlayout/engine/port.h"
#include "kvlayout/engine/search.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>
#include <tuple>

namespace kvl {

namespace {

// How far from a box, in margins, its sides are lines a route may turn on.
constexpr double kNearLines = 2;

// The cost of a whole route: its length and a price per bend.
double RouteCost(std::span<const LPoint> path, double bendCost) {
  double cost = 0;
  int lastDir = -1;
  for (std::size_t i = 1; i < path.size(); ++i) {
    const double dx = path[i].x - path[i - 1].x, dy = path[i].y - path[i - 1].y;
    if (dx == 0 && dy == 0) continue;
    if (dx != 0 && dy != 0) return kInf;  // slanted
    cost += std::abs(dx) + std::abs(dy);
    const int dir = dx != 0 ? (dx < 0 ? kLeft : kRight) : (dy < 0 ? kBottom : kTop);
    if (lastDir >= 0 && dir != lastDir) cost += dir == Opposite(lastDir) ? kInf : bendCost;
    lastDir = dir;
  }
  return cost;
}

// Most links need no search: a straight line, one bend, or two bends in a
// free channel between their symbols. The cheapest clear one of these, or
// an empty path. The channels tried are the middle between the ends, then
// beside the first boxes that block the channels tried, nearest the middle
// first, so that what is found depends only on the boxes along the routes
// tried up to where they are blocked.
std::vector<LPoint> SimpleRoute(const Obstacles& obs, const std::vector<Port>& from, const std::vector<Port>& to,
                                double bendCost, std::pair<int, int>& sides) {
  std::vector<LPoint> best;
  double bestCost = kInf;
  enum class Tried { Dearer, Clear, Blocked };
  std::vector<int> blockers;
  auto consider = [&](const Port& f, const Port& t, std::initializer_list<LPoint> inner) {
    std::vector<LPoint> path{f.at, f.stub};
    path.insert(path.end(), inner.begin(), inner.end());
    path.push_back(t.stub);
    path.push_back(t.at);
    const double cost = RouteCost(path, bendCost);
    if (!(cost < bestCost)) return Tried::Dearer;
    for (std::size_t i = 2; i + 2 <= path.size(); ++i)
      if (!obs.FirstBlockers(path[i - 1], path[i], &blockers)) return Tried::Blocked;
    bestCost = cost;
    best = std::move(path);
    sides = {f.side, t.side};
    return Tried::Clear;
  };
  // The shapes, cheapest first (in this order among equal costs); the
  // first clear one is the route.
  struct Shape {
    double cost;
    std::size_t f, t;
    int kind;  // 0 straight, 1 and 2 one bend, 3 and 4 two bends (across, along)
  };
  std::vector<Shape> shapes;
  for (std::size_t fi = 0; fi < from.size(); ++fi) {
    if (obs.Inside(from[fi].stub)) continue;
    for (std::size_t ti = 0; ti < to.size(); ++ti) {
      if (obs.Inside(to[ti].stub)) continue;
      const Port& f = from[fi];
      const Port& t = to[ti];
      const LPoint a = f.stub, b = t.stub;
      const LPoint mid{std::round((a.x + b.x) / 2), std::round((a.y + b.y) / 2)};
      const LPoint inner[5][2] = {{}, {{b.x, a.y}}, {{a.x, b.y}}, {{mid.x, a.y}, {mid.x, b.y}}, {{a.x, mid.y}, {b.x, mid.y}}};
      const std::size_t bends[5] = {0, 1, 1, 2, 2};
      for (int kind = 0; kind < 5; ++kind) {
        LPoint path[6] = {f.at, f.stub};
        std::size_t n = 2;
        for (std::size_t i = 0; i < bends[kind]; ++i) path[n++] = inner[kind][i];
        path[n++] = t.stub;
        path[n++] = t.at;
        const double cost = RouteCost({path, n}, bendCost);
        if (cost < kInf) shapes.push_back({cost, fi, ti, kind});
      }
    }
  }
  std::stable_sort(shapes.begin(), shapes.end(), [](const Shape& p, const Shape& q) { return p.cost < q.cost; });
  std::vector<double> channels, tried;
  for (const Shape& shape : shapes) {
    const Port& f = from[shape.f];
    const Port& t = to[shape.t];
    const LPoint a = f.stub, b = t.stub;
    if (shape.kind == 0) consider(f, t, {});
    else if (shape.kind == 1) consider(f, t, {LPoint{b.x, a.y}});
    else if (shape.kind == 2) consider(f, t, {LPoint{a.x, b.y}});
    else {
      const bool vertical = shape.kind == 4;
      const double lo = vertical ? std::min(a.y, b.y) : std::min(a.x, b.x);
      const double hi = vertical ? std::max(a.y, b.y) : std::max(a.x, b.x);
      const double mid = std::round((lo + hi) / 2);
      auto nearer = [mid](double p, double q) {
        return std::abs(p - mid) < std::abs(q - mid) || (std::abs(p - mid) == std::abs(q - mid) && p < q);
      };
      channels.assign({mid});
      tried.clear();
      for (int attempt = 0; attempt < 8 && !channels.empty(); ++attempt) {
        const auto next = std::min_element(channels.begin(), channels.end(), nearer);
        const double c = *next;
        channels.erase(next);
        tried.push_back(c);
        const Tried r = vertical ? consider(f, t, {LPoint{a.x, c}, LPoint{b.x, c}})
                                 : consider(f, t, {LPoint{c, a.y}, LPoint{c, b.y}});
        if (r != Tried::Blocked) break;
        for (int i : blockers) {
          const LBox& o = obs.Box(i);
          for (double e : {vertical ? o.y0 : o.x0, vertical ? o.y1 : o.x1})
            if (e > lo && e < hi && std::find(tried.begin(), tried.end(), e) == tried.end() &&
                std::find(channels.begin(), channels.end(), e) == channels.end())
              channels.push_back(e);
        }
      }
    }
    if (!best.empty()) break;
  }
  return best;
}

// Drops repeated points and the middle points of straight runs.
void Simplify(std::vector<LPoint>& path) {
  std::vector<LPoint> out;
  for (const LPoint& p : path) {
    if (!out.empty() && out.back() == p) continue;
    if (out.size() >= 2) {
      const LPoint& a = out[out.size() - 2];
      const LPoint& b = out.back();
      if ((a.x == b.x && b.x == p.x) || (a.y == b.y && b.y == p.y)) out.pop_back();
    }
    out.push_back(p);
  }
  path = std::move(out);
}

// Moves a route's ends along their sides to new places when the route
// stays clear: the first and last segments move with them, and the
// segments next to those, which run along the move, only change length.
// False (route untouched) when the move does not fit.
bool ShiftEnds(const Obstacles& obs, const Port& start, const Port& end, double margin, std::vector<LPoint>& path) {
  const std::size_t n = path.size();
  if (n < 2) return false;
  std::vector<LPoint> moved = path;
  const LPoint ds{start.at.x - path.front().x, start.at.y - path.front().y};
  const LPoint de{end.at.x - path.back().x, end.at.y - path.back().y};
  if (n == 2 && !(ds == de)) return false;  // a straight link moves as a whole or not at all
  auto shift = [](LPoint& p, const LPoint& d) { p = {p.x + d.x, p.y + d.y}; };
  shift(moved[0], ds);
  if (n > 2) shift(moved[1], ds);
  shift(moved[n - 1], de);
  if (n > 2) shift(moved[n - 2], de);
  for (std::size_t i = 1; i < n; ++i)
    if (moved[i - 1].x != moved[i].x && moved[i - 1].y != moved[i].y) return false;
  // The first and last segments are checked from their stubs on (their
  // start lies within the symbol's own margin); the others whole.
  const LPoint first = {moved[0].x + kDx[start.side] * margin, moved[0].y + kDy[start.side] * margin};
  const LPoint last = {moved[n - 1].x + kDx[end.side] * margin, moved[n - 1].y + kDy[end.side] * margin};
  if (n == 2) {
    if (!obs.Clear(first, last)) return false;
  } else {
    if (!obs.Clear(first, moved[1]) || !obs.Clear(moved[n - 2], last)) return false;
    if (!obs.Clear(moved[1], moved[2]) || !obs.Clear(moved[n - 3], moved[n - 2])) return false;
  }
  path = std::move(moved);
  return true;
}


// The simplest orthogonal route when no clear one is found: out of the
// source's side facing the target, then one bend into the target.
std::vector<LPoint> FallbackRoute(const LBox& a, const LBox& b) {
  const LPoint ca = a.Centre(), cb = b.Centre();
  const double y = std::round(std::clamp(cb.y, a.y0, a.y1));
  const double x = std::round(std::clamp(ca.x, b.x0, b.x1));
  if (cb.x >= a.x0 && cb.x <= a.x1) {  // one above the other
    const double mx = std::round(std::clamp(cb.x, std::max(a.x0, b.x0), std::min(a.x1, b.x1)));
    return cb.y > ca.y ? std::vector<LPoint>{{mx, a.y1}, {mx, b.y0}} : std::vector<LPoint>{{mx, a.y0}, {mx, b.y1}};
  }
  const double sx = cb.x > ca.x ? a.x1 : a.x0;
  if (y >= b.y0 && y <= b.y1) return {{sx, y}, {cb.x > ca.x ? b.x0 : b.x1, y}};
  return {{sx, std::round(ca.y)}, {x, std::round(ca.y)}, {x, cb.y > ca.y ? b.y0 : b.y1}};
}

std::vector<LPoint> SelfLoop(const LBox& b, double margin) {
  const double y = std::round(b.y1 - b.Height() / 4), x = std::round(b.x1 - b.Width() / 4);
  return {{b.x1, y}, {b.x1 + margin, y}, {b.x1 + margin, b.y1 + margin}, {x, b.y1 + margin}, {x, b.y1}};
}

}  // namespace

class Router::Impl {
 public:
  using First = FirstRoute;

  Impl(const LGraph& graph, const LRouteOptions& options, double margin)
      : m_graph(graph), m_options(options), m_margin(margin), m_obstacles(Inflate(graph, margin)),
        m_bendCost(2 * margin + options.spacing.edgeEdge), m_search(m_obstacles, m_bendCost, kNearLines * margin),
        m_whole(Grow(m_obstacles.Extent(), 4 * margin)) {}

  const LBox& Whole() const { return m_whole; }

  First FirstPass(int k, RouteReach& reach) {
    const Recording recording(m_obstacles, reach);
    First out;
    const LEdge& e = m_graph.edges[std::size_t(k)];
    if (e.keep == LRouteKeep::Route) return out;
    const LBox& a = m_graph.nodes[std::size_t(e.from)].box;
    const LBox& b = m_graph.nodes[std::size_t(e.to)].box;
    if (e.from == e.to) {
      out.path = SelfLoop(a, m_margin);
      return out;
    }
    std::vector<Port> from, to;
    if (e.keep == LRouteKeep::Ends && e.points.size() >= 2) {
      const int fs = SideOf(a, e.points.front()), ts = SideOf(b, e.points.back());
      const LPoint pf{std::round(e.points.front().x), std::round(e.points.front().y)};
      const LPoint pt{std::round(e.points.back().x), std::round(e.points.back().y)};
      from.push_back(MakePort(a, fs, Horizontal(fs) ? pf.y : pf.x, m_margin));
      to.push_back(MakePort(b, ts, Horizontal(ts) ? pt.y : pt.x, m_margin));
      out.kept = true;
    } else {
      for (int s = 0; s < 4; ++s) {
        from.push_back(MidPort(a, s, m_margin));
        to.push_back(MidPort(b, s, m_margin));
      }
    }
    std::pair<int, int> sides;
    if (RouteBetween(k, from, to, out.path, sides)) {
      Simplify(out.path);
      out.fromSide = sides.first;
      out.toSide = sides.second;
    } else {
      out.path = FallbackRoute(a, b);
    }
    return out;
  }

  void Places(const std::vector<int>& todo, const std::vector<const First*>& first, std::vector<double>& place) const {
    struct End {
      int node, side;
      double key;  // the order along the side
      int end;     // 2k: the start of link k, 2k + 1: its end
      auto Order() const { return std::tie(node, side, key, end); }
    };
    std::vector<End> ends;
    ends.reserve(2 * todo.size());
    for (int k : todo) {
      const First& en = *first[std::size_t(k)];
      if (en.kept || en.fromSide < 0) continue;
      const LEdge& e = m_graph.edges[std::size_t(k)];
      const std::vector<LPoint>& p = en.path;
      auto keyFor = [&](int side, const LPoint& next, const LPoint& far) {
        const double a = Horizontal(side) ? next.y : next.x;
        return a + 1e-6 * (Horizontal(side) ? far.y : far.x);
      };
      const LPoint& n0 = p.size() > 2 ? p[2] : p.back();
      const LPoint& n1 = p.size() > 2 ? p[p.size() - 3] : p.front();
      ends.push_back({e.from, en.fromSide, keyFor(en.fromSide, n0, p.back()), 2 * k});
      ends.push_back({e.to, en.toSide, keyFor(en.toSide, n1, p.front()), 2 * k + 1});
    }
    std::sort(ends.begin(), ends.end(), [](const End& a, const End& b) { return a.Order() < b.Order(); });
    place.assign(m_graph.edges.size() * 2, kInf);
    for (std::size_t begin = 0, last = 0; begin < ends.size(); begin = last) {
      for (last = begin + 1; last < ends.size() && ends[last].node == ends[begin].node && ends[last].side == ends[begin].side; ++last) {}
      const std::size_t count = last - begin;
      if (count < 2) continue;
      const LBox& b = m_graph.nodes[std::size_t(ends[begin].node)].box;
      const bool h = Horizontal(ends[begin].side);
      const double lo = h ? b.y0 : b.x0, hi = h ? b.y1 : b.x1;
      for (std::size_t i = 0; i < count; ++i)
        place[std::size_t(ends[begin + i].end)] = std::round(lo + (hi - lo) * double(i + 1) / double(count + 1));
    }
  }

  std::vector<LPoint> SecondPass(int k, const First& en, double pf, double pt, RouteReach& reach) {
    if (en.kept || en.fromSide < 0 || (pf == kInf && pt == kInf)) return en.path;
    const Recording recording(m_obstacles, reach);
    const LEdge& e = m_graph.edges[std::size_t(k)];
    const LBox& a = m_graph.nodes[std::size_t(e.from)].box;
    const LBox& b = m_graph.nodes[std::size_t(e.to)].box;
    const std::vector<Port> from{pf == kInf ? MidPort(a, en.fromSide, m_margin) : MakePort(a, en.fromSide, pf, m_margin)};
    const std::vector<Port> to{pt == kInf ? MidPort(b, en.toSide, m_margin) : MakePort(b, en.toSide, pt, m_margin)};
    std::vector<LPoint> path = en.path;
    if (ShiftEnds(m_obstacles, from.front(), to.front(), m_margin, path)) return path;
    std::pair<int, int> sides;
    if (RouteBetween(k, from, to, path, sides)) {
      Simplify(path);
      return path;
    }
    return en.path;
  }

 private:
  class Recording {
   public:
    Recording(const Obstacles& obs, RouteReach& reach) : m_obs(obs) { m_obs.Record(&reach); }
    ~Recording() { m_obs.Record(nullptr); }
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

   private:
    const Obstacles& m_obs;
  };

  static std::vector<LBox> Inflate(const LGraph& graph, double margin) {
    std::vector<LBox> inflated;
    inflated.reserve(graph.nodes.size());
    for (const LNode& n : graph.nodes) inflated.push_back(Grow(n.box, margin));
    return inflated;
  }

  // Routes one link between any of its start and end ports; `sides` tells
  // which were taken.
  bool RouteBetween(int k, const std::vector<Port>& from, const std::vector<Port>& to, std::vector<LPoint>& path,
                    std::pair<int, int>& sides) {
    const LEdge& e = m_graph.edges[std::size_t(k)];
    const LBox& a = m_graph.nodes[std::size_t(e.from)].box;
    const LBox& b = m_graph.nodes[std::size_t(e.to)].box;
    const double reach = std::max({a.Width(), a.Height(), b.Width(), b.Height()}) + 4 * m_margin;
    path = SimpleRoute(m_obstacles, from, to, m_bendCost, sides);
    if (!path.empty()) return true;
    LBox window = Grow(Union(a, b), reach);
    LBox searched{kInf, kInf, -kInf, -kInf};
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (attempt == 2) window = m_whole;
      window = {std::max(window.x0, m_whole.x0), std::max(window.y0, m_whole.y0), std::min(window.x1, m_whole.x1),
                std::min(window.y1, m_whole.y1)};
      // A window that grew no further would fail the same way again.
      if (window == searched) continue;
      searched = window;
      if (m_search.Run(from, to, window, m_options.stepsPerWindow, path)) {
        sides = {m_search.StartSide(), m_search.EndSide()};
        return true;
      }
      window = Grow(window, 3 * std::max(window.Width(), window.Height()));
    }
    return false;
  }

  const LGraph& m_graph;
  const LRouteOptions& m_options;
  double m_margin;
  Obstacles m_obstacles;
  double m_bendCost;
  Search m_search;
  LBox m_whole;
};

Router::Router(const LGraph& graph, const LRouteOptions& options, double margin)
    : m_impl(std::make_unique<Impl>(graph, options, margin)) {}
Router::~Router() = default;

const LBox& Router::Whole() const { return m_impl->Whole(); }

FirstRoute Router::FirstPass(int k, RouteReach& reach) { return m_impl->FirstPass(k, reach); }

void Router::Places(const std::vector<int>& todo, const std::vector<const FirstRoute*>& first,
                    std::vector<double>& place) const {
  m_impl->Places(todo, first, place);
}

std::vector<LPoint> Router::SecondPass(int k, const FirstRoute& first, double placeFrom, double placeTo,
                                       RouteReach& reach) {
  return m_impl->SecondPass(k, first, placeFrom, placeTo, reach);
}

double RouteMargin(const LRouteOptions& options) { return std::max(1.0, std::round(options.spacing.edgeNode / 2)); }


}  // namespace kvl
