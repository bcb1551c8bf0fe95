/*
 * Reroutes a diagram's links by reusing earlier results wherever their inputs still hold. Each
 * call compares symbol boxes with the kept ones to collect the changed areas, then reruns the
 * first pass for links whose own inputs or surroundings changed. Places along shared sides are
 * worked out over all links together, and the second pass runs only where its inputs differ. The
 * options and extent the entries depend on are stored once a call succeeds, and a mismatch on the
 * next call empties the cache.
 */
#include "kvlayout/engine/routecache.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "kvlayout/engine/router.h"

namespace kvl {

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();

struct CacheEntry {
  // What the route was made from, besides the obstacles within reach.
  LBox fromBox, toBox;
  bool self = false;
  LRouteKeep keep = LRouteKeep::Nothing;
  LPoint frontKept, backKept;
  // The passes' results and reaches.
  FirstRoute first;
  RouteReach firstReach;
  // Infinity stands for an end with no assigned place, matching what Places returns, so two such
  // ends compare equal.
  double placeFrom = kInf, placeTo = kInf;
  std::vector<LPoint> route;
  RouteReach secondReach;
};
}  // namespace

struct RouteCache::State {
  std::unordered_map<std::uint64_t, CacheEntry> entries;  // by link
  std::unordered_map<std::uint64_t, LBox> boxes;          // by symbol
  double margin = 0, edgeEdge = 0;
  int steps = 0;
  LBox whole;
};

RouteCache::RouteCache() : m_state(std::make_unique<State>()) {}
RouteCache::~RouteCache() = default;
RouteCache::RouteCache(RouteCache&&) noexcept = default;
RouteCache& RouteCache::operator=(RouteCache&&) noexcept = default;

void RouteCache::Clear() {
  *m_state = State();
  m_moved.clear();
  m_valid = false;
}

