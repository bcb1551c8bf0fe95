// The lasso and the grabber: building, selecting and deleting their
// outline, and the presses that resize it, drag it or start a new rubber
// band.
#include "sym/tools/symtoollasso.h"

#include <new>

#include "kvcore/sexception.h"
#include "kvcore/stoolbar.h"
#include "kvrep/srepobject.h"
#include "kvrep/srepsession.h"
#include "sym/composite/symcomposite.h"
#include "sym/diagram/symview.h"
#include "sym/foundation/sdsym.h"
#include "sym/symbol/symbase.h"
#include "sym/symbol/symcoll.h"
#include "sym/symbol/symintfselection.h"
#include "sym/tools/symtoolhost.h"

// Puts one temporary composite around several symbols, so that the selection's drag and the
// pointer's resize capture treat them as a single symbol. Both tools build it with NewOutline,
// store and select it with KeepAndSelect and remove it with DeleteOutline; they differ in what
// they wrap and when. The lasso works in a cycle: a press off its outline deletes it and runs a
// band capture, whose drop wraps what is selected by then. The grabber wraps on activation and
// keeps that outline until Disactivate. Both delete the outline before SSymToolBase::Disactivate,
// while GetView still gives the window.
KV_IMPLEMENT_DYNCREATE(SSymToolLasso, SSymToolPointer);
KV_IMPLEMENT_DYNCREATE(SSymToolGrabber, SSymToolPointer);

namespace {

ISSymSelection* SelectionOf(ISSymToolHost* view) { return view ? view->GetHostSelection() : nullptr; }

void ClearOf(ISSymToolHost* view) {
  if (ISSymSelection* selection = SelectionOf(view)) selection->Clear(1);
}

// A new outline (counted) over the diagram's top-level symbols that `take`
// accepts, in the diagram's order, each once; empty when none is taken.
template <class Take>
SComWrap<ISSymbol> NewOutline(SSymView* window, ISRepSession* session, Take take, const char* function) {
  ISSymDiagram* diagram = window ? window->GetDiagramPtr() : nullptr;
  if (!diagram) return SComWrap<ISSymbol>();
  SSymCollection members;
  ISRepClassCol* col = nullptr;
  if (SUCCEEDED(diagram->GetSymbols(&col)) && col) {
    for (LONG i = 0, n = col->GetCount(); i < n; ++i) {
      SComOut<ISRepObject> object;
      // An item that cannot be fetched is skipped, not treated as an error; the same goes for an
      // object that is no symbol, which leaves the wrap below null.
      if (FAILED(col->Item(i, &object)) || !object) continue;
      SComWrap<ISSymbol> symbol(object.Get());
      if (!symbol.IsNull() && !members.Contains(symbol) && take(symbol.Get())) members.Add(symbol);
    }
    col->Release();
  }
  if (members.GetCount() == 0) return SComWrap<ISSymbol>();
  SSymComposite* outline = nullptr;
  try {
    // A failed allocation is turned into null here, so that it leaves as the one SEOutOfMemory
    // below, which carries the calling method's name.
    outline = new SSymComposite(members, session);
  } catch (const std::bad_alloc&) {
    outline = nullptr;
  }
  if (!outline) throw SEOutOfMemory(function, "sym/tools/symtoollasso", __LINE__);
  return SComWrap<ISSymbol>(outline->Sym());
}

// Makes `made` the tool's outline in place of the former one and selects
// it, the window's repaint on collection changes suspended meanwhile.
void KeepAndSelect(ISSymToolHost* view, SComWrap<ISSymbol>& outline, const SComWrap<ISSymbol>& made) {
  SSymToolViewState suspended;
  suspended.Bind(view);
  // Stored before it is selected, so that GetOutline already answers with the new outline while
  // Add runs.
  outline = made;
  if (ISSymSelection* selection = SelectionOf(view)) selection->Add(outline, 1);
}

// Deletes the tool's outline: the composite lets go of its members, which
// stay as they are. A temporary object's deletion is no change of the
// document: the session's modified flag is put back.
void DeleteOutline(ISSymToolHost* view, SComWrap<ISSymbol>& outline) {
  if (outline.IsNull()) return;
  SSymToolViewState suspended;
  suspended.Bind(view);
  // This second reference keeps the composite alive until the end of the function, while the
  // tool's own is emptied first: during Delete the tool already has no outline.
  SComWrap<ISSymbol> going = outline;
  outline.Reset();
  if (ISRepObject* object = SSymGetRepObject(going)) {
    SComOut<ISRepSession> session;
    object->GetSession(&session);
    // Read before Delete, which may raise the flag. An unmodified session gets FALSE back, and one
    // with real changes keeps TRUE.
    const BOOL modified = session ? session->IsModified() : FALSE;
    object->Delete();
    if (session) session->SetModified(modified);
  }
}

// The same object, by pointer or by identity.
bool IsOutline(ISSymbol* hit, ISSymbol* outline) {
  if (!hit || !outline) return false;
  // Two different interface pointers can belong to one object, so unequal pointers are compared by
  // identity as well.
  return hit == outline || SRepAreSameObjects(hit, outline);
}

// Returns 0 without a window and leaves *cursor alone; otherwise returns 1 with the tool's own
// cursor, whatever lies under the pointer. `cursor` may be null.
int ToolCursor(ISSymToolHost* view, HCURSOR own, HCURSOR* cursor) {
  if (!view) return 0;
  if (cursor) *cursor = own;
  return 1;
}

}  // namespace

