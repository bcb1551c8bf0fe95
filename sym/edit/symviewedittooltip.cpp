// The editing window's tooltip and status-bar text: the tooltip of the
// symbol under the pointer, fitted to the tooltip control's limits, with a
// graphical synonym marked; the same text, unmarked, in the host's status
// bar.
#include "kvcore/sshellview.h"
#include "kvrep/srepintf.h"
#include "sym/edit/symviewedit.h"
#include "sym/foundation/symstrings.h"
#include "sym/symbol/symintfsymbol.h"
#include "win/wintooltip.h"
#include "win/winuser.h"

namespace {
// The tooltip control's inline buffer, and the longest text passed by
// pointer (longer ones are cut and marked).
constexpr int kInlineChars = 80;
constexpr int kLongChars = 500;
// The collections that make a symbol a graphical synonym: the symbol it
// repeats, and the other side of that link.
constexpr LONG kSynonymOf = 0x201000d;
constexpr LONG kSynonyms = 0x281000d;
constexpr UINT kSynonymMark = 1396;

// The symbol's tooltip into `text`; false (and `text` empty) without one.
bool TooltipOf(ISSymbol* symbol, SString& text) {
  text = SString();
  SComWrap<ISSymTooltip> tip(symbol);
  if (tip.IsNull() || !tip->GetTooltip(text)) {
    text = SString();
    return false;
  }
  return true;
}

bool IsGraphicalSynonym(ISSymbol* symbol) {
  SComWrap<ISRepObject, &IID_ISRepObject> object(symbol);
  if (object.IsNull()) return false;
  return object->IsCollectionEmpty(kSynonymOf) != S_OK || object->IsCollectionEmpty(kSynonyms) != S_OK;
}
}  // namespace

bool SSymViewEdit::PointerInClient(POINT& client) const {
  if (!m_hWnd) return false;
  const DWORD pos = GetMessagePos();
  client = POINT{GET_X_LPARAM(LPARAM(pos)), GET_Y_LPARAM(LPARAM(pos))};
  ::ScreenToClient(m_hWnd, &client);
  RECT area{};
  ::GetClientRect(m_hWnd, &area);
  return client.x >= area.left && client.x < area.right && client.y >= area.top && client.y < area.bottom;
}

int SSymViewEdit::OnToolTipNeedText(UINT, NMHDR* header, LRESULT*) {
  if (!header) return 0;
  POINT at{};
  if (!PointerInClient(at)) return 0;
  auto* info = reinterpret_cast<TOOLTIPTEXTW*>(header);
  // Shared by every window: the control reads the pointer after the return.
  static SString text;
  static SString longText;
  ISSymbol* symbol = HitTest(m_canvas.DPtoVP(at), 0, nullptr);
  TooltipOf(symbol, text);
  if (!text.IsEmpty() && IsGraphicalSynonym(symbol)) {
    text += u' ';
    text += SSymLoadString(kSynonymMark);
  }
  if (text.GetLength() < kInlineChars) {
    const int n = text.GetLength();
    for (int i = 0; i < n; ++i) info->szText[i] = text.GetAt(i);
    info->szText[n] = 0;
    info->szText[kInlineChars - 1] = 0;
    info->lpszText = nullptr;
    return 1;
  }
  // "..." only where the text was cut.
  longText = text.Left(kLongChars);
  if (text.GetLength() > kLongChars) longText += "...";
  info->lpszText = longText.IsEmpty() ? nullptr : const_cast<LPWSTR>(longText.c_str());
  return 1;
}

void SSymViewEdit::ShowStatusBarText(ISSymbol* symbol) {
  POINT at{};
  if (!PointerInClient(at)) return;
  if (!symbol) symbol = HitTest(m_canvas.DPtoVP(at), 0, nullptr);
  SString text;
  TooltipOf(symbol, text);
  if (m_pShellView) m_pShellView->SetStatusBarText(text);
}
