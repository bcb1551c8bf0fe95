// The editing window's side of the tool protocol: switching tools, the
// flip between the pointer tool and the last other tool, the trackers the
// window makes for its tools, the mouse passed on to the current tool, and
// the site through which the tools reach the window.
#include <new>

#include "kvcore/sexception.h"
#include "kvcore/stoolbar.h"
#include "sym/edit/symviewedit.h"
#include "sym/symbol/symintfformat.h"
#include "sym/symbol/symintfsymbol.h"
#include "sym/tools/symtool.h"
#include "sym/tools/symtoolstd.h"
#include "sym/tools/symtoolview.h"
#include "sym/tools/symtrackerpoly.h"
#include "win/wininput.h"
#include "win/winuser.h"

// ---- switching tools -------------------------------------------------------------------------------

void SSymViewEdit::SetTool(const SClassInfo* record, unsigned long parameter) {
  // The tool pushed out of the previous place, unless it fills another.
  auto dropPrevious = [this] {
    // After OnToolFlip has left the default tool, the current and previous places name the same
    // object, so both comparisons are needed: without them the delete would destroy a tool that is
    // still in use.
    if (m_pPreviousTool && m_pPreviousTool != m_pDefaultTool && m_pPreviousTool != m_pCurrentTool)
      delete m_pPreviousTool;
    m_pPreviousTool = nullptr;
  };
  // A null record asks for the default tool. The tail below the branches is reached only by a
  // toolbar double-click on the tool that is already current; a request for a different tool
  // returns from its own branch.
  bool doubleClick = SToolBar::IsButtonDblClicked() != 0;
  if (!record) {
    if (m_pCurrentTool != m_pDefaultTool) {
      dropPrevious();
      m_pPreviousTool = m_pCurrentTool;
      if (m_pPreviousTool) m_pPreviousTool->Disactivate();
      m_pCurrentTool = m_pDefaultTool;
      if (m_pCurrentTool) m_pCurrentTool->Activate(this);
      return;
    }
    if (!doubleClick) return;
  } else if (m_pCurrentTool && m_pCurrentTool->GetClassInfo() == record) {
    if (!doubleClick) {
      m_pCurrentTool->SetToolParam(parameter);
      return;
    }
  } else {
    // A record without a creation function, or of a class that is no tool,
    // leaves the tools as they are.
    SSymToolBase* made = nullptr;
    // A previous tool of the wanted class is swapped back in, so its object and the state it holds
    // are used again instead of a new one.
    const bool swapBack = m_pPreviousTool && m_pPreviousTool->GetClassInfo() == record;
    if (!swapBack) {
      SObject* object = record->CreateObject();
      // The cast also yields null when CreateObject gave null, and deleting null does nothing, so
      // one test covers both failures. It stands before the first change to the tools.
      made = dynamic_cast<SSymToolBase*>(object);
      if (!made) {
        delete object;
        return;
      }
    }
    if (m_pCurrentTool && m_pCurrentTool != m_pDefaultTool) m_pCurrentTool->Disactivate();
    if (swapBack) {
      std::swap(m_pCurrentTool, m_pPreviousTool);
    } else {
      // This must run while m_pCurrentTool still names the tool being left: when both places hold
      // that tool, the comparison spares it and it lives on as the previous one.
      dropPrevious();
      m_pPreviousTool = m_pCurrentTool;
      m_pCurrentTool = made;
    }
    // The parameter is set first so that Activate already finds it.
    m_pCurrentTool->SetToolParam(parameter);
    m_pCurrentTool->Activate(this);
    return;
  }
  // A toolbar double-click: the current tool sees it, then the previous
  // tool comes back and keeps the selection.
  if (m_pCurrentTool) m_pCurrentTool->Activate(this);
  // Cleared so that the next SetTool call does not take the same double-click for its own.
  SToolBar::ClearButtonDblClick();
  // With the line tool current and the pointer tool previous, a double-click on the line button
  // ends with the pointer tool current and the line tool previous. When both places name one tool
  // there is nothing to return to.
  if (m_pPreviousTool && m_pPreviousTool != m_pCurrentTool) {
    if (m_pCurrentTool) m_pCurrentTool->Disactivate();
    std::swap(m_pCurrentTool, m_pPreviousTool);
    // The flag is static, shared by the tools, so it is raised for this one activation only and
    // lowered right after it.
    SSymToolBase::SetRestoreTool(1);
    m_pCurrentTool->Activate(this);
    SSymToolBase::SetRestoreTool(0);
  }
}