// The checks that return BadInput come before any kept state is touched, so a rejected call leaves
// the cache, Moved and LastStats as they were.
LStatus RouteCache::Route(const LGraph& graph, const std::vector<std::uint64_t>& nodeKeys,
                          const std::vector<std::uint64_t>& edgeKeys, const LRouteOptions& options,
                          std::vector<std::vector<LPoint>>& routes) {
  if (const LStatus s = Validate(graph); s != LStatus::Ok) return s;
  const double margin = RouteMargin(options);
  if (!std::isfinite(margin) || !std::isfinite(options.spacing.edgeEdge)) return LStatus::BadInput;
  if (nodeKeys.size() != graph.nodes.size() || edgeKeys.size() != graph.edges.size()) return LStatus::BadInput;
  // Takes its keys by value because it sorts them. Two links sharing a key would share one entry,
  // and the later would overwrite the earlier.
  auto unique = [](std::vector<std::uint64_t> keys) {
    std::sort(keys.begin(), keys.end());
    return std::adjacent_find(keys.begin(), keys.end()) == keys.end();
  };
  if (!unique(nodeKeys) || !unique(edgeKeys)) return LStatus::BadInput;

  // Built ahead of the comparison below, which needs the extent of the current graph.
  Router router(graph, options, margin);
  // A change of the options or of the drawing's extent (which bounds the
  // widest search) may change any route.
  if (!m_valid || margin != m_state->margin || options.spacing.edgeEdge != m_state->edgeEdge ||
      options.stepsPerWindow != m_state->steps || !(router.Whole() == m_state->whole))
    Clear();
  m_stats = {};
  m_stats.full = !m_valid;

  // What is kept is brought up to date in place: should anything below
  // fail, it is all dropped, so that the next call starts afresh.
  struct DropUnlessDone {
    RouteCache& cache;
    bool done = false;
    // Runs on an exception too; `done` is set only once every entry is up to date.
    ~DropUnlessDone() {
      if (!done) cache.Clear();
    }
  } guard{*this};

  // The symbols that moved, appeared or went: their old and new margins.
  // The kept boxes are brought up to date in place; those of symbols the
  // graph no longer has go afterwards.
  std::vector<LBox> changed;
  std::unordered_map<std::uint64_t, LBox>& boxes = m_state->boxes;
  boxes.reserve(graph.nodes.size());
  m_moved.clear();
  for (std::size_t i = 0; i < graph.nodes.size(); ++i) {
    const LBox& box = graph.nodes[i].box;
    const auto [it, added] = boxes.try_emplace(nodeKeys[i], box);
    if (!added && it->second == box) continue;
    // Both areas count: the vacated one may open a better route, the new one may block a route.
    // With margin 10, a box spanning 0 to 100 that shifts by 50 adds -10 to 110 and 40 to 160.
    if (!added) changed.push_back(Grow(it->second, margin));
    changed.push_back(Grow(box, margin));
    it->second = box;
    if (m_valid) m_moved.push_back(nodeKeys[i]);
  }
  // Every current key is in the map by now, so a differing size means stale keys remain.
  if (boxes.size() != graph.nodes.size()) {
    std::unordered_map<std::uint64_t, char> present;
    present.reserve(graph.nodes.size());
    for (std::uint64_t key : nodeKeys) present.emplace(key, 0);
    for (auto it = boxes.begin(); it != boxes.end();)
      if (present.count(it->first)) {
        ++it;
      } else {
        changed.push_back(Grow(it->second, margin));
        it = boxes.erase(it);
      }
  }
  // MetBy also adjusts the reach's line counts when it returns false, so ask at most once per
  // reach in a call. A window noted as 1030 by 1030 lines drops to 1026 when one symbol moves
  // within it (old and new box, two lines each) and stays above the 1,048,576 point limit; a
  // second such move gives 1022, and the link is redone.
  auto touched = [&changed](RouteReach& reach) { return !changed.empty() && reach.MetBy(changed); };

  // The links' entries, brought up to date in place likewise.
  const std::size_t n = graph.edges.size();
  std::unordered_map<std::uint64_t, CacheEntry>& entries = m_state->entries;
  entries.reserve(n);
  // Pointers into the map stay valid through rehashing and through erasing other entries.
  std::vector<CacheEntry*> at(n);
  std::vector<char> redo(n, 0);
  for (std::size_t k = 0; k < n; ++k) {
    const LEdge& e = graph.edges[k];
    CacheEntry fresh;
    fresh.fromBox = graph.nodes[std::size_t(e.from)].box;
    fresh.toBox = graph.nodes[std::size_t(e.to)].box;
    fresh.self = e.from == e.to;
    fresh.keep = e.keep;
    if (e.keep == LRouteKeep::Ends && e.points.size() >= 2) {
      fresh.frontKept = {std::round(e.points.front().x), std::round(e.points.front().y)};
      fresh.backKept = {std::round(e.points.back().x), std::round(e.points.back().y)};
    }
    auto [old, added] = entries.try_emplace(edgeKeys[k]);
    CacheEntry& entry = old->second;
    const bool same = !added && entry.fromBox == fresh.fromBox && entry.toBox == fresh.toBox &&
                      entry.self == fresh.self && entry.keep == fresh.keep && entry.frontKept == fresh.frontKept &&
                      entry.backKept == fresh.backKept;
    // Also discards the old results, reaches and places, since `fresh` holds defaults for them.
    if (!same) entry = std::move(fresh);
    at[k] = &entry;
    if (!same) {
      redo[k] = 1;
    } else if (touched(entry.firstReach)) {
      // The passes append to a reach, so it must be emptied first or old areas would linger.
      entry.firstReach = {};
      FirstRoute again = router.FirstPass(int(k), entry.firstReach);
      ++m_stats.firstPasses;
      // An identical result does not by itself force a second pass. The comparison must precede
      // the move below.
      if (!(again == entry.first)) redo[k] = 1;
      entry.first = std::move(again);
    }
    if (redo[k] && !same) {
      entry.firstReach = {};
      entry.first = router.FirstPass(int(k), entry.firstReach);
      ++m_stats.firstPasses;
    }
  }
  if (entries.size() != n) {
    std::unordered_map<std::uint64_t, char> present;
    present.reserve(n);
    for (std::uint64_t key : edgeKeys) present.emplace(key, 0);
    std::erase_if(entries, [&present](const auto& entry) { return !present.count(entry.first); });
  }

  std::vector<int> all(n);
  for (std::size_t k = 0; k < n; ++k) all[k] = int(k);
  std::vector<const FirstRoute*> firstOf(n);
  for (std::size_t k = 0; k < n; ++k) firstOf[k] = &at[k]->first;
  std::vector<double> place;
  // Covers unchanged links too, as a newcomer shifts its neighbours: on a side from 0 to 100, two
  // ends sit at 33 and 67, three at 25, 50 and 75.
  router.Places(all, firstOf, place);
  // The answer's routes are assigned over the caller's, reusing their room.
  routes.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    CacheEntry& entry = *at[k];
    const double pf = place[2 * k], pt = place[2 * k + 1];
    // If both places are infinite the second pass returns the first route and records nothing, so
    // such a link is remade only through `redo` or a new place.
    if (redo[k] || pf != entry.placeFrom || pt != entry.placeTo || touched(entry.secondReach)) {
      entry.placeFrom = pf;
      entry.placeTo = pt;
      entry.secondReach = {};
      entry.route = router.SecondPass(int(k), entry.first, pf, pt, entry.secondReach);
      ++m_stats.secondPasses;
    }
    routes[k] = entry.route;
  }
  m_state->margin = margin;
  m_state->edgeEdge = options.spacing.edgeEdge;
  m_state->steps = options.stepsPerWindow;
  m_state->whole = router.Whole();
  m_valid = true;
  guard.done = true;
  return LStatus::Ok;
}

}  // namespace kvl
