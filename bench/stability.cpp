// Stability of the engine's styles: a random DAG of 1,000 nodes (1.5 links
// a node; a random tree for the tree and snowflake styles) laid out, one
// random link added, and laid out again from where the first run put the
// nodes, as a person's second run starts. Counted:
// the share of nodes that moved (by more than a unit) and the median move
// of all nodes, in diagram units; the crossings of both drawings (routes,
// or straight lines where a style gives none), those of the new link's line
// alone and those of a fresh drawing of the edited graph, and the links of
// the first whose route the second changed. The second run is given the
// first's routes, as the plug-in reads them from the links. The time is that
// of the second run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "kvlayout/engine/dispatch.h"
#include "bench/layoutyardstick.h"
#include "tests/support/layout_graphs.h"

namespace {

// Each link's route, or the straight line between its ends' centres.
long long Crossings(const kvl::LGraph& g, const kvl::LResult& r) {
  std::vector<std::vector<kvl::LPoint>> lines = yardstick::StraightRoutes(g, r.centres);
  for (std::size_t k = 0; k < lines.size() && k < r.routes.size(); ++k)
    if (r.routes[k].size() >= 2) lines[k] = r.routes[k];
  return yardstick::CountCrossings(lines);
}

void Stability(benchmark::State& state, kvl::LStyle style) {
  const bool tree = style == kvl::LStyle::Tree || style == kvl::LStyle::Snowflake;
  const auto family = tree ? kvtest::LayoutFamily::Tree : kvtest::LayoutFamily::Dag;
  kvl::LGraph g = kvtest::MakeLayoutGraph(family, int(state.range(0)), 11);
  kvl::LRequest request;
  request.style = style;
  request.orientation = style == kvl::LStyle::Tree ? kvl::LOrientation::LeftToRight : kvl::LOrientation::TopToBottom;
  kvl::LResult first;
  if (kvl::Lay(g, request, first) != kvl::LStatus::Ok) {
    state.SkipWithError("the first layout failed");
    return;
  }
  for (std::size_t i = 0; i < g.nodes.size(); ++i) g.nodes[i].box = kvtest::PlacedBox(g, first, i);
  for (std::size_t k = 0; k < g.edges.size(); ++k) g.edges[k].points = first.routes[k];
  const std::size_t links = g.edges.size();
  state.counters["crossings_first"] = double(Crossings(g, first));
  // The second run follows the first as the plug-in tells: from the mark of
  // the first result, the nodes named by their places.
  std::vector<std::uint64_t> keys(g.nodes.size());
  std::vector<kvl::LPoint> standing;
  for (std::size_t i = 0; i < g.nodes.size(); ++i) {
    keys[i] = i;
    standing.push_back(g.nodes[i].box.Centre());
  }
  const kvl::LRunMark mark = kvl::MarkRun(g, request, keys, standing);
  kvtest::LayoutRng rng(99);
  const int a = rng.Below(int(g.nodes.size())), b = rng.Below(int(g.nodes.size()));
  g.edges.push_back({std::min(a, b), std::max(a, b) == std::min(a, b) ? (a + 1) % int(g.nodes.size()) : std::max(a, b)});
  request.incremental = kvl::FollowsRun(mark, g, request, keys);
  state.counters["incremental"] = request.incremental ? 1 : 0;
  kvl::LResult second;
  for (auto _ : state) {
    kvl::LResult out;
    if (kvl::Lay(g, request, out) != kvl::LStatus::Ok) state.SkipWithError("the second layout failed");
    benchmark::DoNotOptimize(out.centres.data());
    second = std::move(out);
  }
  if (second.centres.size() != g.nodes.size()) return;
  std::vector<double> moves;
  int moved = 0;
  for (std::size_t i = 0; i < g.nodes.size(); ++i) {
    const double d = std::hypot(second.centres[i].x - first.centres[i].x, second.centres[i].y - first.centres[i].y);
    moves.push_back(d);
    moved += d > 1;
  }
  std::nth_element(moves.begin(), moves.begin() + std::ptrdiff_t(moves.size() / 2), moves.end());
  int rerouted = 0;
  for (std::size_t k = 0; k < links; ++k) rerouted += !(second.routes[k].empty() || second.routes[k] == first.routes[k]);
  state.counters["crossings"] = double(Crossings(g, second));
  // The new link's line against the others: the second drawing without it.
  kvl::LGraph before = g;
  before.edges.pop_back();
  kvl::LResult others = second;
  if (others.routes.size() > before.edges.size()) others.routes.resize(before.edges.size());
  state.counters["crossings_new_link"] = double(Crossings(g, second) - Crossings(before, others));
  request.incremental = false;
  kvl::LResult fresh;
  if (kvl::Lay(g, request, fresh) == kvl::LStatus::Ok) state.counters["crossings_fresh"] = double(Crossings(g, fresh));
  state.counters["routes_changed"] = rerouted;
  state.counters["moved_share"] = double(moved) / double(g.nodes.size());
  state.counters["median_move"] = moves[moves.size() / 2];
}
void BM_StabilityHierarchic(benchmark::State& s) { Stability(s, kvl::LStyle::Hierarchic); }
void BM_StabilityOrganic(benchmark::State& s) { Stability(s, kvl::LStyle::Organic); }
void BM_StabilityOrthogonal(benchmark::State& s) { Stability(s, kvl::LStyle::Orthogonal); }
void BM_StabilityCircular(benchmark::State& s) { Stability(s, kvl::LStyle::Circular); }
void BM_StabilityTree(benchmark::State& s) { Stability(s, kvl::LStyle::Tree); }
void BM_StabilitySnowflake(benchmark::State& s) { Stability(s, kvl::LStyle::Snowflake); }
BENCHMARK(BM_StabilityHierarchic)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StabilityOrganic)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StabilityOrthogonal)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StabilityCircular)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StabilityTree)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StabilitySnowflake)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