// Leaving the default tool does not empty the previous place. With pointer P and line tool L,
// starting from current L and previous P, one flip gives P and L, the next L and L, the next P and
// L again.
void SSymViewEdit::OnToolFlip() {
  if (!m_pPreviousTool || m_bFlipLocked) return;
  if (m_pCurrentTool != m_pDefaultTool) {
    SSymToolBase* left = m_pCurrentTool;
    if (left) left->Disactivate();
    // The tool being left is never the one deleted; it becomes the previous tool. A current tool
    // can therefore ask for the flip from its own mouse handler, through site.flipTools, and still
    // exist when the call returns.
    if (m_pPreviousTool != m_pDefaultTool && m_pPreviousTool != left) delete m_pPreviousTool;
    m_pPreviousTool = left;
    m_pCurrentTool = m_pDefaultTool;
  } else {
    m_pCurrentTool = m_pPreviousTool;
  }
  // Both directions of the flip drop the selection before the new tool starts, unlike the toolbar
  // double-click in SetTool.
  ClearSelection();
  if (m_pCurrentTool) m_pCurrentTool->Activate(this);
}

// ---- the tool commands -------------------------------------------------------------------------------

const SClassInfo* SSymViewEdit::GetToolRecord(UINT id) {
  // Indexed by command id, so the order must follow the ids: CmdToolFirst gives the lasso,
  // CmdToolFirst + 8 the line tool. A new tool needs its record at the matching place and
  // CmdToolLast moved with it.
  static const SClassInfo* const records[] = {
      &SSymToolLasso::__clsinf,     &SSymToolGrabber::__clsinf,   &SSymToolZoomIn::__clsinf,
      &SSymToolZoomOut::__clsinf,   &SSymToolProperties::__clsinf, &SSymToolDelete::__clsinf,
      &SSymToolRectangle::__clsinf, &SSymToolEllipse::__clsinf,   &SSymToolLine::__clsinf,
      &SSymToolArc::__clsinf,       &SSymToolPolyline::__clsinf,  &SSymToolPolygon::__clsinf,
      &SSymToolRoundRect::__clsinf, &SSymToolText::__clsinf,
  };
  return id >= CmdToolFirst && id <= CmdToolLast ? records[id - CmdToolFirst] : nullptr;
}

void SSymViewEdit::OnToolBasic(UINT id) {
  // The test matters because SetTool reads a null record as a request for the default tool; an id
  // outside the range must not cause that switch.
  if (const SClassInfo* record = GetToolRecord(id)) SetTool(record, 0);
}

void SSymViewEdit::OnUpdateToolPointer(SCmdUI* ui) {
  if (!ui) return;
  ui->Enable(TRUE);
  // Compared by object, since the default tool is one fixed instance; the other tool buttons are
  // compared by class, as their objects come and go.
  ui->SetCheck(m_pCurrentTool && m_pCurrentTool == m_pDefaultTool ? 1 : 0);
}

void SSymViewEdit::OnUpdateToolBasic(SCmdUI* ui) {
  if (!ui) return;
  ui->Enable(TRUE);
  const SClassInfo* record = GetToolRecord(ui->m_nID);
  ui->SetCheck(record && m_pCurrentTool && m_pCurrentTool->GetClassInfo() == record ? 1 : 0);
}

