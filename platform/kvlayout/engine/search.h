// The router's search for one link's route (internal to the router).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <queue>
#include <span>
#include <utility>
#include <vector>

#include "kvlayout/engine/lgraph.h"
#include "kvlayout/engine/obstacles.h"
#include "kvlayout/engine/port.h"
#include "kvlayout/engine/router.h"
#include "kvlayout/engine/statetable.h"

namespace kvl {

// A* over the sparse grid of the coordinates that matter inside a window:
// the borders of the inflated boxes and the ports' stubs. A state is a grid
// point and the direction it was reached in; a bend costs extra.
class Search {
 public:
  Search(const Obstacles& obstacles, double bendCost, double near) : m_obs(obstacles), m_bend(bendCost), m_near(near) {}

  bool Run(const std::vector<Port>& from, const std::vector<Port>& to, const LBox& window, int budget,
           std::vector<LPoint>& path) {
    RouteReach* reach = m_obs.Recording();
    if (!MakeGrid(from, to, window, reach)) return false;
    MarkTurns(from, to, window);
    const Finish finish = Explore(from, to, budget);
    if (reach) RecordRan(window, *reach);
    if (finish.from < 0) return false;
    TraceBack(from, to, finish, path);
    return true;
  }

  int StartSide() const { return m_startSide; }
  int EndSide() const { return m_endSide; }

 private:
  // Where the search ended: the state the best route arrived from and the
  // port it arrived at (from < 0 when it found none).
  struct Finish {
    std::int64_t from = -1;
    int port = -1;
  };
  // What a route running along each line of one direction meets, line by
  // line: the lines across it it may turn on, in order, and the steps
  // [k0, k1) inside a box.
  struct Lines {
    std::vector<std::uint32_t> turnStart, turns, blockStart;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> blocked;
    std::span<const std::uint32_t> Turns(std::size_t line) const {
      return {turns.data() + turnStart[line], turns.data() + turnStart[line + 1]};
    }
    std::span<const std::pair<std::uint32_t, std::uint32_t>> Blocked(std::size_t line) const {
      return {blocked.data() + blockStart[line], blocked.data() + blockStart[line + 1]};
    }
  };

  static std::size_t IndexOf(const std::vector<double>& v, double c) {
    return std::size_t(std::lower_bound(v.begin(), v.end(), c) - v.begin());
  }
  std::int64_t Key(std::size_t ix, std::size_t iy, int dir) const {
    return std::int64_t((ix * m_ys.size() + iy) * 4 + std::size_t(dir));
  }
  // Takes `at` into a stretch of a line run along.
  static void Ran(std::pair<std::uint32_t, std::uint32_t>& stretch, std::size_t at) {
    stretch.first = std::min(stretch.first, std::uint32_t(at));
    stretch.second = std::max(stretch.second, std::uint32_t(at));
  }

  // The grid lines of the window: the sides of its boxes, the ports' stubs
  // and its borders, and where each box side falls among them. False (the
  // window noted in `reach` as too large) when the grid has too many points.
  bool MakeGrid(const std::vector<Port>& from, const std::vector<Port>& to, const LBox& window, RouteReach* reach) {
    // The coordinates of the lines, each with the box side it comes from
    // (2 b for the low side of the b-th box of the window, 2 b + 1 for its
    // high side; kNoSide for the stubs and borders).
    constexpr std::uint32_t kNoSide = std::numeric_limits<std::uint32_t>::max();
    m_xCuts.clear();
    m_yCuts.clear();
    m_inWindow.clear();
    // A window too large to search depends only on how many lines it has.
    m_obs.Record(nullptr);
    m_obs.Visit(window, [&](int i) {
      const LBox& b = m_obs.Box(i);
      const std::uint32_t side = std::uint32_t(2 * m_inWindow.size());
      m_inWindow.push_back(i);
      m_xCuts.push_back({b.x0, side});
      m_xCuts.push_back({b.x1, side + 1});
      m_yCuts.push_back({b.y0, side});
      m_yCuts.push_back({b.y1, side + 1});
      return true;
    });
    for (const auto* ports : {&from, &to})
      for (const Port& p : *ports) {
        m_xCuts.push_back({p.stub.x, kNoSide});
        m_yCuts.push_back({p.stub.y, kNoSide});
      }
    m_xCuts.push_back({window.x0, kNoSide});
    m_xCuts.push_back({window.x1, kNoSide});
    m_yCuts.push_back({window.y0, kNoSide});
    m_yCuts.push_back({window.y1, kNoSide});
    // The lines inside the window in order, and where each box side falls
    // among them (as a search for its coordinate in them would find).
    auto tidy = [&](std::vector<std::pair<double, std::uint32_t>>& cuts, double lo, double hi, std::vector<double>& lines,
                    std::vector<std::uint32_t>& sideAt) {
      std::sort(cuts.begin(), cuts.end());
      lines.clear();
      sideAt.resize(2 * m_inWindow.size());
      for (const auto& [c, side] : cuts) {
        if (c >= lo && c <= hi && (lines.empty() || lines.back() != c)) lines.push_back(c);
        if (side != kNoSide) sideAt[side] = std::uint32_t(c < lo ? 0 : c > hi ? lines.size() : lines.size() - 1);
      }
    };
    tidy(m_xCuts, window.x0, window.x1, m_xs, m_xSideAt);
    tidy(m_yCuts, window.y0, window.y1, m_ys, m_ySideAt);
    const std::size_t nx = m_xs.size(), ny = m_ys.size();
    m_obs.Record(reach);
    if (nx * ny > kMaxGridPoints) {
      if (reach) reach->sized.push_back({window, double(nx), double(ny)});
      return false;
    }
    return true;
  }

