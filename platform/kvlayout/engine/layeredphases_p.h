// The layered style's run over one component, in phases over the hierarchy
// (layeredgraph_p.h), each phase in its own file: cycle removal
// (layeredcycles.cpp), layering (layeredlayering.cpp), ordering
// (layeredordering.cpp), coordinates (layeredcoordinates.cpp) and routes
// (layeredrouting.cpp); layered.cpp runs them. Private to those files.
#pragma once

#include "kvlayout/engine/layeredgraph_p.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace kvl::layered {

// The nodes in Eades, Lin and Smyth's greedy sequence.
std::vector<int> GreedySequence(int n, const std::vector<CEdge>& edges);

// A loop on a node's right side, in the frame.
std::vector<LPoint> SelfLoop(double u, double v, double along, double across, int k, int count, double reach);

// Where the segment from box a's centre towards `towards` leaves box a.
LPoint Exit(const LBox& a, const LPoint& towards);

class Component : private LayeredGraph {
 public:
  using LayeredGraph::LayeredGraph;

  // False when the component cannot fit the drawing area.
  bool Run(Frame& frame);

 private:
  // The layers of the best try so far.
  struct Snapshot {
    std::vector<int> layerOf, layer;
    std::vector<double> along;
    std::vector<std::vector<int>> up, down, chains, layers;
    std::vector<double> depth, centre;
    double dummyScale = 1;
  };

  // The driver (layered.cpp).
  bool Choose();
  long long Layout(const std::vector<int>& ranks, bool median);

  // Cycle removal (layeredcycles.cpp).
  void Orient();

  // Layering (layeredlayering.cpp).
  bool FromBands();
  void KeepOrient();
  void Rank();
  void Normalise();
  bool Layers(const std::vector<int>& ranks);
  void NetworkSimplex();
  double RouteRoom() const;
  void Spread(double width);
  void BoundLayers(double width);
  void BuildVertices();
  bool LayerDepths();

  // Ordering (layeredordering.cpp).
  long long KeptOrder();
  bool KeepRoute(std::size_t chain, double offset, std::vector<double>& key);
  void BestPlaces(std::size_t chain);
  long long CrossingsBelow(std::size_t l);
  long long Crossings();
  void SortLayer(std::size_t l, bool byUpper);
  static std::pair<long long, long long> PairCrossings(const std::vector<int>& a, const std::vector<int>& b);
  void Transpose(std::size_t l);
  void Sweep();
  void InitialOrder(std::uint64_t* rng);
  static void Shuffle(std::vector<int>& v, std::uint64_t& state);
  long long Order();
  long long Improve(std::uint64_t* rng);
  long long SiftLayer(std::size_t l, std::size_t reach);

  // Coordinates (layeredcoordinates.cpp).
  void KeptCoordinates();
  double Priority(int a, int b) const;
  void PlaceLayer(std::size_t l, bool useUp, bool useDown);
  void Coordinates(double room);

  // Routes (layeredrouting.cpp).
  void Route(Frame& frame);
};

}  // namespace kvl::layered
