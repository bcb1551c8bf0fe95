// A format given to N selected boxes of an editing window (N = 1,000, 4,000
// and 16,000 on a grid, the window painted), as a host's format dialog gives
// it: each box gets a font name, which a lockout holds back, then bold,
// which stores at once and so first makes what the lockout holds back. In
// one lockout that is then applied and closed (`BM_InOneLockout`: each
// bold makes the one font name held back since the last bold, in a step of
// its own), or the same setters given directly (`BM_Directly`), in one undo
// step or in a step per box (`step_per_box:1`). The steps are undone
// outside the timing, so that every round starts from the same diagram.
// `per_box` is the processor time per box: it should stay flat from 1,000
// to 16,000, and the lockout should cost at most twice the direct setters.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/editgridscene.h"
#include "kvrep/srepsession.h"
#include "sym/edit/symselection.h"

namespace {

struct Scene : EditGridScene {
  explicit Scene(int boxCount) : EditGridScene(boxCount) {
    OpenAsTheHostShowsIt();
    // Every box selected, as the dialog's selection.
    SSymSelection& sel = *view->GetSelection();
    SSymSelChangeNotifyOff quiet;
    for (SSymRectangle* b : boxes) sel.Add(b->Sym(), 0);
  }
};

// The dialog's two setters on each box, one box after the other.
void Format(const std::vector<SSymRectangle*>& boxes) {
  const SString name(u"Arial,14");
  for (SSymRectangle* b : boxes) {
    b->SetFontName(name);
    b->SetFontStyle(SSymFont::Bold, 1);
  }
}

// How the setters are given.
enum class Given { OneStep, StepPerBox, Lockout };

void Run(benchmark::State& state, Given given) {
  Scene scene(static_cast<int>(state.range(0)));
  SRepSession& session = *scene.session;
  auto* sessionFace = static_cast<ISRepSession*>(&session);
  const LONG plain = scene.boxes.front()->GetFontStyle();
  const SString formatted(u"Arial,14,B");
  const int steps = given == Given::StepPerBox ? static_cast<int>(scene.boxes.size()) : 1;
  bool failed = plain == SSymFont::Bold;
  for (auto _ : state) {
    state.PauseTiming();
    const int before = session.GetUndoCount();
    state.ResumeTiming();
    switch (given) {
      case Given::OneStep: {
        SRepCreateContext step(sessionFace);
        Format(scene.boxes);
        break;
      }
      case Given::StepPerBox:
        for (SSymRectangle* b : scene.boxes) {
          SRepCreateContext step(sessionFace);
          Format({b});
        }
        break;
      case Given::Lockout: {
        SRepLockoutContext lock(sessionFace);
        Format(scene.boxes);
        failed = failed || lock.Apply() != S_OK;
        break;
      }
    }
    state.PauseTiming();
    for (SSymRectangle* b : {scene.boxes.front(), scene.boxes.back()})
      failed = failed || b->GetFontStyle() != SSymFont::Bold || b->GetFontName() != formatted;
    failed = failed || session.GetUndoCount() != before + steps;
    while (session.GetUndoCount() > before) failed = failed || session.Undo() != S_OK;
    failed = failed || scene.boxes.back()->GetFontStyle() != plain;
    state.ResumeTiming();
  }
  if (failed) state.SkipWithError("the format was not given to every box, or its undo did not take it back");
  state.counters["per_box"] =
      benchmark::Counter(static_cast<double>(state.range(0)),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_InOneLockout(benchmark::State& state) { Run(state, Given::Lockout); }
void BM_Directly(benchmark::State& state) { Run(state, state.range(1) ? Given::StepPerBox : Given::OneStep); }
BENCHMARK(BM_InOneLockout)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Directly)
    ->ArgsProduct({{1000, 4000, 16000}, {0, 1}})
    ->ArgNames({"", "step_per_box"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