  // Where each line is one a route may turn on: a box's sides near the
  // box, the ports' stubs and the window's borders everywhere. Lines of far
  // boxes pass a route by, so that what a search finds depends only on
  // the boxes near where it looked.
  void MarkTurns(const std::vector<Port>& from, const std::vector<Port>& to, const LBox& window) {
    const std::size_t nx = m_xs.size(), ny = m_ys.size();
    m_colSpans.clear();
    m_rowSpans.clear();
    m_extents.clear();
    for (std::size_t b = 0; b < m_inWindow.size(); ++b) {
      const LBox& o = m_obs.Box(m_inWindow[b]);
      const Extent e{o, m_xSideAt[2 * b], m_xSideAt[2 * b + 1], m_ySideAt[2 * b], m_ySideAt[2 * b + 1]};
      m_extents.push_back(e);
      // The lines across that lie within `m_near` of the box: from where
      // its sides fall among them, outwards.
      auto near = [&](const std::vector<double>& at, std::size_t first, std::size_t last, double lo, double hi) {
        while (first > 0 && at[first - 1] >= lo - m_near) --first;
        while (last < at.size() && at[last] <= hi + m_near) ++last;
        return std::pair<std::size_t, std::size_t>(first, last);
      };
      if (o.x0 >= window.x0 || o.x1 <= window.x1) {
        const auto [first, last] = near(m_ys, e.y0, e.y1, o.y0, o.y1);
        if (o.x0 >= window.x0) m_colSpans.push_back({e.x0, first, last});
        if (o.x1 <= window.x1) m_colSpans.push_back({e.x1, first, last});
      }
      if (o.y0 >= window.y0 || o.y1 <= window.y1) {
        const auto [first, last] = near(m_xs, e.x0, e.x1, o.x0, o.x1);
        if (o.y0 >= window.y0) m_rowSpans.push_back({e.y0, first, last});
        if (o.y1 <= window.y1) m_rowSpans.push_back({e.y1, first, last});
      }
    }
    // The lines to turn on everywhere, apart.
    m_everyCol.assign({0, std::uint32_t(nx - 1)});
    m_everyRow.assign({0, std::uint32_t(ny - 1)});
    for (const auto* ports : {&from, &to})
      for (const Port& p : *ports) {
        if (p.stub.x >= window.x0 && p.stub.x <= window.x1) m_everyCol.push_back(std::uint32_t(IndexOf(m_xs, p.stub.x)));
        if (p.stub.y >= window.y0 && p.stub.y <= window.y1) m_everyRow.push_back(std::uint32_t(IndexOf(m_ys, p.stub.y)));
      }
    for (std::vector<std::uint32_t>* every : {&m_everyCol, &m_everyRow}) {
      std::sort(every->begin(), every->end());
      every->erase(std::unique(every->begin(), every->end()), every->end());
    }
    // Every coordinate of a box's sides is a grid line, so a grid step is
    // either wholly inside a box or wholly outside. What a route running
    // along a line meets is tabled for every line at once: the lines across
    // it it may turn on (in order), and the runs of steps inside boxes.
    Table(m_colSpans, true, ny, nx, m_rows);
    Table(m_rowSpans, false, nx, ny, m_cols);
  }

