// The layout engine's entry points that the diagram library calls, each
// with C linkage and each answering a code (0 on success): no exception ever
// leaves the engine, since the library would otherwise lose its engine lock
// and the user's diagram would be left half-written.
//
//   SResolveAssemblies       1 before each call, 0 before the module is freed;
//                            nothing to resolve here.
//   SIsAutoLayoutAvailable   1: the engine is there.
//   SDoAutoLayout            reads the run's symbols, lays them out with the
//                            style asked for, writes the result back (all or
//                            nothing); the status of the first step that
//                            failed otherwise.
//   SDoEdgeRouting           routes again the links of the changed symbols and
//                            the links whose route now runs through a changed
//                            symbol (one around an end of the link is its
//                            background), around the symbols; writes those
//                            routes only, and moves no symbol.
//   SDoRetrieveIntersections the crossings of a set of links.
//   SDoUnsyncDiagram         the diagram's cache is trusted no further (see
//                            below); a deleted diagram's cache goes.
//   SDoForgetDiagram         the diagram goes away (its session closes, say):
//                            its cache goes; a null diagram, every cache.
//
// The module is linked so that it stays in the process once loaded: the
// library loads and frees it for every call, and what the engine keeps
// between calls must survive that.
//
// Each diagram met has a cache (diagramcaches.h): the routes of all its
// links, made again only where an edit reaches, and an index of its links'
// segments with their crossings, re-indexed only for links whose points
// changed. A diagram, its symbols and its links are named there by numbers
// that no other object ever takes (CallNames: the repository's serials),
// never followed: an object made later at the address of one that is gone
// meets nothing kept for that one. Every entry is also checked against what
// it was made from on each call, so symbols changed without the engine
// being told get what a fresh cache would give. The routes a call writes
// are those a full routing of the diagram gives, whatever the cache held.
//
// Unsyncing a diagram therefore needs to drop nothing for the answers to be
// right, and the library unsyncs a diagram at the end of every change that
// asks for routing, just before it asks: dropping the cache there would make
// every re-routing a full one. The cache of a diagram that is deleted goes
// at once, as do those of the diagrams of a session that closes (the library
// names each of them; the other sessions' diagrams keep theirs); the caches
// of the diagrams least recently asked about go once more than a few are
// kept.
//
// A diagram's cache also keeps, per style, the mark of the last layout the
// engine wrote in that style (where it put each symbol). A layout run is
// taken for the follow-up of an edit, and may keep what stands, only when
// the symbols still stand where that layout put them, all but the few a
// person moved or added since; any other run (a diagram never laid out by
// the engine, laid out in another style or placement, or rearranged since)
// lays the diagram out afresh.
//
// A link may hold a route it is given in a shape of its own: one with
// right-angled or rounded corners puts it into right angles. Such a link
// read as it stands would show a follow-up routes that are not the
// layout's, and every one of them would be made anew; so the cache keeps,
// for each such link, the route written and the points the link made of
// it, and a link that still holds those points is read as the route
// written. A route given back unchanged is not written again.
//
// Crossings: each crossing is given to the link drawn over the other (the
// later one in its diagram's drawing order; the set itself is ordered by
// the links' addresses, which would let the heap decide; of two links that
// lie in no drawing, the one made later, as it would be drawn were both
// added to one), weighted by its distance from the start of that link along
// its path; a link's crossings come in that order.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "plugins/kvlayout/bridge/lsymbols.h"
#include "plugins/kvlayout/diagramcaches.h"
#include "sym/layout/symlayoutengine.h"
#include "sym/symbol/symintfformat.h"
#include "sym/symbol/symintfrouter.h"

#define KV_LAYOUT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// The answer of an entry that met an exception or ran out of memory.
constexpr int kFault = 32;

template <class Body>
int Guarded(Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return kFault;
  }
}

int Code(kvl::LStatus status) { return static_cast<int>(status); }

using kvl::CallNames;
using kvl::DiagramCache;
using kvl::DiagramCaches;

