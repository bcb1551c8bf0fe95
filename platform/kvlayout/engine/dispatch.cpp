#include "kvlayout/engine/dispatch.h"

#include "kvlayout/engine/pack.h"

#include "kvlayout/engine/circular.h"
#include "kvlayout/engine/layered.h"
#include "kvlayout/engine/organic.h"
#include "kvlayout/engine/orthogonal.h"
#include "kvlayout/engine/route.h"
#include "kvlayout/engine/tree.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kvl {

namespace {
// Every node where it stands, every route left as it is.
void KeepAll(const LGraph& graph, LResult& result) {
  result.centres.clear();
  for (const LNode& n : graph.nodes) result.centres.push_back(n.box.Centre());
  result.routes.assign(graph.edges.size(), {});
  result.reversed.assign(graph.edges.size(), 0);
}

// Styles that pack their own components (packing again would undo how they
// keep clear of the nodes that stay).
// The orthogonal style packs before it routes, so that its routes keep
// clear of the other components too.
bool PacksItself(LStyle style) {
  return style == LStyle::Organic || style == LStyle::Hierarchic || style == LStyle::Orthogonal;
}

// A drawing laid out again stays where it stood: when at least half of the
// nodes keep their places once the whole drawing is moved by the median of
// the nodes' moves, it is moved so, provided nothing leaves the drawing area.
// Drawings with nodes that stay are left as packed (they go beside them).
void StandWhereItStood(const LGraph& graph, LResult& result) {
  std::vector<double> dxs, dys;
  for (std::size_t i = 0; i < graph.nodes.size(); ++i) {
    if (graph.nodes[i].fixed) return;
    const LPoint was = graph.nodes[i].box.Centre();
    dxs.push_back(was.x - result.centres[i].x);
    dys.push_back(was.y - result.centres[i].y);
  }
  if (dxs.size() < 2) return;
  auto median = [](std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  const double dx = median(dxs), dy = median(dys);
  std::size_t still = 0;
  for (std::size_t i = 0; i < dxs.size(); ++i) still += std::hypot(dxs[i] - dx, dys[i] - dy) <= 1;
  if (2 * still < dxs.size()) return;
  auto inside = [&](double x0, double y0, double x1, double y1) {
    return x0 + dx >= -kLimit && x1 + dx <= kLimit && y0 + dy >= -kLimit && y1 + dy <= kLimit;
  };
  for (std::size_t i = 0; i < graph.nodes.size(); ++i) {
    const LBox& b = graph.nodes[i].box;
    const LPoint& c = result.centres[i];
    if (!inside(c.x - b.Width() / 2, c.y - b.Height() / 2, c.x + b.Width() / 2, c.y + b.Height() / 2)) return;
  }
  for (const auto& r : result.routes)
    for (const LPoint& p : r)
      if (!inside(p.x, p.y, p.x, p.y)) return;
  for (LPoint& c : result.centres) c = {c.x + dx, c.y + dy};
  for (auto& r : result.routes)
    for (LPoint& p : r) p = {p.x + dx, p.y + dy};
}

// A style's options from the request: its spacings, its placement where
// the style has placements, and whether the run follows an edit (the flag
// `followUp` of the options).
template <class Options>
Options OptionsOf(const LRequest& request, bool Options::*followUp) {
  Options options;
  options.spacing = request.spacing;
  if constexpr (requires { options.orientation; }) options.orientation = request.orientation;
  options.*followUp = request.incremental;
  return options;
}

// The style's own placement.
LStatus RunStyle(const LGraph& graph, const LRequest& request, LResult& result) {
  switch (request.style) {
    case LStyle::Organic:
      return LayoutOrganic(graph, OptionsOf(request, &LOrganicOptions::keepLaidOut), result);
    case LStyle::Hierarchic:
      return LayoutLayered(graph, OptionsOf(request, &LLayeredOptions::keepDrawing), result);
    case LStyle::Tree:
      return LayoutTree(graph, OptionsOf(request, &LTreeOptions::keepTree), result);
    case LStyle::Snowflake:
      return LayoutSnowflake(graph, request.spacing, result, request.incremental);
    case LStyle::Circular: {
      LCircularOptions options = OptionsOf(request, &LCircularOptions::keepOrder);
      options.oneCircle = request.oneCircle;
      return LayoutCircular(graph, options, result);
    }
    case LStyle::Orthogonal:
      return LayoutOrthogonal(graph, OptionsOf(request, &LOrthogonalOptions::keepLaidOut), result);
  }
  return LStatus::BadInput;
}
}  // namespace

bool HasStyle(LStyle style) {
  switch (style) {
    case LStyle::Hierarchic:
    case LStyle::Organic:
    case LStyle::Orthogonal:
    case LStyle::Circular:
    case LStyle::Tree:
    case LStyle::Snowflake:
      return true;
  }
  return false;
}

namespace {
// The largest graph a style lays out: beyond it a run would take minutes,
// so the answer is OutOfBudget at once. The tree styles place in time
// linear in the nodes and route only the links outside their trees.
constexpr std::size_t kMostNodes = 20'000, kMostLinks = 40'000;
constexpr std::size_t kMostTreeNodes = 200'000, kMostLinksOutsideTrees = 20'000;

bool WithinBudget(const LGraph& graph, LStyle style) {
  std::size_t nodes = 0, links = 0;
  for (const LNode& n : graph.nodes) nodes += !n.fixed;
  for (const LEdge& e : graph.edges) links += e.from != e.to;
  if (style == LStyle::Tree || style == LStyle::Snowflake)
    return nodes <= kMostTreeNodes && links <= nodes + kMostLinksOutsideTrees;
  return nodes <= kMostNodes && links <= kMostLinks;
}

LStatus LayAt(const LGraph& graph, const LRequest& request, LResult& result) {
  KeepAll(graph, result);
  if (!request.keepNodes) {
    if (const LStatus s = RunStyle(graph, request, result); s != LStatus::Ok) return s;
    if (PacksItself(request.style)) return LStatus::Ok;
    if (const LStatus s = Pack(graph, request.spacing, result); s != LStatus::Ok) return s;
    StandWhereItStood(graph, result);
    return LStatus::Ok;
  }
  return Pack(graph, request.spacing, result);
}
}  // namespace

LStatus Lay(const LGraph& graph, const LRequest& request, LResult& result) {
  if (const LStatus s = Validate(graph); s != LStatus::Ok) return s;
  if (!request.keepNodes && !WithinBudget(graph, request.style)) {
    KeepAll(graph, result);
    return LStatus::OutOfBudget;
  }
  // A drawing that does not fit the area at the spacings asked for is tried
  // again with them shrunk, to half, a quarter and none, before the answer
  // is TooLarge.
  auto shrinking = [&](const LRequest& asked) {
    LStatus s = LayAt(graph, asked, result);
    for (const double f : {0.5, 0.25, 0.0}) {
      if (s != LStatus::TooLarge) break;
      LRequest tighter = asked;
      tighter.spacing = asked.spacing.Scaled(f);
      s = LayAt(graph, tighter, result);
    }
    return s;
  };
  LStatus s = shrinking(request);
  // A snowflake too broad for its rings, folded or not, is drawn as the
  // tidy tree draws it from top to bottom (whose lists wrap into columns).
  if (s == LStatus::TooLarge && request.style == LStyle::Snowflake) {
    LRequest tidy = request;
    tidy.style = LStyle::Tree;
    tidy.orientation = LOrientation::TopToBottom;
    s = shrinking(tidy);
  }
  if (s != LStatus::Ok) KeepAll(graph, result);
  return s;
}

bool Routes() { return true; }

LRunMark MarkRun(const LGraph& graph, const LRequest& request, const std::vector<std::uint64_t>& keys,
                 const std::vector<LPoint>& centres) {
  LRunMark mark;
  mark.style = request.style;
  mark.orientation = request.orientation;
  mark.oneCircle = request.oneCircle;
  for (std::size_t i = 0; i < graph.nodes.size() && i < keys.size() && i < centres.size(); ++i)
    if (!graph.nodes[i].fixed) mark.nodes.push_back({keys[i], centres[i]});
  std::sort(mark.nodes.begin(), mark.nodes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return mark;
}

bool FollowsRun(const LRunMark& mark, const LGraph& graph, const LRequest& request,
                const std::vector<std::uint64_t>& keys) {
  // Where the symbols take whole units a centre may be half a unit off.
  constexpr double kSame = 1.5;
  if (mark.style != request.style || mark.nodes.empty()) return false;
  const bool placed = request.style == LStyle::Hierarchic || request.style == LStyle::Orthogonal ||
                      request.style == LStyle::Tree;
  if (placed && mark.orientation != request.orientation) return false;
  if (request.style == LStyle::Circular && mark.oneCircle != request.oneCircle) return false;
  std::size_t moving = 0, standing = 0;
  for (std::size_t i = 0; i < graph.nodes.size() && i < keys.size(); ++i) {
    if (graph.nodes[i].fixed) continue;
    ++moving;
    const auto it = std::lower_bound(mark.nodes.begin(), mark.nodes.end(), keys[i],
                                     [](const auto& entry, std::uint64_t key) { return entry.first < key; });
    if (it == mark.nodes.end() || it->first != keys[i]) continue;
    const LPoint now = graph.nodes[i].box.Centre();
    standing += std::abs(now.x - it->second.x) <= kSame && std::abs(now.y - it->second.y) <= kSame;
  }
  // What a person changes between two runs is a few nodes, not the drawing.
  return standing >= 2 && 4 * standing >= 3 * moving;
}

LStatus Route(const LGraph& graph, const LRequest& request, const std::vector<int>& which, LResult& result) {
  if (const LStatus s = Validate(graph); s != LStatus::Ok) return s;
  KeepAll(graph, result);
  if (which.empty()) return LStatus::Ok;
  LRouteOptions options;
  options.spacing = request.spacing;
  return RouteOrthogonal(graph, which, options, result.routes);
}

}  // namespace kvl
