// Placing the diagram on printed pages: fitting its symbols to a grid of
// pages, centring them on the pages they cover, moving them all at once.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "kvcore/smodulestate.h"
#include "kvrep/srepsession.h"
#include "sym/diagram/symdiagram.h"
#include "sym/foundation/sdsym.h"
#include "sym/edit/symprintports.h"
#include "sym/edit/symselection.h"
#include "sym/edit/symviewedit.h"
#include "sym/render/symcanv.h"

namespace {
using RepObjWrap = SComWrap<ISRepObject, &IID_ISRepObject>;

// The sum is taken in 64 bits, so two large coordinates of the same sign can't overflow. Halves
// are cut toward zero: Mid(-3, 0) is -1.
LONG Mid(LONG a, LONG b) { return static_cast<LONG>((static_cast<long long>(a) + b) / 2); }
// Both edges count, so x from 0 to 99 is 100 wide and a single point is 1. The order of the edges
// does not matter.
long long Width(const SSymRect& r) { return std::llabs(static_cast<long long>(r.x2) - r.x1) + 1; }
long long Height(const SSymRect& r) { return std::llabs(static_cast<long long>(r.y1) - r.y2) + 1; }

// One undo step on the diagram while it lives, when asked for.
std::unique_ptr<SRepCreateContext> StepOn(ISSymDiagram* diagram, int undoable) {
  if (!undoable || !diagram) return nullptr;
  RepObjWrap object(diagram);
  return object.IsNull() ? nullptr : std::make_unique<SRepCreateContext>(object.Get(), 0, 1, 0);
}

// The page area: a grid of pages centred on the origin, one page centred
// on (0, 0), extra pages to the right and to the top when their number is
// odd (halves truncated toward zero).
struct PageArea {
  long long left, right, bottom, top;
};

// k is the number of pages on the left, and the rest go to the right. With paper 2100 wide, two
// pages give k = 0 and -1050 to 3150; three give k = 1 and -3150 to 3150. A count below 1 is
// treated as one page.
PageArea AreaOf(const SSymSize& paper, int across, int down) {
  PageArea a{-(paper.cx / 2), paper.cx / 2, -(paper.cy / 2), paper.cy / 2};
  if (across > 1) {
    const int k = (across - 1) / 2;
    a.left -= static_cast<long long>(k) * paper.cx;
    a.right += static_cast<long long>(across - k - 1) * paper.cx;
  }
  if (down > 1) {
    const int k = (down - 1) / 2;
    a.bottom -= static_cast<long long>(k) * paper.cy;
    a.top += static_cast<long long>(down - k - 1) * paper.cy;
  }
  return a;
}

// The smaller of the two ratios wins, so that both directions fit; 2000 units are added to the
// symbols' extent first. An area 2101 wide and symbols 2202 wide give 210100 / 4202 = 50 percent.
// A small diagram can come out above 100.
long long FitZoom(const PageArea& area, const SSymRect& symbols) {
  SSymRect r(symbols);
  r.Normalize();
  const long long areaW = area.right - area.left + 1, areaH = area.top - area.bottom + 1;
  const long long zoom = std::min(areaW * 100 / (Width(r) + 2000), areaH * 100 / (Height(r) + 2000));
  // Held within the zoom's bounds whatever the diagram stores: the zoom
  // divides the target point, so a computed 0 must never reach it.
  return std::clamp<long long>(zoom, static_cast<long long>(SSymViewEdit::MinPageScale),
                               static_cast<long long>(SSymViewEdit::MaxPageScale));
}

}  // namespace

// The move goes through the selection: it is emptied, filled with the diagram's symbols, moved and
// emptied again, so whatever was selected before is lost. With undoable 0 no step is opened here,
// and a caller that wants undo must hold its own.
void SSymViewEdit::MoveAllSymbols(const SSymSize& offset, int redraw, int undoable) {
  ISSymDiagram* diagram = GetDiagramPtr();
  if (!diagram || !m_pSelection) return;
  auto step = StepOn(diagram, undoable);
  // Declared after the step, so the lock is released before the step closes.
  LockCanvas lock(this);
  m_pSelection->Clear(0);
  SComOut<ISRepClassCol> all;
  if (diagram->GetSymbols(&all) == S_OK && all) {
    for (LONG i = 0; i < all->GetCount(); ++i) {
      SComOut<ISRepObject> o;
      if (all->Item(i, &o) != S_OK || !o) continue;
      SComWrap<ISSymbol> s(o.Get());
      if (!s.IsNull()) m_pSelection->Add(s.Get(), 0);
    }
  }
  m_pSelection->MoveBy(offset, redraw, undoable);
  m_pSelection->Clear(redraw);
  UpdateScrollBars(1);
  if (redraw && !(m_nState & StateSuspended)) InvalidateAll((m_nState & StateAllowErase) ? 1 : 0);
}

