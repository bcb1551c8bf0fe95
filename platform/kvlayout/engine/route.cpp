/*
 * Routes links in two passes over one Router and hands the routes back only on success.
 * RouteOrthogonal first routes each chosen link, then lets Places set positions for the link ends
 * from all those first routes, and only then makes the final routes. RouteMoved serves callers
 * that have just placed nodes: it copies the graph with the boxes at their new centres and passes
 * the copy to RouteOrthogonal.
 */
#include "kvlayout/engine/route.h"

#include <algorithm>
#include <cmath>

#include "kvlayout/engine/router.h"

namespace kvl {

LStatus RouteOrthogonal(const LGraph& graph, const std::vector<int>& which, const LRouteOptions& options,
                        std::vector<std::vector<LPoint>>& routes) {
  if (const LStatus s = Validate(graph); s != LStatus::Ok) return s;
  const double margin = RouteMargin(options);
  if (!std::isfinite(margin)) return LStatus::BadInput;
  std::vector<int> todo = which;
  if (todo.empty())
    for (std::size_t k = 0; k < graph.edges.size(); ++k) todo.push_back(int(k));
  for (int k : todo)
    if (k < 0 || std::size_t(k) >= graph.edges.size()) return LStatus::BadInput;
  // Sorted without duplicates, so the caller's order does not matter and each link is routed once.
  std::sort(todo.begin(), todo.end());
  todo.erase(std::unique(todo.begin(), todo.end()), todo.end());

  Router router(graph, options, margin);
  std::vector<FirstRoute> first(graph.edges.size());
  std::vector<const FirstRoute*> firstOf(graph.edges.size());
  RouteReach reach;
  for (int k : todo) {
    first[std::size_t(k)] = router.FirstPass(k, reach);
    firstOf[std::size_t(k)] = &first[std::size_t(k)];
  }
  std::vector<double> place;
  router.Places(todo, firstOf, place);
  std::vector<std::vector<LPoint>> out(graph.edges.size());
  for (int k : todo)
    out[std::size_t(k)] =
        router.SecondPass(k, first[std::size_t(k)], place[std::size_t(2 * k)], place[std::size_t(2 * k + 1)], reach);
  routes = std::move(out);
  return LStatus::Ok;
}

LStatus RouteMoved(const LGraph& graph, const std::vector<LPoint>& centres, const std::vector<int>& which,
                   const LSpacing& spacing, std::vector<std::vector<LPoint>>& routes) {
  // RouteOrthogonal takes an empty list as every edge, so it must not be given this one.
  if (which.empty()) return LStatus::Ok;
  if (centres.size() != graph.nodes.size() || routes.size() != graph.edges.size()) return LStatus::BadInput;
  LGraph placed = graph;
  for (std::size_t i = 0; i < placed.nodes.size(); ++i) {
    LBox& b = placed.nodes[i].box;
    const LPoint c = centres[i];
    const double hw = b.Width() / 2, hh = b.Height() / 2;
    b = {c.x - hw, c.y - hh, c.x + hw, c.y + hh};
  }
  for (const int k : which) {
    if (k < 0 || std::size_t(k) >= placed.edges.size()) return LStatus::BadInput;
    placed.edges[std::size_t(k)].points.clear();
    placed.edges[std::size_t(k)].keep = LRouteKeep::Nothing;
  }
  LRouteOptions options;
  options.spacing = spacing;
  std::vector<std::vector<LPoint>> out;
  if (const LStatus s = RouteOrthogonal(placed, which, options, out); s != LStatus::Ok) return s;
  for (const int k : which) routes[std::size_t(k)] = std::move(out[std::size_t(k)]);
  return LStatus::Ok;
}

}  // namespace kvl
