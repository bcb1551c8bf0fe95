// The router's parts that the route cache drives (internal to the engine):
// the two passes that make a link's route, and the record of what each pass
// looked at among the symbols, so that the cache can tell which routes a
// moved symbol may change.
#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>
#include <vector>

#include "kvlayout/engine/lgraph.h"
#include "kvlayout/engine/route.h"

namespace kvl {

// A window's search grid is at most this many points (a few megabytes of
// search state); a larger one is not searched.
inline constexpr std::size_t kMaxGridPoints = std::size_t(1) << 20;

inline constexpr double kInf = std::numeric_limits<double>::infinity();

inline LBox Grow(const LBox& b, double by) { return {b.x0 - by, b.y0 - by, b.x1 + by, b.y1 + by}; }
inline LBox Union(const LBox& a, const LBox& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// How far a route keeps from the symbols it passes.
double RouteMargin(const LRouteOptions& options);

// A link's route after the first pass, and the sides it took.
struct FirstRoute {
  std::vector<LPoint> path;
  int fromSide = -1, toSide = -1;
  bool kept = false;  // the person's end points
  friend bool operator==(const FirstRoute&, const FirstRoute&) = default;
};

// What a route was made from among the obstacles: every box meeting one
// of the `exact` areas; of each window searched, the boxes near the stretches
// of its grid lines the search ran along (a box's sides are lines of the
// grid only near the box) and how many lines the window had; and of each window whose grid was too
// large to search, only that it was (a box that moves, comes or goes adds
// or takes at most two lines each way).
struct RouteReach {
  struct Sized {
    LBox window;
    double nx, ny;  // at least this many grid lines
  };
  struct Searched {
    LBox window;
    double nx, ny;  // this many grid lines
    LBox looked;    // the part of the grid looked at
    double near;    // how far from a box its sides are lines
    std::vector<LBox> ran;  // within `looked`: the stretches of lines run along
  };
  std::vector<LBox> exact;
  LBox bound{kInf, kInf, -kInf, -kInf};  // of `exact`
  std::vector<Sized> sized;
  std::vector<Searched> searched;

  void Widen(const LBox& area) {
    if (!exact.empty() && exact.back() == area) return;
    exact.push_back(area);
    bound = {std::min(bound.x0, area.x0), std::min(bound.y0, area.y0), std::max(bound.x1, area.x1),
             std::max(bound.y1, area.y1)};
  }
  // Whether boxes that changed may change what was made (lowering what is
  // known of the large windows' grids when they may not).
  bool MetBy(const std::vector<LBox>& changed) {
    auto meets = [](const LBox& o, const LBox& r) {
      return r.x0 <= r.x1 && !(o.x1 < r.x0 || o.x0 > r.x1 || o.y1 < r.y0 || o.y0 > r.y1);
    };
    for (const LBox& o : changed)
      if (meets(o, bound))
        for (const LBox& area : exact)
          if (meets(o, area)) return true;
    for (Searched& w : searched) {
      double c = 0;
      for (const LBox& o : changed) {
        if (!meets(o, w.window)) continue;
        const LBox nearby{o.x0 - w.near, o.y0 - w.near, o.x1 + w.near, o.y1 + w.near};
        if (meets(nearby, w.looked))
          for (const LBox& line : w.ran)
            if (meets(nearby, line)) return true;
        ++c;
      }
      // What is known of the window's lines after the change.
      w.nx += 2 * c;
      w.ny += 2 * c;
      if (w.nx * w.ny > double(kMaxGridPoints)) return true;
    }
    for (Sized& w : sized) {
      const double c = double(std::count_if(changed.begin(), changed.end(), [&](const LBox& o) { return meets(o, w.window); }));
      w.nx -= 2 * c;
      w.ny -= 2 * c;
      if (w.nx <= 0 || w.ny <= 0 || w.nx * w.ny <= double(kMaxGridPoints)) return true;
    }
    return false;
  }
};

// A link's route in two passes. The first picks the sides from the middles
// of the symbols' sides; the second spreads the links that share a side of
// a symbol along it and routes them again from their places. Each pass
// records in `reach` what it asked the obstacles.
class Router {
 public:
  Router(const LGraph& graph, const LRouteOptions& options, double margin);
  ~Router();
  Router(const Router&) = delete;
  Router& operator=(const Router&) = delete;

  // The area the widest search may cover.
  const LBox& Whole() const;
  FirstRoute FirstPass(int k, RouteReach& reach);
  // The places along their sides of the ends of the listed links (2k: the
  // start of link k, 2k + 1: its end); infinity where a link has a side to
  // itself. `first[k]` is link k's first route.
  void Places(const std::vector<int>& todo, const std::vector<const FirstRoute*>& first,
              std::vector<double>& place) const;
  std::vector<LPoint> SecondPass(int k, const FirstRoute& first, double placeFrom, double placeTo, RouteReach& reach);

 private:
  class Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace kvl
