#include <algorithm>
#include <cmath>

#include "plugins/kvlayout/bridge/lsymbols.h"
#include "sym/foundation/symlistpt.h"
#include "sym/layout/symlayoutmove.h"
#include "sym/symbol/symintfformat.h"
#include "sym/symbol/symintflink.h"

namespace kvl {

namespace {
bool Inside(double x, double y) {
  return std::isfinite(x) && std::isfinite(y) && std::abs(x) <= kLimit && std::abs(y) <= kLimit;
}

// The plug-in is linked without the library, so its comparisons of point
// lists are not at hand here.
bool Same(const SSymListPt& a, const SSymListPt& b) {
  if (a.GetCount() != b.GetCount()) return false;
  for (int i = 0; i < a.GetCount(); ++i)
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  return true;
}

struct Move {
  ISSymbol* symbol;
  SSymSize offset;
};
struct RouteWrite {
  ISSymbol* link;
  SSymListPt points;
};

// What was written, taken back in reverse order when a symbol refuses.
class Journal {
 public:
  ~Journal() {
    if (m_kept) return;
    for (auto it = m_routes.rbegin(); it != m_routes.rend(); ++it)
      if (SComWrap<ISSymPolyline> poly(it->link); !poly.IsNull()) poly->SetListPt(it->points, 1, 0);
    for (auto it = m_moves.rbegin(); it != m_moves.rend(); ++it)
      SymLayoutMoveWhole(it->symbol, SSymSize(-it->offset.cx, -it->offset.cy));
  }
  void Moved(const Move& m) { m_moves.push_back(m); }
  void Routed(ISSymbol* link, const SSymListPt& before) { m_routes.push_back({link, before}); }
  void Keep() { m_kept = true; }

