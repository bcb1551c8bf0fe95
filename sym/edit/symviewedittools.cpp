// The editing window's side of the tool protocol: switching tools, the
// flip between the pointer tool and the last other tool, the trackers the
// window makes for its tools, the mouse passed on to the current tool, and
// the site through which the tools reach the window.
#include <memory>
#include <new>
#include <utility>

#include "kvcore/sexception.h"
#include "kvcore/stoolbar.h"
#include "sym/edit/symselection.h"
#include "sym/edit/symviewedit.h"
#include "sym/foundation/sdsym.h"
#include "sym/shapes/symshapemap.h"
#include "sym/symbol/symintfowner.h"
#include "sym/symbol/symintfformat.h"
#include "sym/symbol/symintfsymbol.h"
#include "sym/tools/symtool.h"
#include "sym/tools/symtoollasso.h"
#include "sym/tools/symtoolpoly.h"
#include "sym/tools/symtoolpredef.h"
#include "sym/tools/symtoolshape.h"
#include "sym/tools/symtoolstd.h"
#include "sym/tools/symtoolutil.h"
#include "sym/tools/symtrackerpoly.h"
#include "win/wininput.h"
#include "win/winuser.h"

// ---- switching tools -------------------------------------------------------------------------------

void SSymViewEdit::SetTool(const SClassInfo* record, unsigned long parameter) {
  // The tool pushed out of the previous place, unless it fills another.
  auto dropPrevious = [this] {
    // Default, current and previous can be the same object: OnToolFlip copies the previous pointer
    // into the current one, so after a flip back both name one tool. Deleting without these tests
    // would destroy a tool still in use.
    if (m_pPreviousTool && m_pPreviousTool != m_pDefaultTool && m_pPreviousTool != m_pCurrentTool)
      delete m_pPreviousTool;
    m_pPreviousTool = nullptr;
  };
  bool doubleClick = SToolBar::IsButtonDblClicked() != 0;
  // A null record asks for the default tool. The tool left behind moves to the previous place, so
  // a flip or a double-click can bring it back.
  if (!record) {
    if (m_pCurrentTool != m_pDefaultTool) {
      dropPrevious();
      m_pPreviousTool = m_pCurrentTool;
      if (m_pPreviousTool) m_pPreviousTool->Disactivate();
      m_pCurrentTool = m_pDefaultTool;
      if (m_pCurrentTool) m_pCurrentTool->Activate(this);
      return;
    }
    // With the default tool already current, a single click has nothing to change; a double-click
    // goes on to the swap at the end.
    if (!doubleClick) return;
  } else if (m_pCurrentTool && m_pCurrentTool->GetClassInfo() == record) {
    // A second click on the current tool's own button keeps the object and hands it the new
    // parameter, without another Activate.
    if (!doubleClick) {
      m_pCurrentTool->SetToolData(parameter);
      return;
    }
  } else {
    // A record without a creation function, or of a class that is no tool,
    // leaves the tools as they are.
    SSymToolBase* made = nullptr;
    // When the previous tool already has the wanted class, it is reused and no new one is made.
    // With Line current and Arc previous, asking for Arc just exchanges the two pointers.
    const bool swapBack = m_pPreviousTool && m_pPreviousTool->GetClassInfo() == record;
    if (!swapBack) {
      // The new tool is made and checked before any member changes, so the early return leaves the
      // current tool still active.
      SObject* object = record->CreateObject();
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
      // Must run before the two assignments: it compares against the tool still current, and
      // overwriting the previous pointer first would lose the old object.
      dropPrevious();
      m_pPreviousTool = m_pCurrentTool;
      m_pCurrentTool = made;
    }
    // The parameter is set before Activate, so the tool already has it when it starts.
    m_pCurrentTool->SetToolData(parameter);
    m_pCurrentTool->Activate(this);
    return;
  }
  // A toolbar double-click: the current tool sees it, then the previous
  // tool comes back and keeps the selection.
  if (m_pCurrentTool) m_pCurrentTool->Activate(this);
  SToolBar::ClearButtonDblClick();
  // After a flip back both pointers name the same tool, and then there is nothing to swap.
  if (m_pPreviousTool && m_pPreviousTool != m_pCurrentTool) {
    if (m_pCurrentTool) m_pCurrentTool->Disactivate();
    std::swap(m_pCurrentTool, m_pPreviousTool);
    // The restore flag is static, hence shared by all tools. It is set around this one Activate
    // and reset at once, so that later activations do not count as restores.
    SSymToolBase::SetRestoreTool(1);
    m_pCurrentTool->Activate(this);
    SSymToolBase::SetRestoreTool(0);
  }
}

