// The format commands and the delete of an editing window on one group of
// 1,000 and 10,000 boxes (drawn on a grid, all selected and grouped, the
// group selected and the window painted before each step, as the person
// sees it), each as a person gives it: the shadow switch, the format
// sheet's shadow colour, pen width, fill and font (the sheet's runner stands
// in for the person and writes the change back as its OK does), bold, and
// delete; each on the group alone, on the group with a link from a box
// outside ending on it (`linked:1`), which follows the group's rectangle,
// and on the group whose members include links (`member_links:1`: each box
// linked to its right-hand neighbour on the grid before grouping, the
// selection taking each box and then its link, so that links and other
// members alternate in the group's Symbols collection).
// `BM_Do` times the command, `BM_Undo` its undo and `BM_Redo` the
// redo after that; whatever a run needs first (the command, its undo) and
// the undo that brings the diagram back are outside the measured time.
// `BM_TenPresses` times ten presses of an arrow key on the group whose
// members include links, given directly (ten steps) or inside one lockout
// that is then applied and closed (one step, `lockout:1`).
// `per_member` is the processor time per box of the group (the member links
// not counted): it should stay flat from 1,000 to 10,000. Every figure is
// processor time.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "bench/editgridscene.h"
#include "kvrep/srepsession.h"
#include "sym/edit/symseldispatch.h"
#include "sym/edit/symselection.h"

namespace {

// What the group is made of besides its boxes.
enum class Links { None, OnGroup, Members };

struct Scene : EditGridScene {
  Scene(int boxCount, Links kind) : EditGridScene(boxCount) {
    // Each box to its right-hand neighbour, before the first drawing.
    std::vector<SSymLinkBase*> right(boxes.size(), nullptr);
    if (kind == Links::Members)
      for (int i = 0; i + 1 < boxCount; ++i)
        if (i % side != side - 1) {
          right[static_cast<std::size_t>(i)] = Link(i, i + 1);
          diagram->Add(right[static_cast<std::size_t>(i)]->Sym());
        }
    OpenAsTheHostShowsIt();
    SSymSelection& sel = *view->GetSelection();
    {
      SSymSelChangeNotifyOff quiet;
      for (std::size_t i = 0; i < boxes.size(); ++i) {
        sel.Add(boxes[i]->Sym(), 0);
        if (right[i]) sel.Add(right[i]->Sym(), 0);
      }
    }
    if (sel.Group() == S_OK && sel.GetCount() == 1) group = SComWrap<ISSymbol>(sel.GetAt(0));
    if (kind == Links::OnGroup && !group.IsNull()) {
      // A box left of the grid, linked to the group's edge.
      auto* b = Make<SSymRectangle>(CLSID_SSymRectangle);
      b->m_rect = SSymRect(-4 * kPitch, kBox, -4 * kPitch + kBox, 0);
      diagram->Add(b->Sym());
      auto* l = Make<SSymLinkBase>(CLSID_SSymLinkSym);
      const SSymPoint from = b->m_rect.GetCenter(), to(boxes[0]->m_rect.x1, kBox / 2);
      l->ListPt = SSymListPt{from, to};
      l->AttachSym(0, b->Linkable(), from);
      l->AttachSym(1, SSymBase::FromInterface(group.Get())->Linkable(), to);
      links.push_back(l);
      diagram->Add(l->Sym());
      Paint();
    }
    commands = dynamic_cast<SSymSelectionDispatch*>(view->GetSelectionCmdTarget());
  }
  // The group selected alone and the window painted, as the person sees
  // it before the command (the paint brings the spatial index up to date).
  void SelectGroup() {
    SSymSelection& sel = *view->GetSelection();
    sel.Clear(0);
    sel.Add(group.Get(), 0);
    Paint();
  }
  SComWrap<ISSymbol> group;
  SSymSelectionDispatch* commands = nullptr;
};

// What the sheet's person changes: the format it opened with, edited.
void (*g_edit)(SSymFormat&) = nullptr;

INT_PTR WriteBackSheet(SSymFormat& format, SSymAllowOption& allow, SSymSelection* selection, SWnd*, int) {
  SSymFormat edited(format);
  g_edit(edited);
  selection->UpdateLayoutFormat(&format, &edited, &allow);
  return IDOK;
}

// The library's sheet set aside while a benchmark writes through its own.
class SheetRunner {
 public:
  SheetRunner() : m_saved(SSymSetFormatSheetRunner(&WriteBackSheet)) {}
  ~SheetRunner() { SSymSetFormatSheetRunner(m_saved); }
  SheetRunner(const SheetRunner&) = delete;
  SheetRunner& operator=(const SheetRunner&) = delete;