 private:
  std::vector<Move> m_moves;
  std::vector<RouteWrite> m_routes;
  bool m_kept = false;
};
}  // namespace

namespace {
// A route's end lies on its symbol's area as the engine read it, which may
// reach past the symbol's own bounds (a tree's children, a symbol's extra
// room). A link whose end lies off its symbol takes its default attach
// point there and the route's first leg is lost: the line would then cut
// across from the symbol's middle, through what stands beside it. So an
// end off its symbol gets a point on the symbol's bounds before it, and
// the engine's end stays a bend.
void KeepEndsOnSymbols(RouteWrite& r) {
  SComWrap<ISSymLink> link(r.link);
  const int n = r.points.GetCount();
  if (link.IsNull() || n < 2) return;
  SSymPoint at[2] = {r.points[0], r.points[n - 1]};
  bool add[2] = {false, false};
  SSymRect box[2];
  bool known[2] = {false, false};
  for (int end : {0, 1}) {
    SComOut<ISSymbol> s;
    if (FAILED(link->GetAttachSym(end, &s)) || !s || !SComWrap<ISSymLink>(s.Get()).IsNull()) continue;
    box[end] = s.Get()->GetClipRect(0, 0);
    box[end].Normalize();
    known[end] = true;
  }
  if (!known[0] || !known[1]) return;
  auto onto = [](const SSymRect& b, const SSymPoint& p) {
    return SSymPoint(std::clamp(p.x, b.GetMinX(), b.GetMaxX()), std::clamp(p.y, b.GetMinY(), b.GetMaxY()));
  };
  auto away = [&](const SSymRect& b, const SSymPoint& p) {
    const SSymPoint q = onto(b, p);
    return std::abs(double(q.x) - p.x) + std::abs(double(q.y) - p.y);
  };
  // The route may run from the link's target to its source.
  if (away(box[0], at[0]) + away(box[1], at[1]) > away(box[1], at[0]) + away(box[0], at[1])) std::swap(box[0], box[1]);
  for (int end : {0, 1}) {
    const SSymPoint q = onto(box[end], at[end]);
    if (q == at[end]) continue;
    at[end] = q;
    add[end] = true;
  }
  if (!add[0] && !add[1]) return;
  SSymListPt points;
  if (add[0]) points.Add(at[0]);
  for (int i = 0; i < n; ++i) points.Add(r.points[i]);
  if (add[1]) points.Add(at[1]);
  r.points = points;
}

// `routesOnly`: a re-routing writes the route of every edge the result has
// one for, whatever its ends, and moves no node (its nodes are all fixed);
// a layout writes no route between two nodes that stay, since such a link
// was not part of the run.
int Write(const LGraph& graph, const LSymbols& symbols, const LResult& result, bool routesOnly,
          std::vector<std::vector<LPoint>>* written) {
  const size_t n = graph.nodes.size();
  if (result.centres.size() != n || result.routes.size() > graph.edges.size() || symbols.nodes.size() != n ||
      symbols.links.size() != graph.edges.size())
    return static_cast<int>(LStatus::BadInput);

  // Everything is checked before anything is written.
  std::vector<Move> moves;
  for (size_t i = 0; i < n; ++i) {
    const LNode& node = graph.nodes[i];
    if (node.fixed || routesOnly) continue;
    const LPoint c = result.centres[i];
    if (!std::isfinite(c.x) || !std::isfinite(c.y)) return static_cast<int>(LStatus::BadInput);
    const double dx = std::round(c.x - node.box.Centre().x), dy = std::round(c.y - node.box.Centre().y);
    if (!Inside(node.box.x0 + dx, node.box.y0 + dy) || !Inside(node.box.x1 + dx, node.box.y1 + dy))
      return static_cast<int>(LStatus::TooLarge);
    if (dx != 0 || dy != 0) moves.push_back({symbols.nodes[i], SSymSize(LONG(dx), LONG(dy))});
  }
  std::vector<RouteWrite> routes;
  std::vector<size_t> routeEdge;
  for (size_t k = 0; k < result.routes.size(); ++k) {
    const std::vector<LPoint>& route = result.routes[k];
    const LEdge& edge = graph.edges[k];
    if (route.empty() || edge.keep == LRouteKeep::Route) continue;
    if (!routesOnly && graph.nodes[size_t(edge.from)].fixed && graph.nodes[size_t(edge.to)].fixed) continue;
    if (route.size() < 2) return static_cast<int>(LStatus::BadInput);
    SSymListPt points;
    for (const LPoint& p : route) {
      if (!Inside(p.x, p.y)) return static_cast<int>(std::isfinite(p.x) && std::isfinite(p.y) ? LStatus::TooLarge
                                                                                            : LStatus::BadInput);
      points.Add(SSymPoint(LONG(std::lround(p.x)), LONG(std::lround(p.y))));
    }
    routes.push_back({symbols.links[k], points});
    routeEdge.push_back(k);
  }

  // All nodes first (each drags its links along), then the routes.
  Journal journal;
  for (const Move& m : moves) {
    if (!SymLayoutMoveWhole(m.symbol, m.offset)) return kRefused;
    journal.Moved(m);
  }
  for (RouteWrite& r : routes) {
    KeepEndsOnSymbols(r);
    SComWrap<ISSymPolyline> poly(r.link);
    SSymListPt before;
    if (poly.IsNull() || FAILED(poly->GetListPt(before))) return kRefused;
    // A route that is already there records nothing.
    if (Same(before, r.points)) continue;
    if (FAILED(poly->SetListPt(r.points, 1, 0))) return kRefused;
    journal.Routed(r.link, before);
  }
  journal.Keep();
  if (written) {
    written->assign(graph.edges.size(), {});
    for (size_t i = 0; i < routes.size(); ++i)
      for (const LPoint& p : result.routes[routeEdge[i]])
        (*written)[routeEdge[i]].push_back({double(std::lround(p.x)), double(std::lround(p.y))});
  }
  return 0;
}
}  // namespace

int WriteResult(const LGraph& graph, const LSymbols& symbols, const LResult& result,
                std::vector<std::vector<LPoint>>* written) {
  return Write(graph, symbols, result, false, written);
}

int WriteRoutes(const LGraph& graph, const LSymbols& symbols, const LResult& result) {
  return Write(graph, symbols, result, true, nullptr);
}

}  // namespace kvl