// ---- the lasso -----------------------------------------------------------------------------------

SSymToolLasso::SSymToolLasso() : SSymToolLasso(SSymGetModuleState()) {}

SSymToolLasso::SSymToolLasso(SModuleState* module) { SSymToolBase::SetCursor(CursorId, module); }

// Only lets go of the reference. Deleting the composite and emptying the selection need the window
// and belong to Disactivate.
SSymToolLasso::~SSymToolLasso() { m_outline.Reset(); }

void SSymToolLasso::Activate(ISSymToolHost* view) {
  // Returns before any state is touched, so a double-click leaves a present outline and its
  // selection as they are.
  if (!view || SToolBar::IsButtonDblClicked()) return;
  m_nCaptureMode = CaptureNone;
  SSymToolBase::Activate(view);
  ISSymSelection* selection = SelectionOf(view);
  // Must follow the base's Activate, because CreateSymbol finds the window and the selection
  // through GetView.
  if (selection && selection->GetCount() > 0) CreateSymbol();
}

void SSymToolLasso::Disactivate() {
  SSymView* window = GetDiagramView();
  if (!window) return;
  {
    // The inner block ends the lock before the base stops serving the window.
    SSymView::LockCanvas lock(window);
    DeleteSymbol();
  }
  SSymToolBase::Disactivate();
}

int SSymToolLasso::SetCursor(const SSymPoint&, SMouseFlags, HCURSOR* cursor) {
  return ToolCursor(GetView(), GetCursor(), cursor);
}

void SSymToolLasso::CreateSymbol() {
  ISSymToolHost* view = GetView();
  SSymView* window = GetDiagramView();
  ISSymSelection* selection = SelectionOf(view);
  if (!window || !selection) return;
  SSymView::LockCanvas lock(window);
  // The predicate asks the live selection about each symbol, so the selection may be emptied only
  // after the outline is built. With A, B and C selected, the outline takes all three, and the
  // selection then goes from three entries to one, the outline.
  SComWrap<ISSymbol> made = NewOutline(
      window, GetSession(), [selection](ISSymbol* s) { return selection->Contains(s); },
      "void __thiscall SSymToolLasso::CreateSymbol(void)");
  // Nothing of the diagram selected (rows of a grid, say): nothing to wrap.
  if (made.IsNull()) return;
  selection->Clear(1);
  KeepAndSelect(view, m_outline, made);
}

void SSymToolLasso::DeleteSymbol() {
  ISSymToolHost* view = GetView();
  SSymView* window = GetDiagramView();
  if (!window) return;
  SSymView::LockCanvas lock(window);
  // The selection goes first, so that it no longer holds the outline when that is deleted. Without
  // an outline this only empties the selection.
  ClearOf(view);
  DeleteOutline(view, m_outline);
}

