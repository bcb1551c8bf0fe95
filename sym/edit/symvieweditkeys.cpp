// The keyboard of the editing window: the arrow keys move the selection by
// the grid or scroll the window, the paging keys scroll, F2 edits in place.
#include "kvcore/scomwrap.h"
#include "kvrep/srepintf.h"
#include "sym/diagram/symdisppref.h"
#include "sym/edit/symselection.h"
#include "sym/edit/symviewedit.h"
#include "sym/subobjects/symselsubsym.h"
#include "sym/subobjects/symsubgrid.h"
#include "win/winuser.h"

namespace {
constexpr UINT kKeyF2 = 0x71;
}  // namespace

void SSymViewEdit::OnKeyDown(UINT key, UINT, UINT) {
  // GetKeyState is negative while the key is down, so holding Shift makes the arrows scroll even
  // when symbols are selected.
  const bool move = GetKeyState(VK_SHIFT) >= 0 && m_pSelection->GetCount() > 0;
  auto scroll = [this](UINT message, int code) { PostMessage(message, static_cast<WPARAM>(code), 0); };
  switch (key) {
    case VK_LEFT:
      if (move) MoveSymbols(-1, 0);
      else scroll(WM_HSCROLL, SB_LINEUP);
      break;
    case VK_UP:
      // Diagram y grows upwards, so the up arrow passes +1 and the down arrow -1.
      if (move) MoveSymbols(0, 1);
      else scroll(WM_VSCROLL, SB_LINEUP);
      break;
    case VK_RIGHT:
      if (move) MoveSymbols(1, 0);
      else scroll(WM_HSCROLL, SB_LINEDOWN);
      break;
    case VK_DOWN:
      if (move) MoveSymbols(0, -1);
      else scroll(WM_VSCROLL, SB_LINEDOWN);
      break;
    case VK_PRIOR:
      scroll(WM_VSCROLL, SB_PAGEUP);
      break;
    case VK_NEXT:
      scroll(WM_VSCROLL, SB_PAGEDOWN);
      break;
    case VK_HOME:
      scroll(WM_HSCROLL, SB_PAGEUP);
      break;
    case VK_END:
      scroll(WM_HSCROLL, SB_PAGEDOWN);
      break;
    case kKeyF2:
      OnEditInPlace();
      break;
    default:
      break;
  }
}

// Takes a direction in steps, not units. The last selected symbol decides the way: a sub-object
// mark passes to a neighbouring row of its grid, anything else shifts the whole selection.
void SSymViewEdit::MoveSymbols(int dx, int dy) {
  const int count = m_pSelection->GetCount();
  ISSymDiagram* diagram = GetDiagramPtr();
  if (count == 0 || !diagram || (dx == 0 && dy == 0)) return;
  ISSymbol* last = m_pSelection->GetAt(count - 1);
  if (!last) return;
  // A diagram that may not change, or whose session is in the middle of
  // something, keeps its symbols where they are.
  SComOut<ISRepSession> session;
  GetSession(&session);
  if (session && (session->IsReadOnly() || session->IsBusy())) return;

  if (SSymSelSubSym* mark = SSymSelection::AsMark(last)) {
    // Marks step between rows only, so a sideways arrow ends here and leaves the selection as it
    // was.
    if (dy == 0) return;
    SComWrap<ISSymbol> held(last);
    // Counts down because each removal shifts the entries after it. The selection shrinks to the
    // mark even if no neighbouring row is found below.
    for (int i = m_pSelection->GetCount(); i-- > 0;)
      if (ISSymbol* s = m_pSelection->GetAt(i); s && s != last) m_pSelection->Remove(s, 0);
    ISSymbol* owner = mark->GetOwnerSymbol();
    ISRepObject* object = mark->GetObject();
    SSymSubGrid* grid = mark->GetSubGrid();
    if (!owner || !object || !grid) return;
    SSymSelSubSymData data;
    ISRepObject* next = grid->GetNeighbourRowObject(dy, object, data);
    if (!next) return;
    // The old mark goes only once a neighbour is known, so at the edge of the grid it stays
    // selected.
    m_pSelection->Remove(last, 1);
    auto* moved = new SSymSelSubSym(next, owner, data);
    SComWrap<ISSymbol> keep(moved->Sym());
    m_pSelection->Add(moved->Sym(), 1);
    return;
  }

  SSymDispPref* prefs = GetDispPrefPtr();
  if (!prefs) return;
  // With a grid size of 10, the left arrow gives the offset (-10, 0); a size of zero or less falls
  // back to DefaultKeyStep.
  const LONG unit = prefs->GetGridSize() > 0 ? prefs->GetGridSize() : DefaultKeyStep;
  const SSymSize offset(unit * dx, unit * dy);
  // All or nothing: one symbol that refuses the drop stops the move before any symbol has shifted.
  for (int i = 0; i < count; ++i) {
    ISSymbol* s = m_pSelection->GetAt(i);
    if (s && !s->IsDropPossible()) return;
  }
  const int was = m_bMovingSelection;
  m_bMovingSelection = 1;
  try {
    m_pSelection->MoveBy(offset, 1, 1);
  } catch (...) {
    m_bMovingSelection = was;
    throw;
  }
  m_bMovingSelection = 0;
}
