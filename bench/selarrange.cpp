// Arranging and hiding a selection of 1,000 and 10,000 boxes of a grid,
// each box linked to its right neighbour and to a box far away (so that
// most boxes have a mean centre of their own): every box to the mean
// centre of its neighbours, every link straight between its boxes' centres
// (the links run from box corner to corner first), and hiding every box.
// Each run is one user step, undone outside the timing so that every run
// starts from the same diagram. Every figure is processor time.
#include <benchmark/benchmark.h>

#include <functional>

#include "bench/editgridscene.h"
#include "sym/diagram/symdisppref.h"
#include "sym/edit/symselection.h"

namespace {

struct Scene : EditGridScene {
  explicit Scene(int boxCount) : EditGridScene(boxCount) {
    // The links are the benchmark's; the diagram does not re-route them.
    if (SSymDispPref* pref = diagram->GetDispPrefPtr()) pref->m_bAutoRouting = 0;
    const int n = static_cast<int>(boxes.size());
    for (int i = 0; i < n; ++i) {
      if ((i + 1) % side != 0 && i + 1 < n) LinkBent(i, i + 1);
      const int far = static_cast<int>((static_cast<long long>(i) * 7919 + 13) % n);
      if (far != i) LinkBent(i, far);
    }
    selection.SetDiagram(diagram->Diagram());
  }
  // A link from a's centre over a's lower left corner to b's centre.
  void LinkBent(int a, int b) {
    SSymLinkBase* l = Link(a, b);
    const SSymRect r = boxes[std::size_t(a)]->m_rect;
    l->ListPt = SSymListPt{l->ListPt[0], SSymPoint(r.x1, r.y2), l->ListPt[1]};
    diagram->Add(l->Sym());
  }
  void SelectBoxes() {
    selection.Clear(0);
    for (SSymRectangle* b : boxes) selection.Add(b->Sym(), 0);
  }
  void SelectLinks() {
    selection.Clear(0);
    for (SSymLinkBase* l : links) selection.Add(l->Sym(), 0);
  }
  SSymSelection selection;
};

void Run(benchmark::State& state, bool links, const std::function<HRESULT(SSymSelection&)>& op) {
  Scene scene(static_cast<int>(state.range(0)));
  TimeOneStepOf(
      state, scene,
      [&] {
        if (links) scene.SelectLinks();
        else scene.SelectBoxes();
      },
      op);
}

void BM_ArrangeSymbols(benchmark::State& state) {
  Run(state, false, [](SSymSelection& s) { return s.ArrangeSymbols(); });
}
void BM_ArrangeLinks(benchmark::State& state) { Run(state, true, [](SSymSelection& s) { return s.ArrangeLinks(); }); }
void BM_Hide(benchmark::State& state) { Run(state, false, [](SSymSelection& s) { return s.Hide(); }); }

#define SELARRANGE_BENCH(fn) \
  BENCHMARK(fn)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN)
SELARRANGE_BENCH(BM_ArrangeSymbols);
SELARRANGE_BENCH(BM_ArrangeLinks);
SELARRANGE_BENCH(BM_Hide);

}  // namespace
