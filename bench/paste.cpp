// Pasting diagram data into an editing window of a second session: boxes on
// a grid with one and a half links per box, carried in the repository's own
// data (as a copy leaves it on the clipboard), loaded into the window's
// session and merged there as one undo step; and that step undone; and a
// nest of groups deeper than any owner takes, refused. Every figure is
// processor time; the complexity fit tells whether the cost grows linearly
// with the number of symbols (of levels, for the nest).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/editgridscene.h"
#include "kvcore/sdataobject.h"
#include "kvcore/sstream.h"
#include "kvrep/srepextras.h"
#include "sym/composite/symgroup.h"
#include "win/winmsgbox.h"
#include "tests/support/paste_merge.h"
#include "win/winclip.h"

namespace {

// The copied side: `symbols` symbols, two boxes in five, each box linked to
// its right neighbour and to the one below while links remain to be made.
struct Source : EditGridScene {
  explicit Source(int symbols) : EditGridScene(symbols * 2 / 5) {
    const int boxCount = static_cast<int>(boxes.size());
    for (int i = 0; static_cast<int>(links.size()) < symbols - boxCount && i < 4 * boxCount; ++i) {
      const int a = i % boxCount, b = i < boxCount ? a + 1 : a + side;
      if (b >= boxCount || (i < boxCount && a % side == side - 1)) continue;
      diagram->Add(Link(a, b)->Sym());
    }
  }
  // The repository data of every box and link, as a data object offers it.
  SDataObject* Data() {
    auto* carried = new SRepDataSource(nullptr, session);
    carried->AddRef();
    std::vector<ISRepObject*> objects;
    for (SSymRectangle* b : boxes) objects.push_back(static_cast<ISRepObjectBase*>(b));
    for (SSymLinkBase* l : links) objects.push_back(static_cast<ISRepObjectBase*>(l));
    carried->InitRootObj(objects);
    SOutputGlobal bytes;
    carried->RenderData(bytes);
    carried->Release();
    SDataObject* data = SDataObject::Create();
    data->SetGlobal(CLIPFORMAT(SSymViewEdit::RepositoryFormat()), bytes.GetData(), bytes.GetSize());
    return data;
  }
};

// The receiving side: an empty diagram of its own session in a window.
struct Target : BoxLinkScene {
  Target() {
    Make<SRepObject>(CLSID_SSymDiagram);
    diagramObj = made.back();
    made.pop_back();
    diagram = SSymDiagram::FromInterface(diagramObj);
    view = std::make_unique<TMergeView>();
    view->CreateEx(0, nullptr, u"", WS_VISIBLE, RECT{0, 0, 400, 300}, nullptr, 0);
    view->SetDiagram(diagram->Diagram());
    view->SetState(view->GetState() & ~SSymView::StateSuspended);
  }
  ~Target() {
    view->GetSelection()->Clear(0);
    view.reset();
  }
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;
  int Paste(SOleDataObject& data) {
    SSymRect target(0, 0, 0, 0);
    return view->Paste(data, 0, &target);
  }
  SSymDiagram* diagram = nullptr;
  std::unique_ptr<TMergeView> view;
};

// One paste per round: the paste is timed (`timePaste`) or its undo is.
void TimePasteRounds(benchmark::State& state, bool timePaste) {
  Source source(static_cast<int>(state.range(0)));
  SDataObject* object = source.Data();
  {
    Target target;
    SOleDataObject data(object);
    for (auto _ : state) {
      if (!timePaste) state.PauseTiming();
      const int steps = target.session->GetUndoCount();
      const int pasted = target.Paste(data);
      if (timePaste) state.PauseTiming();
      if (!pasted || target.session->GetUndoCount() != steps + 1) state.SkipWithError("the paste made no step");
      if (!timePaste) state.ResumeTiming();
      target.session->Undo();
      if (timePaste) state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
  }
  object->Release();
}

void BM_PasteSymbolsWithLinks(benchmark::State& state) { TimePasteRounds(state, true); }
void BM_UndoPaste(benchmark::State& state) { TimePasteRounds(state, false); }

// A box inside `levels` groups, each group holding the next (as an old file
// may hold it), carried as a copy leaves it; every paste is refused.
void BM_RefuseDeepNest(benchmark::State& state) {
  BoxLinkScene source;
  auto* box = source.Make<SSymRectangle>(CLSID_SSymRectangle);
  ISRepObject* top = static_cast<ISRepObjectBase*>(box);
  for (int level = 0; level < state.range(0); ++level) {
    auto* g = source.Make<SSymGroup>(CLSID_SSymGroup);
    g->Collection(SymAttr::Symbols)->Insert(top, -1);
    top = static_cast<ISRepObjectBase*>(g);
  }
  auto* carried = new SRepDataSource(nullptr, source.session);
  carried->AddRef();
  carried->InitRootObj({top});
  SOutputGlobal bytes;
  carried->RenderData(bytes);
  carried->Release();
  SDataObject* object = SDataObject::Create();
  object->SetGlobal(CLIPFORMAT(SSymViewEdit::RepositoryFormat()), bytes.GetData(), bytes.GetSize());
  KvSetMessageBoxQuiet(true);
  {
    Target target;
    SOleDataObject data(object);
    for (auto _ : state)
      if (target.Paste(data)) state.SkipWithError("the nest was pasted");
    state.SetComplexityN(state.range(0));
  }
  KvClearMessageBoxLog();
  object->Release();
}

// 2,500 symbols are 1,000 boxes and 1,500 links.
BENCHMARK(BM_PasteSymbolsWithLinks)->Arg(2500)->Arg(10000)->Arg(25000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_UndoPaste)->Arg(2500)->Arg(10000)->Arg(25000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
BENCHMARK(BM_RefuseDeepNest)->Arg(1000)->Arg(4000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