// ---- trackers --------------------------------------------------------------------------------------

SSymTrackerMover* SSymViewEdit::CreateTrackerMove(const SSymPoint& point, const SSymRect& rect) {
  // The tracker is not stored here, so the caller takes it over. The point is passed on as it is,
  // while the sizing and polygon trackers get it snapped to the grid.
  auto* tracker = new (std::nothrow) SSymTrackerMover(&m_canvas, point, rect);
  if (!tracker)
    throw SEOutOfMemory("SSymTrackerMover* SSymViewEdit::CreateTrackerMove(const SSymPoint&, const SSymRect&)",
                        "sym/edit/symviewtools", __LINE__);
  return tracker;
}

SSymTrackerSizer* SSymViewEdit::CreateTrackerSize(ISSymbol* symbol, const SSymPoint& point, int handle) {
  if (!symbol) return nullptr;
  SComWrap<ISSymCustomShape> keep(symbol);
  // Null is a normal answer here, for a missing symbol or one that keeps its size, and callers
  // must expect it. A symbol without ISSymCustomShape is sized with no restriction.
  if (!keep.IsNull() && keep->GetKeepSize()) return nullptr;
  const int proportions = !keep.IsNull() && keep->GetKeepAspect() ? 1 : 0;
  const unsigned int mode = !keep.IsNull() && keep->GetKeepCenter() ? unsigned(SSymTrackerSizer::ModeKeepCenter) : 0u;
  auto* tracker = new (std::nothrow)
      SSymTrackerSizer(&m_canvas, SnapToGrid(point), symbol->GetClipRect(0, 0), handle, proportions, mode);
  if (!tracker)
    throw SEOutOfMemory("SSymTrackerSizer* SSymViewEdit::CreateTrackerSize(ISSymbol*, const SSymPoint&, int)",
                        "sym/edit/symviewtools", __LINE__);
  return tracker;
}

SSymTrackerPoly* SSymViewEdit::CreateTrackerPoly(ISSymPolyline* symbol, int vertex, const SSymPoint& point,
                                                 int control) {
  if (!symbol) return nullptr;
  SSymListPt points;
  if (FAILED(symbol->GetListPt(points))) return nullptr;
  // Supporting ISSymBrush is what marks the shape as filled for the tracker; the brush itself is
  // not read.
  SComWrap<ISSymBrush> filled(symbol);
  auto* tracker = new (std::nothrow)
      SSymTrackerPoly(&m_canvas, points, vertex, SnapToGrid(point), symbol, filled.IsNull() ? 0 : 1, control);
  if (!tracker)
    throw SEOutOfMemory("SSymTrackerPoly* SSymViewEdit::CreateTrackerPoly(ISSymPolyline*, int, const SSymPoint&, int)",
                        "sym/edit/symviewtools", __LINE__);
  return tracker;
}

// ---- the mouse -------------------------------------------------------------------------------------

void SSymViewEdit::OnMouseMove(UINT flags, POINT pt) {
  SSymView::OnMouseMove(flags, pt);
  // Converted once, before the tool runs, so the tool and DrawSwimSelection work with the same
  // diagram point.
  const SSymPoint p = m_canvas.DPtoVP(pt);
  if (m_pCurrentTool) m_pCurrentTool->MouseMove(p, SMouseFlags(flags));
  DrawSwimSelection(p);
}

void SSymViewEdit::OnLButtonDown(UINT flags, POINT pt) {
  m_bLeftPressed = 1;
  if (m_pCurrentTool) m_pCurrentTool->MouseLBtnDown(m_canvas.DPtoVP(pt), SMouseFlags(flags));
}

void SSymViewEdit::OnLButtonUp(UINT flags, POINT pt) {
  if (m_pCurrentTool) m_pCurrentTool->MouseLBtnUp(m_canvas.DPtoVP(pt), SMouseFlags(flags));
}