DiagramCaches& TheCaches() {
  static DiagramCaches caches;
  return caches;
}

bool Holds(const kvl::LBox& outer, const kvl::LBox& inner) {
  return outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}

// Whether a route runs through the inside of a box (touching its outline
// does not count: a link ends there).
bool Enters(const std::vector<kvl::LPoint>& route, const kvl::LBox& b) {
  for (std::size_t i = 0; i + 1 < route.size(); ++i) {
    const kvl::LPoint& p = route[i];
    const kvl::LPoint& q = route[i + 1];
    // The segment clipped to the box (Liang-Barsky), then its middle tested.
    double t0 = 0, t1 = 1;
    const double dx = q.x - p.x, dy = q.y - p.y;
    const double num[4] = {p.x - b.x0, b.x1 - p.x, p.y - b.y0, b.y1 - p.y};
    const double den[4] = {-dx, dx, -dy, dy};
    bool out = false;
    for (int k = 0; k < 4 && !out; ++k) {
      if (den[k] == 0) {
        out = num[k] < 0;
      } else {
        const double t = num[k] / den[k];
        if (den[k] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
      }
    }
    if (out || t0 >= t1) continue;
    const double tm = (t0 + t1) / 2;
    const double x = p.x + tm * dx, y = p.y + tm * dy;
    if (x > b.x0 && x < b.x1 && y > b.y0 && y < b.y1) return true;
  }
  return false;
}

// Routes one diagram's links again: those of the changed symbols and those
// whose route now runs through a changed symbol. Every link gets the route a
// full routing of the diagram gives (the cache makes again only what the
// edits since its last call reach); only those links are written.
int RouteDiagram(ISSymDiagram* diagram, const std::vector<ISSymbol*>& touched) {
  kvl::LGraph graph;
  kvl::LSymbols symbols;
  if (const kvl::LStatus s = kvl::ReadDiagram(diagram, graph, symbols); s != kvl::LStatus::Ok) return Code(s);
  auto changedOne = [&](ISSymbol* s) { return std::binary_search(touched.begin(), touched.end(), s); };
  std::vector<int> changedNodes;
  for (std::size_t i = 0; i < graph.nodes.size(); ++i)
    if (changedOne(symbols.nodes[i])) changedNodes.push_back(int(i));
  std::vector<int> which;
  for (std::size_t k = 0; k < graph.edges.size(); ++k) {
    const kvl::LEdge& e = graph.edges[k];
    bool redo = changedOne(symbols.links[k]) || changedOne(symbols.nodes[std::size_t(e.from)]) ||
                changedOne(symbols.nodes[std::size_t(e.to)]);
    for (std::size_t m = 0; !redo && m < changedNodes.size(); ++m) {
      // A box around an end of the link (a frame drawn around a drawing) is
      // its background, not in its way.
      const kvl::LBox& b = graph.nodes[std::size_t(changedNodes[m])].box;
      redo = !Holds(b, graph.nodes[std::size_t(e.from)].box) && !Holds(b, graph.nodes[std::size_t(e.to)].box) &&
             Enters(e.points, b);
    }
    if (redo) which.push_back(int(k));
  }
  if (which.empty()) return 0;
  CallNames names;
  std::vector<std::uint64_t> nodeKeys, edgeKeys;
  nodeKeys.reserve(symbols.nodes.size());
  edgeKeys.reserve(symbols.links.size());
  for (ISSymbol* s : symbols.nodes) nodeKeys.push_back(names.Of(s));
  for (ISSymbol* s : symbols.links) edgeKeys.push_back(names.Of(s));
  std::vector<std::vector<kvl::LPoint>> routes;
  DiagramCache& cache = TheCaches().Of(names.Of(diagram));
  // Links the diagram no longer has leave its crossing index.
  cache.crossings.KeepOnly(edgeKeys);
  if (const kvl::LStatus s = cache.routes.Route(graph, nodeKeys, edgeKeys, kvl::LRouteOptions(), routes);
      s != kvl::LStatus::Ok) {
    cache.routes.Clear();
    return Code(s);
  }
  kvl::LResult result;
  for (const kvl::LNode& n : graph.nodes) result.centres.push_back(n.box.Centre());
  result.routes.resize(graph.edges.size());
  for (int k : which) result.routes[std::size_t(k)] = std::move(routes[std::size_t(k)]);
  return kvl::WriteRoutes(graph, symbols, result);
}

// The crossings of the links, each given to the link drawn over the other.
int Crossings(SComBag<ISSymbol>& links, ISWeightedSymPointTableMap* out);
}  // namespace