void SSymToolLasso::MouseLBtnDown(const SSymPoint& point, SMouseFlags) {
  ISSymToolHost* view = GetView();
  SSymView* window = GetDiagramView();
  if (!window) return;
  int part = -1;
  ISSymbol* hit = window->HitTest(point, 1, &part);
  // With no outline yet IsOutline is false, so such a press goes straight to the rubber band. On
  // the outline, `part` is the handle hit, or negative when the press missed the handles.
  if (IsOutline(hit, m_outline)) {
    if (part < 0) {
      view->DragSelection(point);
      return;
    }
    // The capture finds the symbol to resize in m_pDragSym, which is set only for the length of
    // this call.
    m_pDragSym = m_outline;
    RunCapture(CaptureResize, 1);
    m_pDragSym = nullptr;
    return;
  }
  // The old outline has to be gone before the band starts: CaptureDrop wraps a new selection only
  // while m_outline is null.
  DeleteSymbol();
  m_pressPoint = point;
  RunCapture(CaptureBand, 1);
}

void SSymToolLasso::MouseRBtnDown(const SSymPoint&, SMouseFlags) {}

void SSymToolLasso::MouseRBtnUp(const SSymPoint&, SMouseFlags) {
  if (GetView()) GetView()->FlipTools();
}

// The base goes first, because its drop settles what is selected. A band that caught four symbols
// leaves a count of 4 and no outline, so they are wrapped; after a resize the outline still
// exists, and the null test keeps it from being wrapped in another one.
void SSymToolLasso::CaptureDrop(SMouseFlags flags, const SSymPoint& point) {
  SSymToolPointer::CaptureDrop(flags, point);
  ISSymSelection* selection = SelectionOf(GetView());
  if (selection && selection->GetCount() > 0 && m_outline.IsNull()) CreateSymbol();
}

// ---- the grabber ---------------------------------------------------------------------------------

SSymToolGrabber::SSymToolGrabber() : SSymToolGrabber(SSymGetModuleState()) {}

SSymToolGrabber::SSymToolGrabber(SModuleState* module) { SSymToolBase::SetCursor(CursorId, module); }

SSymToolGrabber::~SSymToolGrabber() { m_outline.Reset(); }

void SSymToolGrabber::Activate(ISSymToolHost* view) {
  if (!view) return;
  // Tested before the base's Activate, so a double-click only zooms and builds no second outline.
  if (SToolBar::IsButtonDblClicked()) {
    view->ShowAll();
    return;
  }
  m_nCaptureMode = CaptureNone;
  SSymToolBase::Activate(view);
  // KeepAndSelect adds to the selection, so it is emptied here to leave the outline as the only
  // selected symbol.
  ClearOf(view);
  SSymView* window = GetDiagramView();
  // What the user could not select by clicking is not wrapped either.
  SComWrap<ISSymbol> made = NewOutline(
      window, GetSession(), [](ISSymbol* s) { return !s->IsProtected() && !s->IsHidden(); },
      "void __thiscall SSymToolGrabber::Activate(class SSymViewEdit *)");
  // With nothing to wrap the tool is still active, with an empty selection and a null m_outline.
  if (!made.IsNull()) KeepAndSelect(view, m_outline, made);
}

// Unlike the lasso's, this also runs to the end without a window: the outline is deleted and the
// base is told in either case.
void SSymToolGrabber::Disactivate() {
  ISSymToolHost* view = GetView();
  if (view) ClearOf(view);
  DeleteOutline(view, m_outline);
  SSymToolBase::Disactivate();
}

int SSymToolGrabber::SetCursor(const SSymPoint&, SMouseFlags, HCURSOR* cursor) {
  return ToolCursor(GetView(), GetCursor(), cursor);
}

void SSymToolGrabber::MouseLBtnDown(const SSymPoint& point, SMouseFlags) {
  ISSymToolHost* view = GetView();
  SSymView* window = GetDiagramView();
  if (!window) return;
  int part = -1;
  ISSymbol* hit = window->HitTest(point, 1, &part);
  if (!hit) return;
  if (part >= 0) {
    // The symbol resized is the one hit, with no test that it is the outline.
    m_pDragSym = hit;
    RunCapture(CaptureResize, 1);
    m_pDragSym = nullptr;
    return;
  }
  // Moves what is selected, which need not be the symbol under the pointer.
  view->DragSelection(point);
}

void SSymToolGrabber::MouseRBtnDown(const SSymPoint&, SMouseFlags) {}

void SSymToolGrabber::MouseRBtnUp(const SSymPoint&, SMouseFlags) {
  if (GetView()) GetView()->FlipTools();
}
