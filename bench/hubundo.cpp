// Deleting a box with N links (N = 1,000, 4,000 and 16,000, each to a box of
// its own) as one step, and undoing that step. The deletion takes every link
// off the box from the first on, so the step records where each stood; the
// undo gives them back one by one and puts each back in its place, so that
// the box has its links in the order they had. `BM_HubDelete` times the step
// and undoes it outside the timing, `BM_HubUndo` times the undo and makes the
// step outside it. `per_link` is the processor time per link: it should stay
// flat from 1,000 to 16,000.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/editgridscene.h"
#include "kvrep/srepsession.h"

namespace {

struct Scene : EditGridScene {
  // The hub is the first box; link i joins it to box i + 1.
  explicit Scene(int linkCount) : EditGridScene(linkCount + 1) {
    for (int i = 1; i <= linkCount; ++i) diagram->Add(Link(0, i)->Sym());
  }
  SSymRectangle* Hub() const { return boxes.front(); }
  // The hub's links in its order, as the objects behind them.
  std::vector<const SRepObject*> HubLinks() const {
    std::vector<const SRepObject*> out;
    for (ISSymLink* l : Hub()->GetLinks()) out.push_back(SRepObject::FromInterface(l));
    return out;
  }
};

enum class Timed { Delete, Undo };

void Run(benchmark::State& state, Timed timed) {
  const int n = static_cast<int>(state.range(0));
  Scene scene(n);
  SRepSession& session = *scene.session;
  auto* sessionFace = static_cast<ISRepSession*>(&session);
  const std::vector<const SRepObject*> order = scene.HubLinks();
  bool failed = static_cast<int>(order.size()) != n;
  for (auto _ : state) {
    if (timed != Timed::Delete) state.PauseTiming();
    {
      SRepCreateContext step(sessionFace);
      failed = failed || scene.Hub()->Delete() != S_OK;
    }
    if (timed == Timed::Delete) state.PauseTiming();
    failed = failed || !scene.Hub()->GetLinks().IsEmpty();
    if (timed == Timed::Undo) state.ResumeTiming();
    failed = failed || session.Undo() != S_OK;
    if (timed == Timed::Undo) state.PauseTiming();
    failed = failed || scene.HubLinks() != order;
    state.ResumeTiming();
  }
  if (failed)
    state.SkipWithError("the box was not deleted with its links, or the undo did not give them back in order");
  state.counters["per_link"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_HubDelete(benchmark::State& state) { Run(state, Timed::Delete); }
void BM_HubUndo(benchmark::State& state) { Run(state, Timed::Undo); }
BENCHMARK(BM_HubDelete)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HubUndo)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

}  // namespace