// For tests: the number of diagrams the engine keeps a cache of, and
// dropping every cache (the next call starts as the first one did).
KV_LAYOUT_EXPORT int KvLayoutCachedDiagrams() { return int(TheCaches().Count()); }
KV_LAYOUT_EXPORT void KvLayoutDropCaches() { TheCaches().Clear(); }

KV_LAYOUT_EXPORT int SResolveAssemblies(int) { return 0; }

KV_LAYOUT_EXPORT int SIsAutoLayoutAvailable() { return 1; }

KV_LAYOUT_EXPORT int SDoAutoLayout(SSymAutoLayoutParam& param) {
  return Guarded([&] {
    kvl::LGraph graph;
    kvl::LSymbols symbols;
    kvl::LRequest request;
    if (const kvl::LStatus s = kvl::ReadRun(param, graph, symbols, request); s != kvl::LStatus::Ok) return Code(s);
    CallNames names;
    std::vector<std::uint64_t> keys, linkKeys;
    keys.reserve(symbols.nodes.size());
    linkKeys.reserve(symbols.links.size());
    for (ISSymbol* s : symbols.nodes) keys.push_back(names.Of(s));
    for (ISSymbol* s : symbols.links) linkKeys.push_back(names.Of(s));
    TheCaches().BeginCall();
    DiagramCache& cache = TheCaches().Of(names.Of(param.GetDiagram()));
    // A run is taken for the follow-up of an edit only when the engine's
    // own last drawing in this style still stands, all but what the person
    // changed since; any other run lays the diagram out afresh.
    if (const kvl::LRunMark* mark = cache.MarkOf(request.style); mark && !request.keepNodes)
      request.incremental = kvl::FollowsRun(*mark, graph, request, keys);
    // A link that still holds what it made of the route a layout wrote is
    // read as that route (see HeldRoute).
    std::vector<char> handed(graph.edges.size(), 0);
    for (std::size_t k = 0; k < graph.edges.size(); ++k) {
      kvl::LEdge& e = graph.edges[k];
      const auto it = cache.held.find(linkKeys[k]);
      if (it == cache.held.end() || e.keep != kvl::LRouteKeep::Nothing || it->second.held != e.points) continue;
      e.points = it->second.written;
      handed[k] = 1;
    }
    kvl::LResult result;
    if (const kvl::LStatus s = kvl::Lay(graph, request, result); s != kvl::LStatus::Ok) return Code(s);
    // Such a route given back as it was read stays as the link holds it.
    for (std::size_t k = 0; k < graph.edges.size() && k < result.routes.size(); ++k)
      if (handed[k] && result.routes[k] == graph.edges[k].points) result.routes[k].clear();
    std::vector<std::vector<kvl::LPoint>> written;
    if (const int w = kvl::WriteResult(graph, symbols, result, &written); w != 0) return w;
    for (std::size_t k = 0; k < graph.edges.size(); ++k) {
      const std::uint64_t key = linkKeys[k];
      if (written[k].empty()) {
        if (!handed[k]) cache.held.erase(key);
        continue;
      }
      kvl::HeldRoute route{std::move(written[k]), {}};
      SSymListPt points;
      if (SComWrap<ISSymPolyline> poly(symbols.links[k]); !poly.IsNull() && SUCCEEDED(poly->GetListPt(points)))
        for (int i = 0; i < points.GetCount(); ++i) route.held.push_back({double(points[i].x), double(points[i].y)});
      if (route.held == route.written) cache.held.erase(key);
      else cache.held[key] = std::move(route);
    }
    if (!request.keepNodes) {
      kvl::LRunMark mark = kvl::MarkRun(graph, request, keys, kvl::CentresOf(symbols));
      if (kvl::LRunMark* old = cache.MarkOf(request.style)) *old = std::move(mark);
      else cache.marks.push_back(std::move(mark));
    }
    return 0;
  });
}