  // The next of `turns` after `from` (towards higher indices when `up`),
  // or `none`.
  static std::ptrdiff_t After(std::span<const std::uint32_t> turns, std::size_t from, bool up, std::ptrdiff_t none) {
    if (up) {
      const auto next = std::upper_bound(turns.begin(), turns.end(), std::uint32_t(from));
      return next == turns.end() ? none : std::ptrdiff_t(*next);
    }
    const auto next = std::lower_bound(turns.begin(), turns.end(), std::uint32_t(from));
    return next == turns.begin() ? none : std::ptrdiff_t(*(next - 1));
  }

  // From `from` along line `line` of `count` points towards higher
  // indices (`up`) or lower: the next line to turn on, unless a step inside
  // a box comes first; `reached` gets the farthest point looked at.
  static bool Walk(const Lines& lines, const std::vector<std::uint32_t>& every, std::size_t line, std::size_t from,
                   bool up, std::size_t count, std::size_t& reached) {
    const std::span<const std::pair<std::uint32_t, std::uint32_t>> blocked = lines.Blocked(line);
    if (up) {
      std::size_t block = count;  // first step (k, k + 1) inside a box, k >= from
      for (const auto& [k0, k1] : blocked)
        if (k1 > from) block = std::min(block, std::max<std::size_t>(k0, from));
      const std::size_t turn = std::size_t(std::min(After(lines.Turns(line), from, true, std::ptrdiff_t(count)),
                                                    After(every, from, true, std::ptrdiff_t(count))));
      if (block < turn) {
        reached = block + 1;
        return false;
      }
      reached = turn == count ? count - 1 : turn;
      return turn != count;
    }
    std::ptrdiff_t block = -1;  // last step (k, k + 1) inside a box, k < from
    for (const auto& [k0, k1] : blocked)
      if (k0 < from) block = std::max(block, std::ptrdiff_t(std::min<std::size_t>(k1 - 1, from - 1)));
    const std::ptrdiff_t turn = std::max(After(lines.Turns(line), from, false, -1), After(every, from, false, -1));
    if (block >= 0 && block >= turn) {
      reached = std::size_t(block);
      return false;
    }
    reached = turn < 0 ? 0 : std::size_t(turn);
    return turn >= 0;
  }

  // A lower bound of what is left from a point reached in a direction:
  // for the cheapest goal, the Manhattan distance, the bends that any
  // route from there needs, and the stub into the symbol.
  double Heuristic(const std::vector<Port>& to, double x, double y, int dir) const {
    double h = kInf;
    for (const Port& p : to) {
      const double tx = p.stub.x - x, ty = p.stub.y - y;
      h = std::min(h, std::abs(tx) + std::abs(ty) + m_bend * BendsNeeded(dir, tx, ty, Opposite(p.side)) +
                          std::abs(p.stub.x - p.at.x) + std::abs(p.stub.y - p.at.y));
    }
    return h;
  }

