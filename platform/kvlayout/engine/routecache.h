// What the engine keeps of a diagram's routes between calls, so that a
// small edit costs little (the crossings of the routes are kept by the
// CrossingIndex).
//
// The cache is keyed by numbers the caller chooses for its symbols and
// links, and remembers what every result was made from and checks it again
// on each call. A number that comes back for another symbol (say, the address
// of a deleted one, reused) therefore finds an entry that no longer matches
// and is computed afresh: the answer is always the one a fresh cache would
// give, and nothing the cache holds is ever followed back to a symbol.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kvlayout/engine/lgraph.h"
#include "kvlayout/engine/route.h"

namespace kvl {

// Routes every link of a graph as RouteOrthogonal(graph, {}, options) would,
// recomputing only what the edit since the last call can have changed: a
// link whose ends moved, resized or whose kept state changed, a link whose
// route looked at the place a symbol left or now takes, and a link whose
// place along a shared side of a symbol moved.
class RouteCache {
 public:
  RouteCache();
  ~RouteCache();
  RouteCache(RouteCache&&) noexcept;
  RouteCache& operator=(RouteCache&&) noexcept;

  // `nodeKeys` and `edgeKeys` name the graph's nodes and edges (one each,
  // no two alike; BadInput otherwise). `routes` gets one route per edge.
  LStatus Route(const LGraph& graph, const std::vector<std::uint64_t>& nodeKeys,
                const std::vector<std::uint64_t>& edgeKeys, const LRouteOptions& options,
                std::vector<std::vector<LPoint>>& routes);
  void Clear();

  // The symbols whose box changed (or that appeared) since the last call;
  // empty after a call that started from nothing.
  const std::vector<std::uint64_t>& Moved() const { return m_moved; }

  struct Stats {
    bool full = false;     // nothing was reused
    int firstPasses = 0;   // links whose sides were looked for again
    int secondPasses = 0;  // links whose final route was made again
  };
  const Stats& LastStats() const { return m_stats; }

 private:
  struct State;
  std::unique_ptr<State> m_state;
  std::vector<std::uint64_t> m_moved;
  Stats m_stats;
  bool m_valid = false;
};

}  // namespace kvl