KV_LAYOUT_EXPORT int SDoEdgeRouting(SComBag<ISSymbol>& changed) {
  return Guarded([&] {
    if (changed.GetCount() == 0) return 0;
    if (!kvl::Routes()) return Code(kvl::LStatus::Unsupported);
    // Our own writes add symbols to the very bag being read: work on a copy.
    std::vector<SComWrap<ISSymbol>> copy;
    for (int i = 0; i < changed.GetCount(); ++i) copy.emplace_back(changed.GetAt(i));
    std::vector<ISSymDiagram*> diagrams;
    std::vector<SComOut<ISSymDiagram>> held(copy.size());
    for (size_t i = 0; i < copy.size(); ++i) {
      if (copy[i].IsNull() || FAILED(copy[i]->GetDiagram(&held[i])) || !held[i]) continue;
      if (std::find(diagrams.begin(), diagrams.end(), held[i].Get()) == diagrams.end()) diagrams.push_back(held[i].Get());
    }
    std::vector<ISSymbol*> touched;
    for (const auto& c : copy)
      if (!c.IsNull()) touched.push_back(c.Get());
    std::sort(touched.begin(), touched.end());
    TheCaches().BeginCall();
    for (ISSymDiagram* diagram : diagrams)
      if (const int w = RouteDiagram(diagram, touched); w != 0) return w;
    return 0;
  });
}

KV_LAYOUT_EXPORT int SDoUnsyncDiagram(ISSymDiagram* diagram) {
  return Guarded([&] {
    if (!diagram) return 0;
    SComWrap<ISRepObject, &IID_ISRepObject> object(diagram);
    if (object.IsNull() || object->IsDeleted()) TheCaches().Release(kvl::LastingNameOf(diagram));
    return 0;
  });
}

KV_LAYOUT_EXPORT int SDoForgetDiagram(ISSymDiagram* diagram) {
  return Guarded([&] {
    if (diagram) TheCaches().Release(kvl::LastingNameOf(diagram));
    else TheCaches().Clear();
    return 0;
  });
}

KV_LAYOUT_EXPORT int SDoRetrieveIntersections(SComBag<ISSymbol>& links, ISWeightedSymPointTableMap* out) {
  return Guarded([&] { return Crossings(links, out); });
}

