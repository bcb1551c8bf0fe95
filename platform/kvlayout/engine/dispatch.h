// The engine's styles behind one call: the plug-in reads the diagram into
// an LGraph, asks Lay (or Route) for a result and writes it back. A style
// this build does not have answers Unsupported and computes nothing.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "kvlayout/engine/lgraph.h"

namespace kvl {

// The styles, numbered as the layout parameters number them.
enum class LStyle : int { Hierarchic = 0, Organic = 1, Orthogonal = 2, Circular = 3, Tree = 4, Snowflake = 5 };

struct LRequest {
  LStyle style = LStyle::Hierarchic;
  LOrientation orientation = LOrientation::TopToBottom;
  LSpacing spacing;
  // The nodes stay where they stand: only whole components are packed.
  bool keepNodes = false;
  // The circular style: every node on one circle ("Cycle") rather than a
  // circle for each biconnected part or group ("Radiation").
  bool oneCircle = false;
  // The seed of any randomised step (derived from the graph by the reader).
  std::uint64_t seed = 0;
  // The run follows an edit of a drawing this style made (the caller tells
  // it from what it kept of that drawing: see LRunMark): a style may then
  // keep what still stands and move only what the edit needs. Otherwise
  // every style lays the graph out afresh, wherever its nodes stand.
  bool incremental = false;
};

// What a caller keeps of the last result of one style on one drawing: the
// style and placement, and where the result put each moving node (nodes
// named by the caller's keys, in key order).
struct LRunMark {
  LStyle style = LStyle::Hierarchic;
  LOrientation orientation = LOrientation::TopToBottom;
  bool oneCircle = false;
  std::vector<std::pair<std::uint64_t, LPoint>> nodes;
};

// The mark of a result: `keys` and `centres` per node of `graph` (centres
// as the nodes stand after the result was written); fixed nodes are left
// out.
LRunMark MarkRun(const LGraph& graph, const LRequest& request, const std::vector<std::uint64_t>& keys,
                 const std::vector<LPoint>& centres);

// Whether a run over `graph` (nodes named by `keys`) follows an edit of the
// marked result: the same style and placement, and the moving nodes stand
// where that result put them, all but the few a person moved or added
// since. A drawing never marked, marked in another style, or rearranged
// since does not.
bool FollowsRun(const LRunMark& mark, const LGraph& graph, const LRequest& request,
                const std::vector<std::uint64_t>& keys);

// Whether this build has the style (the others answer Unsupported).
bool HasStyle(LStyle style);

// Lays the graph out: checks it (Validate), runs the style (or keeps the
// nodes where they stand), then packs the components inside the drawing
// area. A graph too large for the style's work budget (more than 20,000
// nodes or 40,000 links; for the tree styles 200,000 nodes, or 20,000 links
// more than nodes) is refused at once with OutOfBudget. A drawing too large
// for the area is made again with the spacings at a half, a quarter and
// none; a snowflake that fits at none of them is drawn as the tree style
// draws it from top to bottom. On anything but Ok the result is to be
// ignored (it holds the nodes where they stand).
LStatus Lay(const LGraph& graph, const LRequest& request, LResult& result);

// Routes the edges around the nodes, the nodes staying where they stand.
// Only the edges listed in `which` get a route (none when it is empty).
LStatus Route(const LGraph& graph, const LRequest& request, const std::vector<int>& which, LResult& result);
// Whether this build routes at all: reading a diagram only to hear
// Unsupported would cost every change of a diagram that asks for routing.
bool Routes();

}  // namespace kvl
