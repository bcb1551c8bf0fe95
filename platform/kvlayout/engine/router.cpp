#include "kvlayout/engine/router.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <queue>
#include <span>
#include <tuple>

namespace kvl {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// The sides of a box by their outward normal.
enum Side : int { kLeft = 0, kRight = 1, kBottom = 2, kTop = 3 };
constexpr int kDx[4] = {-1, 1, 0, 0};
constexpr int kDy[4] = {0, 0, -1, 1};
constexpr int Opposite(int side) { return side ^ 1; }

bool Horizontal(int side) { return side == kLeft || side == kRight; }

LBox Union(const LBox& a, const LBox& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// How far from a box, in margins, its sides are lines a route may turn on.
constexpr double kNearLines = 2;

// The inflated boxes of the symbols, found by a grid of cells.
class Obstacles {
 public:
  Obstacles(const std::vector<LBox>& boxes) : m_boxes(boxes) {
    m_extent = {kInf, kInf, -kInf, -kInf};
    double span = 0;
    for (const LBox& b : boxes) {
      m_extent = {std::min(m_extent.x0, b.x0), std::min(m_extent.y0, b.y0), std::max(m_extent.x1, b.x1),
                  std::max(m_extent.y1, b.y1)};
      span += b.Width() + b.Height();
    }
    if (boxes.empty()) m_extent = {0, 0, 1, 1};
    m_cell = std::max(1.0, boxes.empty() ? 1.0 : span / double(boxes.size()));
    m_nx = std::clamp(int(m_extent.Width() / m_cell) + 1, 1, 4096);
    m_ny = std::clamp(int(m_extent.Height() / m_cell) + 1, 1, 4096);
    m_cellW = std::max(1.0, m_extent.Width() / m_nx);
    m_cellH = std::max(1.0, m_extent.Height() / m_ny);
    m_cells.resize(std::size_t(m_nx) * std::size_t(m_ny));
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      const auto [cx0, cy0, cx1, cy1] = Cells(boxes[i]);
      for (int cx = cx0; cx <= cx1; ++cx)
        for (int cy = cy0; cy <= cy1; ++cy) m_cells[std::size_t(cx) * std::size_t(m_ny) + std::size_t(cy)].push_back(int(i));
    }
    m_stamp.assign(boxes.size(), 0);
  }

  const LBox& Box(int i) const { return m_boxes[std::size_t(i)]; }
  const LBox& Extent() const { return m_extent; }

  // True when the axis-parallel segment enters no box's interior (running
  // along a border is allowed).
  bool Clear(const LPoint& a, const LPoint& b) const { return FirstBlockers(a, b, nullptr); }

  // Whether the axis-parallel segment from `a` to `b` enters no box's
  // interior; if it does, `first` (when given) gets the boxes it enters
  // first. What the answer depends on is recorded: the whole segment when
  // it is clear, the part up to where it first enters a box otherwise.
  bool FirstBlockers(const LPoint& a, const LPoint& b, std::vector<int>* first) const {
    const LBox seg{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    const bool across = seg.y0 == seg.y1;
    const double start = across ? a.x : a.y;
    const double dir = (across ? b.x - a.x : b.y - a.y) < 0 ? -1 : 1;
    double nearest = kInf;  // distance from `a` to the first entry
    if (first) first->clear();
    RouteReach* reach = m_reach;
    m_reach = nullptr;
    Visit(seg, [&](int i) {
      const LBox& o = m_boxes[std::size_t(i)];
      const bool blocked = across ? (o.y0 < seg.y0 && seg.y0 < o.y1 && seg.x0 < o.x1 && seg.x1 > o.x0)
                                  : (o.x0 < seg.x0 && seg.x0 < o.x1 && seg.y0 < o.y1 && seg.y1 > o.y0);
      if (!blocked) return true;
      const double lo = across ? o.x0 : o.y0, hi = across ? o.x1 : o.y1;
      const double entry = std::max(0.0, dir > 0 ? lo - start : start - hi);
      if (entry < nearest) {
        nearest = entry;
        if (first) first->clear();
      }
      if (entry == nearest && first) first->push_back(i);
      return true;
    });
    m_reach = reach;
    if (m_reach) {
      if (nearest == kInf) {
        m_reach->Widen(seg);
      } else {
        const double end = start + dir * nearest;
        m_reach->Widen(across ? LBox{std::min(start, end), seg.y0, std::max(start, end), seg.y1}
                              : LBox{seg.x0, std::min(start, end), seg.x1, std::max(start, end)});
      }
    }
    return nearest == kInf;
  }
  // True when the point lies inside some box's interior.
  bool Inside(const LPoint& p) const {
    bool inside = false;
    Visit({p.x, p.y, p.x, p.y}, [&](int i) {
      const LBox& o = m_boxes[std::size_t(i)];
      if (o.x0 < p.x && p.x < o.x1 && o.y0 < p.y && p.y < o.y1) inside = true;
      return !inside;
    });
    return inside;
  }
  // The boxes meeting an area, each once.
  template <class F>
  void Visit(const LBox& area, F&& f) const {
    if (m_reach) m_reach->Widen(area);
    ++m_round;
    const auto [cx0, cy0, cx1, cy1] = Cells(area);
    for (int cx = cx0; cx <= cx1; ++cx)
      for (int cy = cy0; cy <= cy1; ++cy)
        for (int i : m_cells[std::size_t(cx) * std::size_t(m_ny) + std::size_t(cy)]) {
          if (m_stamp[std::size_t(i)] == m_round) continue;
          m_stamp[std::size_t(i)] = m_round;
          const LBox& o = m_boxes[std::size_t(i)];
          if (o.x1 < area.x0 || o.x0 > area.x1 || o.y1 < area.y0 || o.y0 > area.y1) continue;
          if (!f(i)) return;
        }
  }

 private:
  std::tuple<int, int, int, int> Cells(const LBox& b) const {
    auto cx = [&](double x) { return std::clamp(int(std::floor((x - m_extent.x0) / m_cellW)), 0, m_nx - 1); };
    auto cy = [&](double y) { return std::clamp(int(std::floor((y - m_extent.y0) / m_cellH)), 0, m_ny - 1); };
    return {cx(b.x0), cy(b.y0), cx(b.x1), cy(b.y1)};
  }

  std::vector<LBox> m_boxes;
  LBox m_extent;
  double m_cell, m_cellW = 1, m_cellH = 1;
  int m_nx = 1, m_ny = 1;
  std::vector<std::vector<int>> m_cells;
  mutable std::vector<std::uint32_t> m_stamp;
  mutable std::uint32_t m_round = 0;
  mutable RouteReach* m_reach = nullptr;

 public:
  // While set, every area looked at widens `reach`: what a route was made
  // of depends on no box outside it.
  void Record(RouteReach* reach) const { m_reach = reach; }
  RouteReach* Recording() const { return m_reach; }
};

// Where a link leaves or enters a symbol: a point on a side, and the stub
// point one margin out from it.
struct Port {
  int side = -1;
  LPoint at, stub;
};

Port MakePort(const LBox& box, int side, double along, double margin) {
  Port p;
  p.side = side;
  switch (side) {
    case kLeft: p.at = {box.x0, along}; break;
    case kRight: p.at = {box.x1, along}; break;
    case kBottom: p.at = {along, box.y0}; break;
    default: p.at = {along, box.y1}; break;
  }
  p.stub = {p.at.x + kDx[side] * margin, p.at.y + kDy[side] * margin};
  return p;
}

Port MidPort(const LBox& box, int side, double margin) {
  const double along = Horizontal(side) ? std::round((box.y0 + box.y1) / 2) : std::round((box.x0 + box.x1) / 2);
  return MakePort(box, side, along, margin);
}

// The side of a box a point lies on (the nearest), for ends a person keeps.
int SideOf(const LBox& box, const LPoint& p) {
  const double d[4] = {std::abs(p.x - box.x0), std::abs(p.x - box.x1), std::abs(p.y - box.y0), std::abs(p.y - box.y1)};
  return int(std::min_element(d, d + 4) - d);
}

// The fewest bends of an axis-parallel route from a point reached heading
// `dir` to a point `t` away from it, arriving there heading `arrive` or
// paying one bend more at the end (what a search pays for a wrong
// direction into a symbol). A route may turn where it stands but never
// reverses.
int BendsNeeded(int dir, double tx, double ty, int arrive) {
  // Along the heading (f) and across it (s), in the heading's own frame.
  const double f = kDx[dir] * tx + kDy[dir] * ty;
  const double s = -kDy[dir] * tx + kDx[dir] * ty;
  const int any = s == 0 ? (f >= 0 ? 0 : 3) : (f >= 0 ? 1 : 2);
  const int along = kDx[dir] * kDx[arrive] + kDy[dir] * kDy[arrive];
  int exact;
  if (along == 1) {
    exact = s == 0 && f >= 0 ? 0 : (s != 0 && f > 0 ? 2 : 4);
  } else if (along == -1) {
    exact = s != 0 ? 2 : 4;
  } else {
    const int sigma = -kDy[dir] * kDx[arrive] + kDx[dir] * kDy[arrive];
    exact = f >= 0 && sigma * s > 0 ? 1 : 3;
  }
  return std::min(exact, any + 1);
}

// The states a search has reached, with their cost and where they were
// reached from: an open-addressed table by state number, emptied for the
// next search by moving to a new round (a search reaches few of its grid's
// states).
class StateTable {
 public:
  void Start() {
    // A table grown by a large search would spread a small one's states
    // over more memory than the caches hold: each search starts small.
    if (m_slots.size() != kFirstSize) {
      m_slots.assign(kFirstSize, Slot{});
      m_round = 0;
    }
    m_live = 0;
    if (++m_round == 0) {
      for (Slot& slot : m_slots) slot.round = 0;
      m_round = 1;
    }
  }
  double Cost(std::int64_t state) const {
    const Slot* slot = Find(state);
    return slot ? slot->g : kInf;
  }
  std::int32_t Parent(std::int64_t state) const { return Find(state)->parent; }
  void Set(std::int64_t state, double g, std::int32_t parent) {
    if (2 * (m_live + 1) > m_slots.size()) Grow();
    Slot& slot = Place(m_slots, state);
    if (slot.round != m_round) ++m_live;
    slot = {state, g, parent, m_round};
  }

 private:
  struct Slot {
    std::int64_t state = 0;
    double g = 0;
    std::int32_t parent = 0;
    std::uint32_t round = 0;
  };
  static std::size_t Home(std::int64_t state, std::size_t size) {
    return std::size_t((std::uint64_t(state) * 0x9E3779B97F4A7C15ULL) >> 20) & (size - 1);
  }
  const Slot* Find(std::int64_t state) const {
    for (std::size_t i = Home(state, m_slots.size());; i = (i + 1) & (m_slots.size() - 1)) {
      const Slot& slot = m_slots[i];
      if (slot.round != m_round) return nullptr;
      if (slot.state == state) return &slot;
    }
  }
  Slot& Place(std::vector<Slot>& slots, std::int64_t state) const {
    for (std::size_t i = Home(state, slots.size());; i = (i + 1) & (slots.size() - 1)) {
      Slot& slot = slots[i];
      if (slot.round != m_round || slot.state == state) return slot;
    }
  }
  void Grow() {
    std::vector<Slot> bigger(m_slots.size() * 2);
    for (const Slot& slot : m_slots)
      if (slot.round == m_round) Place(bigger, slot.state) = slot;
    m_slots = std::move(bigger);
  }

  static constexpr std::size_t kFirstSize = 1024;
  std::vector<Slot> m_slots;
  std::size_t m_live = 0;
  std::uint32_t m_round = 0;
};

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