  // The search itself, from every port of `from` to the cheapest of `to`,
  // for at most `budget` steps; notes the stretch of each line it ran along.
  Finish Explore(const std::vector<Port>& from, const std::vector<Port>& to, int budget) {
    const std::size_t nx = m_xs.size(), ny = m_ys.size();
    // The stretch of each row and column the search ran along (first > last
    // where it ran along none). A route found depends only on the boxes near
    // these: nothing else changes a step it took or a line it could turn on.
    m_ranRow.assign(ny, {kNotRan, 0});
    m_ranCol.assign(nx, {kNotRan, 0});
    m_states.Start();
    auto cost = [&](std::int64_t s) { return m_states.Cost(s); };
    auto settle = [&](std::int64_t s, double g, std::int32_t parent) { m_states.Set(s, g, parent); };

    struct Item {
      double f, g;
      std::uint64_t order;
      std::int64_t state;
      // Among equal estimates the deeper state first: on the wide plateaus of
      // equally long staircases this walks towards the goal instead of
      // flooding the rectangle between the ends.
      bool operator>(const Item& o) const {
        return f > o.f || (f == o.f && (g < o.g || (g == o.g && order > o.order)));
      }
    };
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    std::uint64_t order = 0;
    constexpr std::int64_t kFinish = -2;
    for (std::size_t f = 0; f < from.size(); ++f) {
      const Port& p = from[f];
      if (m_obs.Inside(p.stub)) continue;
      const std::int64_t s = Key(IndexOf(m_xs, p.stub.x), IndexOf(m_ys, p.stub.y), p.side);
      const double g = std::abs(p.stub.x - p.at.x) + std::abs(p.stub.y - p.at.y);
      if (cost(s) <= g) continue;
      settle(s, g, kStart - std::int32_t(f));
      open.push({g + Heuristic(to, p.stub.x, p.stub.y, p.side), g, order++, s});
    }
    // The ports to arrive at, by grid point.
    std::vector<std::pair<std::size_t, int>> goals;
    for (std::size_t t = 0; t < to.size(); ++t)
      if (!m_obs.Inside(to[t].stub)) goals.push_back({IndexOf(m_xs, to[t].stub.x) * ny + IndexOf(m_ys, to[t].stub.y), int(t)});
    double bestFinish = kInf;
    Finish finish;
    int steps = 0;
    for (; !open.empty() && steps < budget; ++steps) {
      const Item item = open.top();
      open.pop();
      if (item.state == kFinish || item.f >= bestFinish) break;
      const double g = item.g;
      if (cost(item.state) < g) continue;  // reached more cheaply since
      const int dir = int(item.state % 4);
      const std::size_t cell = std::size_t(item.state / 4);
      const std::size_t ix = cell / ny, iy = cell % ny;
      for (const auto& [goalCell, t] : goals) {
        if (goalCell != cell) continue;
        const Port& p = to[std::size_t(t)];
        const double total = g + std::abs(p.stub.x - p.at.x) + std::abs(p.stub.y - p.at.y) +
                             (dir == Opposite(p.side) ? 0 : m_bend);
        if (total < bestFinish) {
          bestFinish = total;
          finish = {item.state, t};
          open.push({total, total, order++, kFinish});
        }
      }
      Ran(m_ranRow[iy], ix);
      Ran(m_ranCol[ix], iy);
      for (int d = 0; d < 4; ++d) {
        if (d == Opposite(dir)) continue;
        // Straight on to the next line to turn on, unless a box is in the way.
        std::size_t jx = ix, jy = iy, reached = 0;
        if (Horizontal(d)) {
          const bool found = Walk(m_rows, m_everyCol, iy, ix, d == kRight, nx, reached);
          Ran(m_ranRow[iy], reached);
          if (!found) continue;
          jx = reached;
        } else {
          const bool found = Walk(m_cols, m_everyRow, ix, iy, d == kTop, ny, reached);
          Ran(m_ranCol[ix], reached);
          if (!found) continue;
          jy = reached;
        }
        const double ng = g + std::abs(m_xs[jx] - m_xs[ix]) + std::abs(m_ys[jy] - m_ys[iy]) + (d == dir ? 0 : m_bend);
        const std::int64_t s = Key(jx, jy, d);
        if (cost(s) <= ng) continue;
        settle(s, ng, std::int32_t(item.state));
        open.push({ng + Heuristic(to, m_xs[jx], m_ys[jy], d), ng, order++, s});
      }
    }
    return finish;
  }

  // Notes in `reach` the stretches of the lines the search ran along.
  void RecordRan(const LBox& window, RouteReach& reach) const {
    const std::size_t nx = m_xs.size(), ny = m_ys.size();
    RouteReach::Searched searched{window, double(nx), double(ny), {kInf, kInf, -kInf, -kInf}, m_near, {}};
    auto add = [&searched](const LBox& line) {
      searched.ran.push_back(line);
      searched.looked = Union(searched.looked, line);
    };
    for (std::size_t iy = 0; iy < ny; ++iy)
      if (m_ranRow[iy].first != kNotRan) add({m_xs[m_ranRow[iy].first], m_ys[iy], m_xs[m_ranRow[iy].second], m_ys[iy]});
    for (std::size_t ix = 0; ix < nx; ++ix)
      if (m_ranCol[ix].first != kNotRan) add({m_xs[ix], m_ys[m_ranCol[ix].first], m_xs[ix], m_ys[m_ranCol[ix].second]});
    if (!searched.ran.empty()) reach.searched.push_back(std::move(searched));
  }

