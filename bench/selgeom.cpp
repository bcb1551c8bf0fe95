// The selection's geometry and structure operations over every box of a
// grid of 1,000 and 10,000 boxes: align left (every box moves but the first
// column), same width over boxes of two widths, horizontal spacing, grouping
// bringing every other box to the front and
// mirroring the whole grid left to right. Each run is one user step,
// undone outside the timing so that every run starts from the same diagram.
// Every figure is processor time.
#include <benchmark/benchmark.h>

#include <functional>

#include "bench/editgridscene.h"
#include "sym/edit/symselection.h"

namespace {

struct Scene : EditGridScene {
  explicit Scene(int boxCount) : EditGridScene(boxCount) {
    // Every other box half as wide: same width then resizes half of them.
    for (std::size_t i = 0; i < boxes.size(); i += 2) boxes[i]->m_rect.x2 -= kBox / 2;
    selection.SetDiagram(diagram->Diagram());
  }
  void Select(int every) {
    selection.Clear(0);
    for (std::size_t i = 0; i < boxes.size(); i += static_cast<std::size_t>(every)) selection.Add(boxes[i]->Sym(), 0);
  }
  SSymSelection selection;
};

void Run(benchmark::State& state, int every, const std::function<HRESULT(SSymSelection&)>& op) {
  Scene scene(static_cast<int>(state.range(0)));
  TimeOneStepOf(state, scene, [&] { scene.Select(every); }, op);
}

void BM_AlignLeft(benchmark::State& state) {
  Run(state, 1, [](SSymSelection& s) { return s.Align(SSymSelection::AlignLeft); });
}
void BM_AlignSameWidth(benchmark::State& state) {
  Run(state, 1, [](SSymSelection& s) { return s.Align(SSymSelection::AlignWidth); });
}
void BM_SpaceHorizontally(benchmark::State& state) { Run(state, 1, [](SSymSelection& s) { return s.AlignHSpace(); }); }
void BM_Group(benchmark::State& state) { Run(state, 1, [](SSymSelection& s) { return s.Group(); }); }
void BM_EveryOtherToFront(benchmark::State& state) { Run(state, 2, [](SSymSelection& s) { return s.SendToFront(); }); }
void BM_FlipLeftToRight(benchmark::State& state) { Run(state, 1, [](SSymSelection& s) { return s.Flip(0); }); }

#define SELGEOM_BENCH(fn) BENCHMARK(fn)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN)
SELGEOM_BENCH(BM_AlignLeft);
SELGEOM_BENCH(BM_AlignSameWidth);
SELGEOM_BENCH(BM_SpaceHorizontally);
SELGEOM_BENCH(BM_Group);
SELGEOM_BENCH(BM_EveryOtherToFront);
SELGEOM_BENCH(BM_FlipLeftToRight);

}  // namespace
