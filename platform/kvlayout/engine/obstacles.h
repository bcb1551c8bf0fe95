// The symbols a route keeps clear of (internal to the router).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <tuple>
#include <vector>

#include "kvlayout/engine/lgraph.h"
#include "kvlayout/engine/router.h"

namespace kvl {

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

}  // namespace kvl
