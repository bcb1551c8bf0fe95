// Drag and drop: one drag of 1,000 scripted mouse moves back and forth
// between two windows with drop targets, each move asking the target under
// the point and the source, ending with the drop; and the editing window's
// answer to a drag of all 10,000 boxes of its diagram passing over it (the
// effect and the outline following the snapped pointer), per mouse move.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/editgridscene.h"
#include "kvcore/sdataobject.h"
#include "sym/edit/symdatasource.h"
#include "sym/edit/symdropsource.h"
#include "win/winoledata.h"

namespace {

// Answers move everywhere; counts what it is asked.
class CountingTarget final : public IDropTarget {
 public:
  long calls = 0;
  HRESULT QueryInterface(REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override { return Answer(effect); }
  HRESULT DragOver(DWORD, POINTL, DWORD* effect) override { return Answer(effect); }
  HRESULT DragLeave() override {
    ++calls;
    return S_OK;
  }
  HRESULT Drop(IDataObject*, DWORD, POINTL, DWORD* effect) override { return Answer(effect); }

 private:
  HRESULT Answer(DWORD* effect) {
    ++calls;
    *effect &= DROPEFFECT_MOVE;
    return S_OK;
  }
};

void DragBetweenTwoWindows(benchmark::State& state) {
  KvWindowsReset();
  WNDCLASSW wc{};
  wc.lpfnWndProc = &DefWindowProcW;
  wc.lpszClassName = u"DragBench";
  RegisterClassW(&wc);
  HWND a = CreateWindowExW(0, u"DragBench", nullptr, WS_VISIBLE, 0, 0, 400, 400, nullptr, nullptr, nullptr, nullptr);
  HWND b = CreateWindowExW(0, u"DragBench", nullptr, WS_VISIBLE, 500, 0, 400, 400, nullptr, nullptr, nullptr, nullptr);
  CountingTarget ta, tb;
  RegisterDragDrop(a, &ta);
  RegisterDragDrop(b, &tb);
  SDataObject* data = SDataObject::Create();
  data->SetGlobal(CF_TEXT, "moved", 6);
  SDropSource* source = SDropSource::Create();
  constexpr int kMoves = 1000;
  std::vector<KvInputItem> script;
  for (auto _ : state) {
    state.PauseTiming();
    script.clear();
    const DWORD t0 = GetTickCount() + 1;
    for (int i = 0; i < kMoves; ++i) {
      const int x = (i / 50) % 2 ? 600 + i % 50 : 100 + i % 50;  // 50 moves in one window, then the other
      script.push_back(KvMouseItem(t0 + DWORD(i), WM_MOUSEMOVE, x, 100 + i % 100));
    }
    script.push_back(KvMouseItem(t0 + kMoves, WM_LBUTTONUP, 650, 150));
    KvPlayInput(script);
    SetCursorPos(100, 100);
    KvSetKeyState(VK_LBUTTON, true);
    state.ResumeTiming();
    DWORD effect = 0;
    benchmark::DoNotOptimize(DoDragDrop(data, source, DROPEFFECT_MOVE | DROPEFFECT_COPY, &effect));
    benchmark::DoNotOptimize(effect);
  }
  state.SetItemsProcessed(state.iterations() * kMoves);
  source->Release();
  data->Release();
  KvWindowsReset();
}
BENCHMARK(DragBetweenTwoWindows)->Unit(benchmark::kMillisecond);

// The whole selection of 10,000 boxes dragged over its own window: each of
// the 1,000 moves is answered by the window (the effect from the keys and
// the outline moved to the snapped pointer); the drag ends with Esc so that
// no move of the symbols is timed.
void DragOverBigDiagram(benchmark::State& state) {
  EditGridScene scene(10000);
  scene.OpenWindow(1280, 1024);
  scene.view->ScaleToRect(scene.Extent(), 1);
  scene.Paint();
  SComTable<ISSymbol> symbols;
  for (SSymRectangle* b : scene.boxes) {
    scene.view->GetSelection()->Add(b->Sym(), 0);
    symbols.Add(b->Sym());
  }
  const HWND hwnd = scene.view->GetSafeHwnd();
  auto* data = new SSymDataSource(hwnd, scene.session, symbols, SSymPoint(0, 0), scene.view->GetSelection());
  SSymDropSource* source = SSymDropSource::Create();
  constexpr int kMoves = 1000;
  std::vector<KvInputItem> script;
  long outlined = 0;
  for (auto _ : state) {
    state.PauseTiming();
    script.clear();
    const DWORD t0 = GetTickCount() + 1;
    for (int i = 0; i < kMoves; ++i) {
      POINT p{100 + (i * 7) % 1000, 100 + (i * 13) % 800};
      ClientToScreen(hwnd, &p);
      script.push_back(KvMouseItem(t0 + DWORD(i), WM_MOUSEMOVE, p.x, p.y));
    }
    script.push_back(KvKeyItem(t0 + kMoves, WM_KEYDOWN, VK_ESCAPE));
    KvPlayInput(script);
    POINT start{100, 100};
    ClientToScreen(hwnd, &start);
    SetCursorPos(start.x, start.y);
    KvSetKeyState(VK_LBUTTON, true);
    state.ResumeTiming();
    DWORD effect = 0;
    benchmark::DoNotOptimize(DoDragDrop(data, source, 0xEF, &effect));
    state.PauseTiming();
    outlined += scene.view->IsDropActive() ? 0 : 1;
    KvSetKeyState(VK_LBUTTON, false);
    state.ResumeTiming();
  }
  if (outlined != static_cast<long>(state.iterations())) state.SkipWithError("the outline was left on the window");
  state.SetItemsProcessed(state.iterations() * kMoves);
  source->Release();
  data->Release();
}
BENCHMARK(DragOverBigDiagram)->Unit(benchmark::kMillisecond);

}  // namespace
