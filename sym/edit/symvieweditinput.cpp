// The editing window's mouse input: each mouse message passed on to the
// current tool in diagram units, the tooltip kept on the selected symbol
// under the pointer, the cursor asked of the tool, and in-place editing
// started from the window's timer and from its command (and F2).
#include "kvcore/sexceptiondlg.h"
#include "kvcore/sexceptionhook.h"
#include "kvrep/srepsession.h"
#include "sym/edit/symviewedit.h"
#include "sym/symbol/symintfsymbol.h"
#include "sym/tools/symtool.h"
#include "win/winuser.h"

int g_bRBtnDblClk = 0;

namespace {
// The readings of the user's "EditInPlace": one for the timer's (and the
// tools') start of editing, one for the command.
int g_nViewEditInPlace = 0;
int g_nEditInPlaceCommand = 0;

// Clears the window's left-button state however the release ends.
class LButtonRelease {
 public:
  explicit LButtonRelease(int& down) : m_down(down) {}
  ~LButtonRelease() { m_down = 0; }
  LButtonRelease(const LButtonRelease&) = delete;
  LButtonRelease& operator=(const LButtonRelease&) = delete;

 private:
  int& m_down;
};
}  // namespace

// ---- the mouse -------------------------------------------------------------------------------------

void SSymViewEdit::OnMouseMove(UINT flags, POINT pt) {
  SComOut<ISRepSession> session;
  GetSession(&session);
  if (!session || session->IsBusy()) return;
  const SMouseFlags keys(flags);
  const SSymPoint p = m_canvas.DPtoVP(pt);
  if (m_pCurrentTool) m_pCurrentTool->MouseMove(p, keys);
  if (m_pToolTip) {
    // Over the same selected symbol the tooltip is only switched on again.
    ISSymbol* hit = HitTest(p, 2, nullptr);
    if (!hit || hit != m_pToolTipSymbol) {
      m_pToolTip->Activate(FALSE);
      m_pToolTipSymbol = nullptr;
    }
    if (hit) {
      m_pToolTip->Activate(TRUE);
      m_pToolTipSymbol = hit;
    }
  }
  SSymView::OnMouseMove(flags, pt);
  DrawSwimSelection(p);
}

void SSymViewEdit::OnLButtonDown(UINT flags, POINT pt) {
  const SMouseFlags keys(flags);
  const SSymPoint p = m_canvas.DPtoVP(pt);
  m_bLButtonDown = 1;
  if (m_pCurrentTool) m_pCurrentTool->MouseLBtnDown(p, keys);
}

void SSymViewEdit::OnLButtonUp(UINT flags, POINT pt) {
  // A release without a press in this window (a drag that began elsewhere).
  if (m_bLButtonDown != 1) return;
  LButtonRelease release(m_bLButtonDown);
  const SMouseFlags keys(flags);
  const SSymPoint p = m_canvas.DPtoVP(pt);
  try {
    if (m_pCurrentTool) m_pCurrentTool->MouseLBtnUp(p, keys);
  } catch (...) {
    // Shown, and the release ends here; an exception addressed to a
    // handler further up is thrown on.
    VectoredExceptionReporter::Report("void SSymViewEdit::OnLButtonUp(UINT, POINT)", "sym/src/symedit", __LINE__,
                                      [](const SString& text) {
                                        SString message(u"View invoking active tool");
                                        message += text;
                                        return message;
                                      });
  }
}

void SSymViewEdit::OnLButtonDblClk(UINT flags, POINT pt) {
  const SMouseFlags keys(flags);
  const SSymPoint p = m_canvas.DPtoVP(pt);
  if (m_pCurrentTool) m_pCurrentTool->MouseLBtnDblClk(p, keys);
}

void SSymViewEdit::OnRButtonDown(UINT flags, POINT pt) {
  const SMouseFlags keys(flags);
  const SSymPoint p = m_canvas.DPtoVP(pt);
  if (m_pCurrentTool) m_pCurrentTool->MouseRBtnDown(p, keys);
}

void SSymViewEdit::OnRButtonUp(UINT flags, POINT pt) {
  const SMouseFlags keys(flags);
  const SSymPoint p = m_canvas.DPtoVP(pt);
  if (m_pCurrentTool) m_pCurrentTool->MouseRBtnUp(p, keys);
  g_bRBtnDblClk = 0;
}

void SSymViewEdit::OnRButtonDblClk(UINT flags, POINT pt) {
  const SMouseFlags keys(flags);
  const SSymPoint p = m_canvas.DPtoVP(pt);
  if (m_pCurrentTool) m_pCurrentTool->MouseRBtnDblClk(p, keys);
  g_bRBtnDblClk = 1;
}

BOOL SSymViewEdit::OnSetCursor(SWnd* wnd, UINT hitTest, UINT message) {
  if (wnd == this && LRESULT(hitTest) == HTCLIENT && m_pCurrentTool) {
    POINT at{};
    GetCursorPos(&at);
    ::ScreenToClient(m_hWnd, &at);
    // The tools read the keys held now (Alt included), as for a drag.
    HCURSOR cursor = nullptr;
    if (m_pCurrentTool->SetCursor(m_canvas.DPtoVP(at), SMouseFlags(), &cursor)) {
      ::SetCursor(cursor);
      return TRUE;
    }
  }
  return SSymView::OnSetCursor(wnd, hitTest, message);
}

// ---- in-place editing ------------------------------------------------------------------------------

void SSymViewEdit::OnTimer(UINT_PTR id) {
  if (id != TimerEditInPlace) {
    SSymView::OnTimer(id);
    return;
  }
  m_bLongClick = 0;
  if (m_hWnd) ::KillTimer(m_hWnd, TimerEditInPlace);
  if (m_pSelection && m_pSelection->GetCount() == 1) EnableEditInPlace(m_pSelection->GetAt(0), m_currentPoint);
}

int SSymViewEdit::EnableEditInPlace(ISSymbol* symbol, const SSymPoint& point) {
  if (!SSymIsEditInPlaceOn(g_nViewEditInPlace) || !symbol) return 0;
  SComWrap<ISSymbol> held(symbol);  // the editor may change the selection
  return SSymStartEditInPlace(this, symbol, point, nullptr);
}

void SSymViewEdit::OnEditInPlace() {
  if (!SSymIsEditInPlaceOn(g_nEditInPlaceCommand) || m_pSelection->GetCount() != 1) return;
  SComWrap<ISSymEditInPlace> edit(m_pSelection->GetAt(0));
  if (!edit.IsNull()) edit->EditInPlace(this, SSymPoint(0, 0));
}

void SSymViewEdit::ForgetEditInPlaceSetting() {
  g_nViewEditInPlace = 0;
  g_nEditInPlaceCommand = 0;
}
