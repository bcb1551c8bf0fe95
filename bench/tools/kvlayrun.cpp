// The layout engine's styles on a graph given as plain text, for the layout
// yardstick's runner (which measures every engine's drawing the same way):
//
//   kvlayrun STYLE [PLACEMENT [ONE-CIRCLE]]
//
// STYLE is the style's number (0 hierarchic ... 5 snowflake), PLACEMENT the
// orientation (0 top to bottom ... 3 right to left), ONE-CIRCLE 1 for the
// circular style's cycle placement. Standard input:
//
//   N M
//   N lines "width height"           (diagram units)
//   M lines "from to"                (node numbers from 0)
//   optionally "P" and N lines "x y" (centres)
//
// Centres given after "P" are the engine's last drawing of this graph in
// this style, as a caller keeps it: the run is a follow-up of it where the
// engine's mark of that drawing says so (added links change nothing of
// that). Without them the nodes start where KVLAYRUN_START says: "grid"
// (tidy rows, the default), "random" (seeded, over a square of 400,000
// units) or "spot" (all on one point).
//
// Standard output: "ok MILLISECONDS" (the engine's own processor time, so
// that a busy machine's waits do not count), then N lines
// "x y" (centres), then M lines "K x1 y1 ... xK yK" (each route, K = 0 where
// the style leaves the link straight); "status CODE" and exit code 1 when
// the engine refuses the graph; exit code 2 for input it cannot read.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include <time.h>

#include "kvlayout/engine/dispatch.h"

namespace {

// Processor time of the calling thread (the engine runs on it alone).
double ThreadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Where the nodes stand before the run, when no drawing is given.
std::vector<kvl::LPoint> StartPlaces(std::size_t n) {
  const char* how = std::getenv("KVLAYRUN_START");
  const std::string start = how ? how : "grid";
  std::vector<kvl::LPoint> at(n);
  if (start == "spot") return at;
  if (start == "random") {
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    auto next = [&state] {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      return double(state % 400000) - 200000;
    };
    for (kvl::LPoint& p : at) p = {next(), next()};
    return at;
  }
  std::size_t cols = 1;
  while (cols * cols < n) ++cols;
  for (std::size_t i = 0; i < n; ++i) at[i] = {double(i % cols) * 12000.0, -double(i / cols) * 6000.0};
  return at;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kvlayrun STYLE [PLACEMENT [ONE-CIRCLE]] < graph\n");
    return 2;
  }
  kvl::LRequest request;
  request.style = kvl::LStyle(std::atoi(argv[1]));
  if (argc > 2) request.orientation = kvl::LOrientation(std::atoi(argv[2]) & 3);
  if (argc > 3) request.oneCircle = std::atoi(argv[3]) != 0;
  if (!kvl::HasStyle(request.style)) {
    std::fprintf(stderr, "kvlayrun: no style %s\n", argv[1]);
    return 2;
  }
  std::size_t n = 0, m = 0;
  if (!(std::cin >> n >> m) || n > 10'000'000 || m > 10'000'000) return 2;
  std::vector<kvl::LPoint> size(n);
  for (kvl::LPoint& s : size)
    if (!(std::cin >> s.x >> s.y)) return 2;
  kvl::LGraph graph;
  graph.nodes.resize(n);
  graph.edges.resize(m);
  for (kvl::LEdge& e : graph.edges)
    if (!(std::cin >> e.from >> e.to)) return 2;
  std::string tag;
  const bool drawn = std::cin >> tag && tag == "P";
  std::vector<kvl::LPoint> at = drawn ? std::vector<kvl::LPoint>(n) : StartPlaces(n);
  if (drawn)
    for (kvl::LPoint& p : at)
      if (!(std::cin >> p.x >> p.y)) return 2;
  for (std::size_t i = 0; i < n; ++i)
    graph.nodes[i].box = {at[i].x - size[i].x / 2, at[i].y - size[i].y / 2, at[i].x + size[i].x / 2,
                          at[i].y + size[i].y / 2};
  if (drawn) {
    // The nodes named by their numbers, as the plug-in names them by symbol.
    std::vector<std::uint64_t> keys(n);
    for (std::size_t i = 0; i < n; ++i) keys[i] = i;
    request.incremental = kvl::FollowsRun(kvl::MarkRun(graph, request, keys, at), graph, request, keys);
  }

  kvl::LResult result;
  const double start = ThreadMs();
  const kvl::LStatus status = kvl::Lay(graph, request, result);
  const double ms = ThreadMs() - start;
  if (status != kvl::LStatus::Ok) {
    std::printf("status %d\n", int(status));
    return 1;
  }
  std::printf("ok %.3f\n", ms);
  for (const kvl::LPoint& c : result.centres) std::printf("%.1f %.1f\n", c.x, c.y);
  for (std::size_t k = 0; k < m; ++k) {
    const std::vector<kvl::LPoint> none;
    const std::vector<kvl::LPoint>& route = k < result.routes.size() ? result.routes[k] : none;
    std::printf("%zu", route.size());
    for (const kvl::LPoint& p : route) std::printf(" %.1f %.1f", p.x, p.y);
    std::printf("\n");
  }
  return 0;
}