// Flips between the default tool and the previous one. With Line current and the default tool
// previous, the first flip makes the default current and Line previous; the second makes Line
// current and leaves it previous too. A third flip finds both pointers equal and so must not
// delete Line.
void SSymViewEdit::OnToolFlip() {
  if (g_bRBtnDblClk == 1 || !m_pPreviousTool) return;
  if (m_pCurrentTool != m_pDefaultTool) {
    SSymToolBase* left = m_pCurrentTool;
    if (left) left->Disactivate();
    if (m_pPreviousTool != m_pDefaultTool && m_pPreviousTool != left) delete m_pPreviousTool;
    m_pPreviousTool = left;
    m_pCurrentTool = m_pDefaultTool;
  } else {
    m_pCurrentTool = m_pPreviousTool;
  }
  // Unlike the double-click return in SetTool, a flip drops the selection, and does so before the
  // incoming tool is activated.
  ClearSelection();
  if (m_pCurrentTool) m_pCurrentTool->Activate(this);
}

// ---- the tool commands -------------------------------------------------------------------------------

const SClassInfo* SSymViewEdit::GetToolRecord(UINT id) {
  // Indexed by command id less CmdToolFirst, so the order must follow the ids: CmdToolFirst + 2
  // gives the zoom-in tool. A new command needs its entry at the matching place, and CmdToolLast
  // must not reach past the table.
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
  if (const SClassInfo* record = GetToolRecord(id)) SetTool(record, 0);
}

void SSymViewEdit::OnUpdateToolPointer(SCmdUI* ui) {
  if (!ui) return;
  ui->Enable(TRUE);
  // The default tool is recognised by its pointer, the others by their class record.
  ui->SetCheck(m_pCurrentTool && m_pCurrentTool == m_pDefaultTool ? 1 : 0);
}

void SSymViewEdit::OnUpdateToolBasic(SCmdUI* ui) {
  if (!ui) return;
  ui->Enable(TRUE);
  const SClassInfo* record = GetToolRecord(ui->m_nID);
  ui->SetCheck(record && m_pCurrentTool && m_pCurrentTool->GetClassInfo() == record ? 1 : 0);
}

namespace {
constexpr int kTreeType = 15;
// The offset of a new synonym before snapping.
constexpr LONG kSynonymDist = 1400;
}  // namespace

// The predefined symbols share one tool class, so choosing another symbol while that tool is
// current makes no new tool. The cursor and symbol type are therefore set after SetTool, on
// whichever tool is then current.
void SSymViewEdit::OnToolPredefinedSym(UINT id) {
  SetTool(&SSymToolPredefinedSym::__clsinf, 0);
  if (!m_pCurrentTool) return;
  SSymPictureManager::GetSymbolTypeShapeMap();
  const int command = static_cast<int>(id);
  m_pCurrentTool->SetCursor(static_cast<unsigned int>(SSymPictureManager::FindSymbolCursor(command)),
                            SSymGetModuleState());
  m_pCurrentTool->SetSymbolType(SSymPictureManager::FindSymbolType(command));
}

void SSymViewEdit::OnUpdateToolPredefinedSym(SCmdUI* ui) {
  if (!ui) return;
  SSymPictureManager::GetSymbolTypeShapeMap();
  ui->Enable(TRUE);
  // The class alone would check the button of every predefined symbol; comparing the symbol type
  // as well singles out the chosen one.
  const bool on = m_pCurrentTool && m_pCurrentTool->GetClassInfo() == &SSymToolPredefinedSym::__clsinf &&
                  m_pCurrentTool->GetSymbolType() == SSymPictureManager::FindSymbolType(static_cast<int>(ui->m_nID));
  ui->SetCheck(on ? 1 : 0);
}

// Enabled for a selection that is not empty and holds no tree. A symbol counts as a tree by its
// type number or by offering ISSymTree, and the first one found ends the loop.
void SSymViewEdit::OnUpdateNotTree(SCmdUI* ui) {
  if (!ui) return;
  bool enable = m_pSelection->GetCount() > 0;
  for (int i = 0; enable && i < m_pSelection->GetCount(); ++i) {
    ISSymbol* s = m_pSelection->GetAt(i);
    if (s && (s->GetSymbolType() == kTreeType || !SComWrap<ISSymTree>(s).IsNull())) enable = false;
  }
  ui->Enable(enable ? TRUE : FALSE);
}

// The point snapped is (1400, -1400), so the height of the returned size is normally negative: it
// is an offset, not an extent.
SSymSize SSymViewEdit::GetSynonymDefDist() {
  const SSymPoint p = SnapToGrid(SSymPoint(kSynonymDist, -kSynonymDist));
  return SSymSize(p.x, p.y);
}

