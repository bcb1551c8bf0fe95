/*
 * Keeps, for a set of links drawn as polylines, the points where they cross one another, and
 * updates them link by link. Segments are filed in a grid under the cells their bounding boxes
 * touch, so a changed link is tested only against segments filed in its own cells. A crossing is
 * stored with both links, each with its distance along that link, so setting or removing one link
 * also edits the hits of the others.
 */
#include "kvlayout/engine/crossingindex.h"

#include <cmath>

namespace kvl {

// Solves for the crossing as a fraction along each segment and accepts it only strictly inside
// both, so touching ends and parallel or overlapping segments give false and leave `at` and `t`
// unset. For (0,0)-(4,0) and (1,-1)-(1,3), den is 16, both fractions are 0.25 and `at` is (1,0).
bool SegmentsCross(const LPoint& a, const LPoint& b, const LPoint& c, const LPoint& d, LPoint& at, double& t) {
  const double dxa = b.x - a.x, dya = b.y - a.y, dxb = d.x - c.x, dyb = d.y - c.y;
  const double den = dxa * dyb - dya * dxb;
  if (den == 0) return false;
  const double ta = ((c.x - a.x) * dyb - (c.y - a.y) * dxb) / den;
  const double u = ((c.x - a.x) * dya - (c.y - a.y) * dxa) / den;
  constexpr double eps = 1e-9;
  if (ta <= eps || ta >= 1 - eps || u <= eps || u >= 1 - eps) return false;
  at = {a.x + ta * dxa, a.y + ta * dya};
  t = ta;
  return true;
}

CrossingIndex::CellRange CrossingIndex::CellsOf(const LPoint& a, const LPoint& b) {
  // Coordinates beyond the drawing area share the outermost cells.
  auto cell = [](double v) {
    // Floor, unlike a plain cast, keeps the cells on both sides of zero the same size.
    return static_cast<std::int64_t>(std::floor(std::clamp(v, -2 * kLimit, 2 * kLimit) / kCellSize));
  };
  return {cell(std::min(a.x, b.x)), cell(std::min(a.y, b.y)), cell(std::max(a.x, b.x)), cell(std::max(a.y, b.y))};
}

template <class F>
void CrossingIndex::ForCells(const CellRange& r, F&& f) {
  // Multiplying keeps negative columns well defined; keys stay distinct while rows differ by less
  // than 2^20.
  for (std::int64_t x = r.x0; x <= r.x1; ++x)
    for (std::int64_t y = r.y0; y <= r.y1; ++y) f(Cell(x * (std::int64_t(1) << 20) + y), x, y);
}

void CrossingIndex::Set(std::uint64_t link, const std::vector<LPoint>& points) {
  for (const LPoint& p : points)
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
      Remove(link);
      return;
    }
  // Unchanged points keep their hits and do not count as reindexed.
  if (auto it = m_links.find(link); it != m_links.end() && it->second.points == points) return;
  Remove(link);
  ++m_reindexed;
  Link& me = m_links[link];
  me.points = points;
  me.start.assign(points.size(), 0);
  for (std::size_t i = 1; i < points.size(); ++i)
    me.start[i] = me.start[i - 1] + std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
  // The search runs before the link's own segments are filed, so it never meets itself and `me`
  // and `them` are different links.
  for (std::size_t s = 0; s + 1 < points.size(); ++s) {
    const LPoint& a = points[s];
    const LPoint& b = points[s + 1];
    if (a == b) continue;
    const CellRange mine = CellsOf(a, b);
    const double ax0 = std::min(a.x, b.x), ax1 = std::max(a.x, b.x), ay0 = std::min(a.y, b.y), ay1 = std::max(a.y, b.y);
    ForCells(mine, [&](Cell cell, std::int64_t cx, std::int64_t cy) {
      auto it = m_cells.find(cell);
      if (it == m_cells.end()) return;
      for (const Entry& entry : it->second) {
        const LPoint& c = entry.a;
        const LPoint& d = entry.b;
        // Segments whose boxes are apart cannot cross.
        if (std::max(c.x, d.x) < ax0 || std::min(c.x, d.x) > ax1 || std::max(c.y, d.y) < ay0 || std::min(c.y, d.y) > ay1)
          continue;
        // A pair sharing several cells is looked at in the first of them.
        const CellRange theirs = CellsOf(c, d);
        // Columns 2..5 and 4..7 share 4 and 5, and only 4 passes; otherwise the hit would be
        // stored twice.
        if (cx != std::max(mine.x0, theirs.x0) || cy != std::max(mine.y0, theirs.y0)) continue;
        LPoint at, atThem;
        double t, u;
        if (!SegmentsCross(a, b, c, d, at, t)) continue;
        const std::uint64_t other = entry.link;
        const int seg = entry.segment;
        // Swapping the segments can round differently and fail the end test; the first point then
        // serves both links, so hits stay paired.
        Link& them = m_links.at(other);
        // Each link sees the point as its own segment puts it.
        if (!SegmentsCross(c, d, a, b, atThem, u)) {
          atThem = at;
          u = std::hypot(at.x - c.x, at.y - c.y) / std::hypot(d.x - c.x, d.y - c.y);
        }
        me.hits.push_back({other, at, me.start[s] + t * std::hypot(b.x - a.x, b.y - a.y)});
        them.hits.push_back({link, atThem, them.start[std::size_t(seg)] + u * std::hypot(d.x - c.x, d.y - c.y)});
      }
    });
  }
  for (std::size_t s = 0; s + 1 < points.size(); ++s)
    if (!(points[s] == points[s + 1]))
      ForCells(CellsOf(points[s], points[s + 1]), [&](Cell c, std::int64_t, std::int64_t) {
        m_cells[c].push_back({link, int(s), points[s], points[s + 1]});
      });
}

// Must run while the stored points are still those the segments were filed under, since the cells
// are recomputed from them.
void CrossingIndex::Remove(std::uint64_t link) {
  auto it = m_links.find(link);
  if (it == m_links.end()) return;
  const Link& me = it->second;
  for (const Hit& h : me.hits) {
    if (h.other == link) continue;
    auto them = m_links.find(h.other);
    if (them != m_links.end()) std::erase_if(them->second.hits, [link](const Hit& x) { return x.other == link; });
  }
  for (std::size_t s = 0; s + 1 < me.points.size(); ++s) {
    if (me.points[s] == me.points[s + 1]) continue;
    ForCells(CellsOf(me.points[s], me.points[s + 1]), [&](Cell c, std::int64_t, std::int64_t) {
      auto cell = m_cells.find(c);
      // An earlier segment of this link may already have emptied and erased the cell.
      if (cell == m_cells.end()) return;
      std::erase_if(cell->second, [link](const Entry& e) { return e.link == link; });
      if (cell->second.empty()) m_cells.erase(cell);
    });
  }
  m_links.erase(it);
}

void CrossingIndex::KeepOnly(std::vector<std::uint64_t> links) {
  std::sort(links.begin(), links.end());
  // Keys are gathered first because Remove erases from the map being walked.
  std::vector<std::uint64_t> gone;
  for (const auto& [key, link] : m_links)
    if (!std::binary_search(links.begin(), links.end(), key)) gone.push_back(key);
  for (std::uint64_t key : gone) Remove(key);
}

void CrossingIndex::Clear() {
  m_links.clear();
  m_cells.clear();
}

}  // namespace kvl
