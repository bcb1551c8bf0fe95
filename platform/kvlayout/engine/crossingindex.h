// The crossings of a diagram's links, kept between calls so that a small
// edit costs little: each link's segments in a grid of cells, and every
// pair of crossing links with their crossing points.
//
// Links are keyed by numbers the caller chooses; the index keeps each
// link's points and compares them on every Set, so a number that comes back
// for another link is indexed afresh, and nothing is ever followed back to
// a link.
#pragma once

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "kvlayout/engine/lgraph.h"

namespace kvl {

// One crossing on a link: where, and how far along the link from its start.
struct LCrossing {
  LPoint at;
  double along = 0;
  friend bool operator==(const LCrossing&, const LCrossing&) = default;
};

// The crossing point of segments a-b and c-d strictly inside both (ends
// that touch do not cross); false for parallel segments. `t` is the share
// of a-b before the point.
bool SegmentsCross(const LPoint& a, const LPoint& b, const LPoint& c, const LPoint& d, LPoint& at, double& t);

// The links' segments in a grid of cells, and every pair of crossing links
// with its crossing points. Setting a link's points re-indexes that link
// alone (nothing when they did not change) and finds its crossings against
// the others through the grid.
class CrossingIndex {
 public:
  void Set(std::uint64_t link, const std::vector<LPoint>& points);
  void Remove(std::uint64_t link);
  // Removes every link not listed (the links a diagram no longer has).
  void KeepOnly(std::vector<std::uint64_t> links);
  void Clear();
  bool Has(std::uint64_t link) const { return m_links.count(link) != 0; }

  // The crossings of `link` with the links `over` says it passes over, in
  // order along it.
  template <class Over>
  std::vector<LCrossing> CrossingsOf(std::uint64_t link, Over&& over) const {
    std::vector<LCrossing> out;
    auto it = m_links.find(link);
    if (it == m_links.end()) return out;
    for (const Hit& h : it->second.hits)
      if (over(h.other)) out.push_back({h.at, h.along});
    std::sort(out.begin(), out.end(), [](const LCrossing& a, const LCrossing& b) {
      return a.along < b.along || (a.along == b.along && (a.at.x < b.at.x || (a.at.x == b.at.x && a.at.y < b.at.y)));
    });
    return out;
  }
  // Links re-indexed since the index was made (for the benchmark and tests).
  std::uint64_t Reindexed() const { return m_reindexed; }

 private:
  struct Hit {
    std::uint64_t other;
    LPoint at;
    double along;  // along this link
  };
  struct Link {
    std::vector<LPoint> points;
    std::vector<double> start;  // distance from the link's start to each point
    std::vector<Hit> hits;
  };
  using Cell = std::int64_t;
  static constexpr double kCellSize = 8192;
  struct CellRange {
    std::int64_t x0, y0, x1, y1;
  };
  static CellRange CellsOf(const LPoint& a, const LPoint& b);
  // Calls f(cell, x, y) for every cell of the range.
  template <class F>
  static void ForCells(const CellRange& r, F&& f);
  // A segment of a link in a cell.
  struct Entry {
    std::uint64_t link;
    int segment;
    LPoint a, b;
  };

  std::unordered_map<std::uint64_t, Link> m_links;
  std::unordered_map<Cell, std::vector<Entry>> m_cells;
  std::uint64_t m_reindexed = 0;
};

}  // namespace kvl
