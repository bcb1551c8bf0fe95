// The layered style's hierarchy: one component of the graph as its phases
// build it up and read it, from the edges turned round by the cycle removal
// to the layers, the dummies of long edges, the order inside each layer and
// the coordinates along the layers. Private to the layered style's files.
//
// Real nodes are vertices 0..n-1; the dummies of the long edges follow them.
#pragma once

#include "kvlayout/engine/layered.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace kvl::layered {

// The drawing area's side, less a little room so that rounding to whole
// units by the writer never takes a point outside.
constexpr double kMargin = 100;
constexpr double kRoom = 2 * kLimit - 2 * kMargin;

// Work counter of the crossing reduction.
struct Budget {
  long long left;
  bool Spend(long long n) {
    left -= n;
    return left > 0;
  }
};

// An edge of one component in the component's own node numbers.
struct CEdge {
  int a = 0, b = 0;  // as the graph has it
  int edge = 0;      // index in the graph
};

// One component laid out in its own frame: u along the layers (the order
// axis), v across them, growing in the direction of the placement.
struct Frame {
  std::vector<double> u, v;                 // node centres
  std::vector<std::vector<LPoint>> routes;  // per component edge, from a to b
  std::vector<char> reversed;               // per component edge
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;   // extent, nodes and routes
  // The nodes kept the layers and places they stood in (a drawing this
  // style made before, with a small edit since).
  bool kept = false;
};

struct LayeredGraph {
  LayeredGraph(const std::vector<double>& along, const std::vector<double>& across,
               const std::vector<double>& wasU, const std::vector<double>& wasV,
               const std::vector<CEdge>& edges, const std::vector<int>& selfLoops,
               const std::vector<std::vector<LPoint>>& wasRoutes, const LLayeredOptions& options, Budget& budget)
      : n_(static_cast<int>(along.size())),
        wasU_(wasU),
        wasV_(wasV),
        alongReal_(along),
        acrossReal_(across),
        edges_(edges),
        selfLoops_(selfLoops),
        wasRoutes_(wasRoutes),
        sp_(options.spacing),
        keepDrawing_(options.keepDrawing),
        budget_(budget) {}

  // The width a layer may take: self-loops stick out on one side, and a
  // fresh drawing leaves a twentieth of the drawing area spare, so that a
  // later edit kept in place finds room for the routes it adds.
  double Room() const { return (kRoom - sp_.node) * (kept_ ? 1.0 : 0.95); }

  void Renumber() {
    for (const auto& l : layers_)
      for (int i = 0; i < static_cast<int>(l.size()); ++i) pos_[l[i]] = i;
  }

  bool Dummy(int x) const { return x >= n_; }

  // Room a route asks for beside its neighbours: less when dummies crowd.
  double RouteGap(int a, int b) const {
    if (!Dummy(a) && !Dummy(b)) return 0;
    return (Dummy(a) && Dummy(b) ? sp_.edgeEdge : sp_.edgeNode) * dummyScale_;
  }

  double Gap(int a, int b) const {
    const double sep = !Dummy(a) && !Dummy(b) ? sp_.node : RouteGap(a, b);
    return (along_[a] + along_[b]) / 2 + sep;
  }

  double PackedWidth(const std::vector<int>& l) const {
    if (l.empty()) return 0;
    double w = (along_[l.front()] + along_[l.back()]) / 2;
    for (std::size_t i = 0; i + 1 < l.size(); ++i) w += Gap(l[i], l[i + 1]);
    return w;
  }

  struct Block {
    double sumW, sumWy;
    int first, last;
  };

  // The component as given: sizes along and across the layers, where the
  // nodes stood, the edges, the loops of each node and, for a run that
  // follows an edit, the routes the edges had (in the frame, from a to b;
  // empty where there was none).
  const int n_;
  const std::vector<double>& wasU_;
  const std::vector<double>& wasV_;
  const std::vector<double>& alongReal_;
  const std::vector<double>& acrossReal_;
  const std::vector<CEdge>& edges_;
  const std::vector<int>& selfLoops_;
  const std::vector<std::vector<LPoint>>& wasRoutes_;
  const LSpacing sp_;
  const bool keepDrawing_;
  Budget& budget_;

  // The nodes' sequence, ranks and layers; the edges turned round
  // (s_ -> t_, rev_ where reversed).
  std::vector<int> seq_, seqPos_, rank_, byRank_, layerOf_;
  std::vector<std::vector<int>> in_, out_;
  std::vector<int> s_, t_;
  std::vector<char> rev_;

  // Vertices (nodes and dummies): layer, place in it, breadth, neighbours
  // above and below, each edge's chain, the layers in order, the layer
  // bands' depths and centres, the coordinates along the layers.
  std::vector<int> layer_, pos_;
  std::vector<double> along_;
  std::vector<std::vector<int>> up_, down_, chains_, layers_;
  std::vector<double> depth_, centre_, x_;

  bool median_ = false;
  bool equalSwaps_ = false;
  int equalPeriod_ = 2;
  int restarts_ = 0;
  int staleRounds_ = 5;
  std::size_t siftReach_ = SIZE_MAX;
  bool kept_ = false;
  std::vector<int> band_;
  std::vector<double> keptX_;
  // A drawing kept: the vertices that keep their places (the nodes that
  // stand in their bands and the dummies of routes kept as they were), and
  // each kept route's ports (NaN for a route made anew).
  std::vector<char> pinned_;
  std::vector<double> keptOut_, keptIn_;
  double dummyScale_ = 1;
  // Share of a route's spacing counted while the layers are bounded, and
  // whether overfull layers first spread their nodes to the layers near.
  double routeShare_ = 1;
  bool spread_ = true;
  int spreadPasses_ = 6;
  double room_ = kRoom;
  // Scratch of the phases, kept between calls.
  std::vector<long long> tree_;
  std::vector<int> ends_;
  std::vector<std::pair<double, int>> keyed_;
  std::vector<std::vector<int>> upPos_, downPos_, improveBest_;
  std::vector<Block> blocks_;
  // A place of the layer being sifted: its vertex, where the vertex's upper
  // and lower neighbour places start and end in siftNb_, and the first of
  // each (most vertices have one on each side).
  struct SiftSlot {
    int v, up0, down0, end, up, down;
  };
  std::vector<int> siftStart_, siftNb_, siftAt_;
  std::vector<SiftSlot> siftSlot_;
  std::vector<double> offsets_;
};

}  // namespace kvl::layered
