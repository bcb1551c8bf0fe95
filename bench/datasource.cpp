// Copying the selection of an editing window to the clipboard: boxes on a
// grid with one and a half links per box, every symbol selected, copied as
// one SSymDataSource (the carried objects gathered, the symbols put in the
// diagram's stacking order, the formats offered). The picture and the
// repository stream are made only when a reader asks, so they are not
// part of the copy; the second benchmark times a reader asking for both.
// Every figure is processor time.
#include <benchmark/benchmark.h>

#include "bench/editgridscene.h"
#include "kvrep/srepextras.h"
#include "sym/edit/symselection.h"
#include "win/winoledata.h"

namespace {

struct Scene : EditGridScene {
  // `boxCount` boxes and 1.5 links per box: each box to its right
  // neighbour, then every other box to the one below.
  explicit Scene(int boxCount) : EditGridScene(boxCount) {
    const int wanted = boxCount * 3 / 2;
    for (int i = 0; static_cast<int>(links.size()) < wanted && i < 4 * boxCount; ++i) {
      const int a = (i < boxCount ? i : 2 * (i - boxCount)) % boxCount;
      const int b = i < boxCount ? a + 1 : a + side;
      if (b >= boxCount || (i < boxCount && a % side == side - 1)) continue;
      diagram->Add(Link(a, b)->Sym());
    }
    OpenWindow(400, 300);
    Paint();
    SSymSelection& sel = *view->GetSelection();
    SSymSelChangeNotifyOff quiet;
    for (SSymRectangle* b : boxes) sel.Add(b->Sym(), 0);
    for (SSymLinkBase* l : links) sel.Add(l->Sym(), 0);
  }
  ~Scene() { OleSetClipboard(nullptr); }
};

void BM_CopySelection(benchmark::State& state) {
  const int boxes = static_cast<int>(state.range(0));
  Scene scene(boxes);
  SSymSelection& sel = *scene.view->GetSelection();
  const int selected = sel.GetCount();
  for (auto _ : state) sel.Copy();
  IDataObject* data = nullptr;
  if (OleGetClipboard(&data) != S_OK || !data) state.SkipWithError("nothing on the clipboard");
  if (data) data->Release();
  if (sel.GetCount() != selected) state.SkipWithError("the copy changed the selection");
  state.counters["symbols"] = selected;
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CopySelection)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// What a reader of the copy asks for: the repository stream of the carried
// objects and the picture, drawn from the copied symbols.
void BM_RenderCopiedData(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  scene.view->GetSelection()->Copy();
  IDataObject* data = nullptr;
  if (OleGetClipboard(&data) != S_OK || !data) {
    state.SkipWithError("nothing on the clipboard");
    return;
  }
  FORMATETC repo{CLIPFORMAT(SRepDataSource::RepositoryFormat()), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  FORMATETC picture{CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF};
  for (auto _ : state) {
    for (FORMATETC* f : {&repo, &picture}) {
      STGMEDIUM m{};
      if (data->GetData(f, &m) != S_OK) state.SkipWithError("a format was not rendered");
      ReleaseStgMedium(&m);
    }
  }
  data->Release();
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RenderCopiedData)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