namespace {
// Where a link is drawn among its diagram's symbols: the places, from the
// top-level symbol down to the link, of each symbol among its owner's (the
// diagram's drawing order, then the members of a group or the children of
// a composite, which draw with it); lower is drawn first. A link that lies
// outside a diagram's drawing has no place (after every other).
using DrawPlace = std::vector<int>;
constexpr int kMaxOwners = 64;

DrawPlace DrawPlaceOf(ISSymbol* link, ISSymDiagram* diagram) {
  const DrawPlace none{std::numeric_limits<int>::max()};
  if (!diagram) return none;
  DrawPlace place;
  SComWrap<ISSymbol> at(link);
  for (int depth = 0;; ++depth) {
    if (depth == kMaxOwners) return none;
    SComOut<ISSymOwner> owner;
    if (FAILED(at->GetOwner(&owner)) || !owner) return none;
    int index = -1;
    if (SComWrap<ISSymDiagram> top(owner.Get()); !top.IsNull()) {
      index = top.Get() == diagram ? top->GetPos(at.Get()) : -1;
      if (index < 0) return none;
      place.push_back(index);
      break;
    }
    SComTable<ISSymbol> members;
    if (SComWrap<ISSymGroup> group(owner.Get()); !group.IsNull()) {
      if (FAILED(group->GetListSym(members))) return none;
    } else if (SComWrap<ISSymCompSym> composite(owner.Get()); !composite.IsNull()) {
      if (FAILED(composite->GetAllChildren(members, 0))) return none;
    }
    index = members.IndexOf(at.Get());
    if (index < 0) return none;
    place.push_back(index);
    at = SComWrap<ISSymbol>(owner.Get());
    if (at.IsNull()) return none;
  }
  std::reverse(place.begin(), place.end());
  return place;
}

int Crossings(SComBag<ISSymbol>& links, ISWeightedSymPointTableMap* out) {
  if (!out) return 1;
  const int n = links.GetCount();
  TheCaches().BeginCall();
  CallNames names;
  // Each link's name and the index of its diagram, which takes its points
  // (re-indexing it only when they changed).
  std::vector<std::uint64_t> nameOf(static_cast<size_t>(n), 0);
  std::vector<kvl::CrossingIndex*> indexOf(static_cast<size_t>(n), nullptr);
  // Each link's place in its diagram's drawing, then its name: of two links
  // in no drawing, the one made later is over the other.
  std::unordered_map<std::uint64_t, std::pair<DrawPlace, std::uint64_t>> place;
  for (int i = 0; i < n; ++i) {
    ISSymbol* link = links.GetAt(i);
    if (!link) continue;
    SComWrap<ISSymPolyline> poly(link);
    SSymListPt pts;
    if (poly.IsNull() || FAILED(poly->GetListPt(pts))) continue;
    SComOut<ISSymDiagram> diagram;
    if (FAILED(link->GetDiagram(&diagram))) diagram = SComOut<ISSymDiagram>();
    kvl::CrossingIndex& index = TheCaches().Of(names.Of(diagram.Get())).crossings;
    std::vector<kvl::LPoint> points;
    points.reserve(std::size_t(pts.GetCount()));
    for (int k = 0; k < pts.GetCount(); ++k) points.push_back({double(pts[k].x), double(pts[k].y)});
    const std::uint64_t name = names.Of(link);
    index.Set(name, points);
    nameOf[static_cast<size_t>(i)] = name;
    indexOf[static_cast<size_t>(i)] = &index;
    place[name] = {DrawPlaceOf(link, diagram.Get()), name};
  }
  for (int i = 0; i < n; ++i) {
    ISSymbol* link = links.GetAt(i);
    if (!link) continue;
    SSymCrossings found;
    if (const kvl::CrossingIndex* index = indexOf[static_cast<size_t>(i)]) {
      // The link drawn over the other carries the bridge.
      const std::uint64_t name = nameOf[static_cast<size_t>(i)];
      const std::pair<DrawPlace, std::uint64_t> mine = place[name];
      const auto over = [&place, &mine](std::uint64_t other) {
        const auto it = place.find(other);
        return it != place.end() && it->second < mine;
      };
      for (const kvl::LCrossing& c : index->CrossingsOf(name, over))
        found.Add(SWeighted<SSymPoint, double>(SSymPoint(LONG(std::lround(c.at.x)), LONG(std::lround(c.at.y))), c.along));
    }
    out->SetAt(link, found);
  }
  return 0;
}
}  // namespace

// The library calls the entries through these types.
static_assert(std::is_same_v<decltype(&SResolveAssemblies), SResolveAssembliesFn>);
static_assert(std::is_same_v<decltype(&SIsAutoLayoutAvailable), SIsAutoLayoutAvailableFn>);
static_assert(std::is_same_v<decltype(&SDoAutoLayout), SDoAutoLayoutFn>);
static_assert(std::is_same_v<decltype(&SDoEdgeRouting), SDoEdgeRoutingFn>);
static_assert(std::is_same_v<decltype(&SDoRetrieveIntersections), SDoRetrieveIntersectionsFn>);
static_assert(std::is_same_v<decltype(&SDoUnsyncDiagram), SDoUnsyncDiagramFn>);
static_assert(std::is_same_v<decltype(&SDoForgetDiagram), SDoForgetDiagramFn>);