// The offset takes the middle of the symbols to the middle of the pages they cover: middles at 700
// and 1000 give a move of 300.
void SSymViewEdit::CenterInPages(int undoable) {
  ISSymDiagram* diagram = GetDiagramPtr();
  if (!diagram || diagram->GetCount() == 0) return;
  SSymRect symbols = diagram->GetClipRect();
  symbols.Normalize();
  const SSymRect pages = m_canvas.GetPaperRect(symbols);
  SSymSize offset;
  {
    LockCanvas lock(this);
    offset = SSymSize(Mid(pages.x1, pages.x2) - Mid(symbols.x1, symbols.x2),
                      Mid(pages.y1, pages.y2) - Mid(symbols.y1, symbols.y2));
  }
  MoveAllSymbols(offset, 1, undoable);
  ScaleToUsedPages();
}

void SSymViewEdit::FitToPages(int across, int down, int undoable) {
  ISSymDiagram* diagram = GetDiagramPtr();
  if (!diagram || diagram->GetCount() == 0) return;
  const SSymSize paper = m_canvas.GetPaperSize();
  if (paper.cx <= 0 || paper.cy <= 0) return;
  const PageArea area = AreaOf(paper, across, down);
  SSymRect symbols = diagram->GetClipRect();
  symbols.Normalize();
  // After Normalize y1 is the upper edge and y2 the lower one, since y grows upward.
  const bool inside = symbols.x1 >= area.left && symbols.x2 <= area.right && symbols.y2 >= area.bottom &&
                      symbols.y1 <= area.top;
  // Symbols that already fit are left alone only at 100 percent; at another scale they are fitted
  // afresh.
  if (inside && GetScale() == 100.0) return;
  const long long zoom = FitZoom(area, symbols);
  OnToolFlip();
  const LONG stored = diagram->GetScale();
  // This step spans both the move and the new scale, so they are undone together; the move below
  // is therefore called with undoable 0.
  auto step = StepOn(diagram, undoable);
  {
    LockCanvas lock(this);
    // Scaling multiplies positions by zoom / 100, so the area's middle is divided by it
    // beforehand. A middle of 1050 at 50 percent gives a target of 2100, which is shown at 1050.
    const SSymPoint target(static_cast<LONG>((area.left + area.right) / 2 * 100 / zoom),
                           static_cast<LONG>((area.bottom + area.top) / 2 * 100 / zoom));
    MoveAllSymbols(SSymSize(target.x - Mid(symbols.x1, symbols.x2), target.y - Mid(symbols.y1, symbols.y2)), 0, 0);
  }
  if (zoom != stored) diagram->SetScale(static_cast<LONG>(zoom));
  ScaleToUsedPages();
}

// A chosen fit overrides the other choices; otherwise centring and scale apply one after the
// other, each with its own undo step.
void SSymViewEdit::OnFitToPage() {
  ISSymDiagram* diagram = GetDiagramPtr();
  if (!diagram) return;
  const SSymFitToPageOpener open = SSymGetFitToPageOpener();
  if (!open) return;
  SSymFitToPageChoice dialog;
  {
    // The dialog's resources are the library's.
    SSetModuleState module(SSymGetModuleState());
    if (open(this, dialog) != IDOK) return;
  }
  if (dialog.fit) {
    FitToPages(dialog.across, dialog.down, 1);
    return;
  }
  if (dialog.center) CenterInPages(1);
  if (dialog.scale == diagram->GetScale()) return;
  const LONG zoom = std::clamp<LONG>(dialog.scale, static_cast<LONG>(MinPageScale), static_cast<LONG>(MaxPageScale));
  {
    auto step = StepOn(diagram, 1);
    diagram->SetScale(zoom);
  }
  if (!(m_nState & StateSuspended)) InvalidateAll((m_nState & StateAllowErase) ? 1 : 0);
}
