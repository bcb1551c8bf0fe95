// The availability of the selection's commands after one change of the
// selection: every update entry of the command target's map asked once, as
// a host refreshing its menus and toolbars does, on a diagram of 10,000
// boxes with all of them, or one, selected. Every figure is processor time.
#include <benchmark/benchmark.h>

#include "bench/editgridscene.h"
#include "sym/edit/symseldispatch.h"
#include "sym/edit/symselection.h"

namespace {

void BM_UpdateEveryEntry(benchmark::State& state) {
  EditGridScene scene(10000);
  scene.OpenWindow(800, 600);
  SSymSelection* selection = scene.view->GetSelection();
  for (int i = 0; i < state.range(0); ++i) selection->Add(scene.boxes[static_cast<std::size_t>(i)]->Sym(), 0);
  SCmdTarget* target = scene.view->GetSelectionCmdTarget();
  const SMsgMapEntry* entries = target->GetMessageMap()->entries;
  int enabled = 0;
  for (auto _ : state) {
    for (const SMsgMapEntry* e = entries; e->message; ++e) {
      if (e->code != UINT(CN_UPDATE_COMMAND_UI)) continue;
      SCmdUI ui;
      ui.m_nID = e->id;
      ui.DoUpdate(target, FALSE);
      enabled += ui.m_bEnabled ? 1 : 0;
    }
  }
  benchmark::DoNotOptimize(enabled);
  selection->Clear(0);
}
BENCHMARK(BM_UpdateEveryEntry)->Arg(1)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