void SSymViewEdit::OnLButtonDblClk(UINT flags, POINT pt) {
  if (m_pCurrentTool) m_pCurrentTool->MouseLBtnDblClk(m_canvas.DPtoVP(pt), SMouseFlags(flags));
}

void SSymViewEdit::OnRButtonDown(UINT flags, POINT pt) {
  if (m_pCurrentTool) m_pCurrentTool->MouseRBtnDown(m_canvas.DPtoVP(pt), SMouseFlags(flags));
}

void SSymViewEdit::OnRButtonUp(UINT flags, POINT pt) {
  if (m_pCurrentTool) m_pCurrentTool->MouseRBtnUp(m_canvas.DPtoVP(pt), SMouseFlags(flags));
  // Unlocked only after the tool has seen the release. The release that ends a right double-click
  // therefore still finds the flip locked, and the next right click can flip again.
  m_bFlipLocked = 0;
}

void SSymViewEdit::OnRButtonDblClk(UINT flags, POINT pt) {
  if (m_pCurrentTool) m_pCurrentTool->MouseRBtnDblClk(m_canvas.DPtoVP(pt), SMouseFlags(flags));
  m_bFlipLocked = 1;
}

BOOL SSymViewEdit::OnSetCursor(SWnd* wnd, UINT hitTest, UINT message) {
  if (wnd == this && LRESULT(hitTest) == HTCLIENT && m_pCurrentTool) {
    POINT at{};
    // The message carries no position, so the cursor is asked for it, in screen coordinates. When
    // the tool answers 0, the base class chooses the cursor.
    GetCursorPos(&at);
    ::ScreenToClient(m_hWnd, &at);
    HCURSOR cursor = nullptr;
    if (m_pCurrentTool->SetCursor(m_canvas.DPtoVP(at), SMouseFlags(), &cursor)) {
      ::SetCursor(cursor);
      return TRUE;
    }
  }
  return SSymView::OnSetCursor(wnd, hitTest, message);
}

// ---- in-place editing and the status bar -------------------------------------------------------

namespace {
// The window's own reading of "EditInPlace".
int g_nViewEditInPlace = 0;
// The reading of the in-place command (F2).
int g_nViewEditInPlaceCmd = 0;
}  // namespace

void SSymViewEdit::OnTimer(UINT_PTR id) {
  if (id != TimerEditInPlace) {
    SSymView::OnTimer(id);
    return;
  }
  ::KillTimer(m_hWnd, TimerEditInPlace);
  // The timer would repeat, so it is stopped before editing starts. The selection may have changed
  // since it was set, hence the new check for exactly one symbol.
  m_bLongClick = 0;
  if (m_pSelection->GetCount() == 1) EnableEditInPlace(m_pSelection->GetAt(0), m_currentPoint);
}

int SSymViewEdit::EnableEditInPlace(ISSymbol* symbol, const SSymPoint& point) {
  if (!SSymIsEditInPlaceOn(g_nViewEditInPlace) || !symbol) return 0;
  SComWrap<ISSymbol> held(symbol);  // the editor may change the selection
  return SSymStartEditInPlace(this, symbol, point, nullptr);
}

void SSymViewEdit::OnEditInPlace() {
  if (!SSymIsEditInPlaceOn(g_nViewEditInPlaceCmd) || m_pSelection->GetCount() != 1) return;
  // Unlike the timer's path, the command calls the symbol's own editor directly and passes no
  // point; a symbol without that interface is left alone.
  SComWrap<ISSymEditInPlace> editor(m_pSelection->GetAt(0));
  if (!editor.IsNull()) editor->EditInPlace(this);
}

