/*
 * Checks a graph for malformed input, stopping at the first fault found, and tests and sums up a
 * set of spacings.
 */
#include "kvlayout/engine/lgraph.h"

#include <algorithm>
#include <cmath>

namespace kvl {

namespace {
bool Finite(const LPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
}  // namespace

LStatus Validate(const LGraph& graph) {
  for (const LNode& n : graph.nodes) {
    const LBox& b = n.box;
    if (!std::isfinite(b.x0) || !std::isfinite(b.y0) || !std::isfinite(b.x1) || !std::isfinite(b.y1))
      return LStatus::BadInput;
    // Equal corners pass, so a box may have no width or height; NaN would pass too without the
    // test above.
    if (b.x1 < b.x0 || b.y1 < b.y0) return LStatus::BadInput;
  }
  const auto count = static_cast<long long>(graph.nodes.size());
  for (const LEdge& e : graph.edges) {
    // Default ends of -1 fail here, while a self-link passes.
    if (e.from < 0 || e.to < 0 || e.from >= count || e.to >= count) return LStatus::BadInput;
    for (const LPoint& p : e.points)
      if (!Finite(p)) return LStatus::BadInput;
  }
  return LStatus::Ok;
}

bool LSpacing::Valid() const {
  // Zero is allowed; infinity is not.
  for (const double s : {node, layer, edgeNode, edgeEdge})
    if (!std::isfinite(s) || s < 0) return false;
  return true;
}

double LSpacing::Largest() const { return std::max({node, layer, edgeNode, edgeEdge}); }

}  // namespace kvl