 private:
  SSymFormatSheetRunner m_saved;
};

struct Command {
  void (*edit)(SSymFormat&);  // for the sheet's commands
  void (SSymSelectionDispatch::*run)();
};

void ShadowColour(SSymFormat& f) { f.m_shadowColor = SSymColor(RGB(0x40, 0x80, 0xC0)); }
void PenWidth(SSymFormat& f) { f.m_pen.m_width = 40; }
void Fill(SSymFormat& f) { f.m_brush.m_color = SSymColor(RGB(0xF4, 0xB1, 0x83)); }
void FontSize(SSymFormat& f) {
  for (int i = 0; i < f.m_fonts.GetCount(); ++i) f.m_fonts.GetAt(i).m_font.m_size = 12;
}

const Command kShadow{nullptr, &SSymSelectionDispatch::OnShadow};
const Command kShadowColour{&ShadowColour, &SSymSelectionDispatch::OnLayoutFormat};
const Command kPenWidth{&PenWidth, &SSymSelectionDispatch::OnFormatLine};
const Command kFill{&Fill, &SSymSelectionDispatch::OnFormatFill};
const Command kFont{&FontSize, &SSymSelectionDispatch::OnFormatFont};
const Command kBold{nullptr, &SSymSelectionDispatch::OnFontBold};
const Command kDelete{nullptr, &SSymSelectionDispatch::OnDelete};

enum class Phase { Do, Undo, Redo };

// The second argument: `linked` (a link on the group) or `member_links`,
// as the benchmark's family names it.
void Run(benchmark::State& state, const Command& command, Phase phase, bool memberLinks) {
  const Links kind = state.range(1) == 0 ? Links::None : memberLinks ? Links::Members : Links::OnGroup;
  Scene scene(static_cast<int>(state.range(0)), kind);
  if (scene.group.IsNull() || !scene.commands) {
    state.SkipWithError("no group");
    return;
  }
  SheetRunner runner;
  g_edit = command.edit;
  SRepSession& session = *scene.session;
  bool failed = false;
  auto step = [&] {
    const int steps = session.GetUndoCount();
    (scene.commands->*command.run)();
    if (session.GetUndoCount() != steps + 1) failed = true;
  };
  auto undo = [&] { failed = failed || session.Undo() != S_OK; };
  for (auto _ : state) {
    state.PauseTiming();
    scene.SelectGroup();
    if (phase != Phase::Do) {
      step();
      scene.Paint();
    }
    if (phase == Phase::Redo) {
      undo();
      scene.Paint();
    }
    state.ResumeTiming();
    switch (phase) {
      case Phase::Do: step(); break;
      case Phase::Undo: undo(); break;
      case Phase::Redo: failed = failed || session.Redo() != S_OK; break;
    }
    state.PauseTiming();
    if (phase != Phase::Undo) undo();
    state.ResumeTiming();
  }
  if (failed) state.SkipWithError("a command made no step, or an undo or redo failed");
  state.counters["per_member"] =
      benchmark::Counter(static_cast<double>(state.range(0)),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Do(benchmark::State& state, const Command& command, bool memberLinks) {
  Run(state, command, Phase::Do, memberLinks);
}
void BM_Undo(benchmark::State& state, const Command& command, bool memberLinks) {
  Run(state, command, Phase::Undo, memberLinks);
}
void BM_Redo(benchmark::State& state, const Command& command, bool memberLinks) {
  Run(state, command, Phase::Redo, memberLinks);
}

void BM_TenPresses(benchmark::State& state) {
  const bool lockout = state.range(1) != 0;
  Scene scene(static_cast<int>(state.range(0)), Links::Members);
  if (scene.group.IsNull()) {
    state.SkipWithError("no group");
    return;
  }
  SRepSession& session = *scene.session;
  const HWND window = scene.view->GetSafeHwnd();
  auto presses = [&] {
    for (int i = 0; i < 10; ++i) ::SendMessageW(window, WM_KEYDOWN, i % 2 ? VK_UP : VK_LEFT, 1);
  };
  bool failed = false;
  for (auto _ : state) {
    state.PauseTiming();
    scene.SelectGroup();
    const int steps = session.GetUndoCount();
    state.ResumeTiming();
    if (lockout) {
      SRepLockoutContext lock(static_cast<ISRepSession*>(&session));
      presses();
      failed = failed || lock.Apply() != S_OK;
    } else {
      presses();
    }
    state.PauseTiming();
    failed = failed || session.GetUndoCount() != steps + (lockout ? 1 : 10);
    while (session.GetUndoCount() > steps) failed = failed || session.Undo() != S_OK;
    state.ResumeTiming();
  }
  if (failed) state.SkipWithError("the presses made other steps than asked, or an undo failed");
  state.counters["per_member"] =
      benchmark::Counter(static_cast<double>(state.range(0)),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TenPresses)->ArgsProduct({{1000, 10000}, {0, 1}})->ArgNames({"", "lockout"})->Unit(benchmark::kMillisecond);

#define GROUPFORMAT_BENCH(fn, name, command)  \
  BENCHMARK_CAPTURE(fn, name, command, false) \
      ->ArgsProduct({{1000, 10000}, {0, 1}})  \
      ->ArgNames({"", "linked"})              \
      ->Unit(benchmark::kMillisecond);        \
  BENCHMARK_CAPTURE(fn, name, command, true)  \
      ->ArgsProduct({{1000, 10000}, {1}})     \
      ->ArgNames({"", "member_links"})        \
      ->Unit(benchmark::kMillisecond)
#define GROUPFORMAT_ALL(name, command)        \
  GROUPFORMAT_BENCH(BM_Do, name, command);   \
  GROUPFORMAT_BENCH(BM_Undo, name, command); \
  GROUPFORMAT_BENCH(BM_Redo, name, command)
GROUPFORMAT_ALL(shadow, kShadow);
GROUPFORMAT_ALL(shadow_colour, kShadowColour);
GROUPFORMAT_ALL(pen_width, kPenWidth);
GROUPFORMAT_ALL(fill, kFill);
GROUPFORMAT_ALL(font, kFont);
GROUPFORMAT_ALL(bold, kBold);
GROUPFORMAT_ALL(delete, kDelete);

}  // namespace