// ---- trackers --------------------------------------------------------------------------------------

SSymTrackerMover* SSymViewEdit::CreateTrackerMove(const SSymPoint& point, const SSymRect& rect) {
  // The caller owns the tracker. The nothrow new yields null when memory runs out, which is turned
  // into the library's own exception, so null is never returned here.
  auto* tracker = new (std::nothrow) SSymTrackerMover(&m_canvas, SnapToGrid(point), rect);
  if (!tracker)
    throw SEOutOfMemory("void *__cdecl SSymTrackerMover::operator new(unsigned int)", "sym/h/symtrack", 150);
  return tracker;
}

SSymTrackerSizer* SSymViewEdit::CreateTrackerSize(ISSymbol* symbol, const SSymPoint& point, int handle) {
  if (!symbol) return nullptr;
  SComWrap<ISSymCustomShape> keep(symbol);
  // A shape that keeps its size gets no tracker, so callers must expect null. A symbol without
  // ISSymCustomShape is sized freely, with proportions and mode both 0.
  if (!keep.IsNull() && keep->GetKeepSize()) return nullptr;
  const int proportions = !keep.IsNull() && keep->GetKeepAspect() ? 1 : 0;
  const unsigned int mode = !keep.IsNull() && keep->GetKeepCenter() ? unsigned(SSymTrackerSizer::ModeKeepCenter) : 0u;
  auto* tracker = new (std::nothrow)
      SSymTrackerSizer(&m_canvas, SnapToGrid(point), symbol->GetClipRect(0, 0), handle, proportions, mode);
  if (!tracker)
    throw SEOutOfMemory("void *__cdecl SSymTrackerSizer::operator new(unsigned int)", "sym/h/symtrack", 184);
  return tracker;
}

SSymTrackerPoly* SSymViewEdit::CreateTrackerPoly(ISSymPolyline* symbol, int vertex, const SSymPoint& point,
                                                 int control) {
  if (!symbol) return nullptr;
  SSymListPt points;
  if (FAILED(symbol->GetListPt(points))) return nullptr;
  // Whether the symbol offers ISSymBrush decides the tracker's filled argument: 1 if it does, 0
  // for a plain line.
  SComWrap<ISSymBrush> filled(symbol);
  auto* tracker = new (std::nothrow)
      SSymTrackerPoly(&m_canvas, points, vertex, SnapToGrid(point), symbol, filled.IsNull() ? 0 : 1, control);
  if (!tracker)
    throw SEOutOfMemory("void *__cdecl SSymTrackerPoly::operator new(unsigned int)", "sym/h/symtrack", 314);
  return tracker;
}

void SSymViewEdit::CreateMyMoveTracker(const SSymPoint& point, const SSymRect& rect) {
  // Made before the old tracker is deleted: if creation throws, the window keeps the one it had.
  std::unique_ptr<SSymTrackerMover> tracker(CreateTrackerMove(point, rect));
  DeleteMoveTracker();
  m_pMyMoveTracker = std::move(tracker);
  // m_pMyMoveTracker owns the object; m_pMoveTracker merely points to the tracker in use, which
  // may belong to a tool.
  m_pMoveTracker = m_pMyMoveTracker.get();
}

void SSymViewEdit::DeleteMoveTracker() {
  // Only the window's own: a tracker a tool lent stays the tool's.
  if (!m_pMyMoveTracker) return;
  // Cleared before the reset below, or it would be left pointing at a destroyed tracker. If it
  // points to another tracker, it stays as it is.
  if (m_pMoveTracker == m_pMyMoveTracker.get()) m_pMoveTracker = nullptr;
  m_pMyMoveTracker->Hide();
  m_pMyMoveTracker.reset();
}

// ---- what the tools ask of the window -----------------------------------------------------------

ISSymSelection* SSymViewEdit::GetHostSelection() { return GetSelection(); }

void SSymViewEdit::Unselect(ISSymbol* symbol, int draw) { GetSelection()->Remove(symbol, draw); }

void SSymViewEdit::CloseCompView() {
  SSymView* comp = GetCompView();
  if (!comp) return;
  // The window forgets the view before taking it down, so nothing that runs during DestroyWindow
  // can reach it through GetCompView. The diagram is detached while the view still exists, and the
  // local pointer is not used after the window is destroyed.
  SetCompView(nullptr);
  comp->SetDiagram(nullptr);
  if (comp->GetSafeHwnd()) comp->DestroyWindow();
}

void SSymViewEdit::DeleteSelection() { GetSelection()->Delete(1); }