void SSymViewEdit::ShowStatusBarText(ISSymbol* symbol) {
  if (!m_hWnd) return;
  const DWORD pos = GetMessagePos();
  // The macros sign-extend each 16-bit half, so a monitor left of the primary one works: a low
  // word of 0xFFF6 becomes x = -10.
  POINT at{GET_X_LPARAM(LPARAM(pos)), GET_Y_LPARAM(LPARAM(pos))};
  ::ScreenToClient(m_hWnd, &at);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  if (at.x < client.left || at.x >= client.right || at.y < client.top || at.y >= client.bottom) return;
  if (!symbol) symbol = HitTest(m_canvas.DPtoVP(at), 0, nullptr);
  SString text;
  SComWrap<ISSymTooltip> tip(symbol);
  // An empty text is still sent on, so that moving to a place without a tooltip wipes the previous
  // one.
  if (tip.IsNull() || !tip->GetTooltip(text)) text = SString();
  if (m_pShellView) m_pShellView->SetStatusBarText(text);
}

// ---- the site the tools reach the window through -----------------------------------------------

namespace {
// The tools call the window through this table of functions, each taking the window first. The
// global below exists for its constructor, which installs the table during start-up.
struct ToolViewSiteInstaller {
  ToolViewSiteInstaller() {
    SSymToolViewSite site;
    site.view = [](SSymViewEdit* v) -> SSymView* { return v; };
    site.clearSelection = [](SSymViewEdit* v) { v->ClearSelection(); };
    site.selectSymbol = [](SSymViewEdit* v, ISSymbol* symbol, int exclusive) { v->SelectSymbol(symbol, exclusive); };
    site.selectionContains = [](SSymViewEdit* v, ISSymbol* symbol) { return v->SelectionContains(symbol); };
    // What the pointer tool's clicks, hover and cursors ask.
    site.selection = [](SSymViewEdit* v) -> ISSymSelection* { return v->GetSelection(); };
    site.unselect = [](SSymViewEdit* v, ISSymbol* symbol, int draw) { v->GetSelection()->Remove(symbol, draw); };
    site.selectAll = [](SSymViewEdit* v) { v->OnSelectAll(); };
    site.canSelect = [](SSymViewEdit* v, ISSymbol* symbol) { return v->CanSelect(symbol); };
    site.scale = [](SSymViewEdit* v) { return v->GetScale(); };
    site.closeCompView = [](SSymViewEdit* v) {
      SSymView* comp = v->GetCompView();
      if (!comp) return;
      // The window forgets the view before it is taken apart, so code that runs during
      // DestroyWindow no longer finds it through GetCompView.
      v->SetCompView(nullptr);
      comp->SetDiagram(nullptr);
      if (comp->GetSafeHwnd()) comp->DestroyWindow();
    };
    site.showStatusText = [](SSymViewEdit* v, ISSymbol* symbol) { v->ShowStatusBarText(symbol); };
    site.isEditArmed = [](SSymViewEdit* v) { return v->IsLongClick(); };
    site.setEditArmed = [](SSymViewEdit* v, int armed) { v->SetLongClick(armed); };
    site.setEditPoint = [](SSymViewEdit* v, const SSymPoint& point) { v->SetCurrentPoint(point); };
    site.dragSelection = [](SSymViewEdit* v, const SSymPoint& p) { return v->DragSelection(p); };
    site.flipTools = [](SSymViewEdit* v) { v->OnToolFlip(); };

    // What its captures ask.
    site.snapToGrid = [](SSymViewEdit* v, const SSymPoint& p) { return v->SnapToGrid(p); };
    site.createTrackerSize = [](SSymViewEdit* v, ISSymbol* symbol, const SSymPoint& p, int handle) {
      return v->CreateTrackerSize(symbol, p, handle);
    };
    site.createTrackerPoly = [](SSymViewEdit* v, ISSymPolyline* symbol, int vertex, const SSymPoint& p, int control) {
      return v->CreateTrackerPoly(symbol, vertex, p, control);
    };

    SSymSetToolViewSite(site);
  }
  // An empty table replaces the functions when the global is destroyed.
  ~ToolViewSiteInstaller() { SSymSetToolViewSite(SSymToolViewSite{}); }
} g_toolViewSiteInstaller;
}  // namespace