  // The route the search found, from its start port's point to its end
  // port's, and the sides it took.
  void TraceBack(const std::vector<Port>& from, const std::vector<Port>& to, const Finish& finish,
                 std::vector<LPoint>& path) {
    const std::size_t ny = m_ys.size();
    std::vector<LPoint> back;
    const Port& end = to[std::size_t(finish.port)];
    back.push_back(end.at);
    std::int64_t s = finish.from;
    int startPort = -1;
    while (true) {
      const std::size_t cell = std::size_t(s / 4);
      back.push_back({m_xs[cell / ny], m_ys[cell % ny]});
      const std::int32_t p = m_states.Parent(s);
      if (p <= kStart) {
        startPort = int(kStart - p);
        break;
      }
      s = p;
    }
    back.push_back(from[std::size_t(startPort)].at);
    path.assign(back.rbegin(), back.rend());
    m_startSide = from[std::size_t(startPort)].side;
    m_endSide = end.side;
  }

  const Obstacles& m_obs;
  double m_bend;
  double m_near;
  static constexpr std::int32_t kStart = -2;  // parents: kStart - i = start port i
  static constexpr std::uint32_t kNotRan = std::numeric_limits<std::uint32_t>::max();
  std::vector<double> m_xs, m_ys;
  std::vector<std::pair<double, std::uint32_t>> m_xCuts, m_yCuts;
  std::vector<std::uint32_t> m_xSideAt, m_ySideAt;
  std::vector<int> m_inWindow;
  struct Span {
    std::size_t line;
    std::size_t first, last;  // the lines across [first, last) where it may be turned on
  };
  std::vector<Span> m_colSpans, m_rowSpans;
  // A box of the window and the grid lines of its sides.
  struct Extent {
    LBox box;
    std::size_t x0, x1, y0, y1;
  };
  std::vector<Extent> m_extents;
  Lines m_rows, m_cols;
  std::vector<std::uint32_t> m_everyCol, m_everyRow;  // lines to turn on everywhere
  std::vector<std::pair<std::uint32_t, std::uint32_t>> m_ranRow, m_ranCol;

  // Tables the rows (or the columns) of the grid, `lines` of them, from the
  // spans of the lines across them and the boxes of the window; `count` is
  // the number of lines across.
  void Table(std::vector<Span>& spans, bool rows, std::size_t lines, std::size_t count, Lines& out) const {
    // Spans in the order of their lines, so that each line's turns come in order.
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.line < b.line; });
    out.turnStart.assign(lines + 1, 0);
    out.blockStart.assign(lines + 1, 0);
    for (const Span& sp : spans)
      for (std::size_t l = sp.first; l < sp.last; ++l) ++out.turnStart[l + 1];
    // The lines strictly inside a box, and the steps along them inside it.
    const std::size_t steps = count - 1;
    const std::vector<double>& at = rows ? m_ys : m_xs;
    auto inside = [&](const Extent& e, std::size_t& k0, std::size_t& k1) {
      k0 = rows ? e.x0 : e.y0;
      k1 = std::min(rows ? e.x1 : e.y1, steps);
      if (k0 >= k1) return std::pair<std::size_t, std::size_t>(0, 0);
      const std::size_t low = rows ? e.y0 : e.x0, high = rows ? e.y1 : e.x1;
      const std::size_t first = low + (low < lines && at[low] == (rows ? e.box.y0 : e.box.x0) ? 1 : 0);
      return std::pair<std::size_t, std::size_t>(first, std::max(first, high));
    };
    std::size_t k0, k1;
    for (const Extent& e : m_extents) {
      const auto [l0, l1] = inside(e, k0, k1);
      for (std::size_t l = l0; l < l1; ++l) ++out.blockStart[l + 1];
    }
    for (std::size_t l = 0; l < lines; ++l) {
      out.turnStart[l + 1] += out.turnStart[l];
      out.blockStart[l + 1] += out.blockStart[l];
    }
    out.turns.resize(out.turnStart[lines]);
    out.blocked.resize(out.blockStart[lines]);
    m_fill.assign(out.turnStart.begin(), out.turnStart.end() - 1);
    for (const Span& sp : spans)
      for (std::size_t l = sp.first; l < sp.last; ++l) out.turns[m_fill[l]++] = std::uint32_t(sp.line);
    m_fill.assign(out.blockStart.begin(), out.blockStart.end() - 1);
    for (const Extent& e : m_extents) {
      const auto [l0, l1] = inside(e, k0, k1);
      for (std::size_t l = l0; l < l1; ++l) out.blocked[m_fill[l]++] = {std::uint32_t(k0), std::uint32_t(k1)};
    }
  }
  mutable std::vector<std::uint32_t> m_fill;
  StateTable m_states;
  int m_startSide = -1, m_endSide = -1;
};

}  // namespace kvl
