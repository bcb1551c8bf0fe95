// The control wrappers' calls that are more than one message.
#include "kvcore/sctrl.h"

#include <algorithm>
#include <string>

#include "kvcore/sdlg.h"
#include "kvcore/srtfdocument.h"

// Implements the control operations that need several window messages, some geometry or some
// drawing. List and combo texts are read in two steps, length first and then contents. The rich
// edit pair translates between RTF runs and the control's own character formats by moving the
// selection over the text. The split button records on mouse down which part was hit and acts on
// mouse up only if the same part is hit again. The owner-drawn combos paint from what each entry
// stores, its text or a colour in its item data.
KV_IMPLEMENT_CLASSINFO(SColorWellCtrl, SWnd);

namespace {
// The text of an entry, through the control's length and text messages.
int EntryText(const SWnd& w, UINT lenMsg, UINT textMsg, int index, SString& text) {
  // A negative length is the control's error code: it is returned unchanged and the text is
  // emptied. Otherwise the buffer gets one extra element, because the text message also writes a
  // terminating null.
  const LRESULT n = w.SendMessage(lenMsg, WPARAM(index));
  if (n < 0) {
    text = SString();
    return int(n);
  }
  std::u16string buffer(std::size_t(n) + 1, u'\0');
  const LRESULT got = w.SendMessage(textMsg, WPARAM(index), reinterpret_cast<LPARAM>(buffer.data()));
  // A negative answer to the second message gives an empty string, while the code itself still
  // reaches the caller.
  text = SString(buffer.c_str(), int(got < 0 ? 0 : got));
  return int(got);
}
}  // namespace

int SComboBoxCtrl::GetLBText(int index, SString& text) const {
  return EntryText(*this, CB_GETLBTEXTLEN, CB_GETLBTEXT, index, text);
}

int SListBoxCtrl::GetText(int index, SString& text) const {
  return EntryText(*this, LB_GETTEXTLEN, LB_GETTEXT, index, text);
}

// Text that is not RTF goes in as plain text with no formatting applied. Otherwise the whole text
// is set first and each run is then selected and formatted, so the control's earlier selection is
// lost and the caret ends at the start.
void SRichEditCtrl::SetRtf(const SString& rtf) {
  if (!SRtfDocument::IsRtf(rtf)) {
    SetText(rtf);
    return;
  }
  const SRtfDocument doc(rtf);
  // The document marks a paragraph with "\r", the control with "\r\n":
  // where each of the document's positions lies in the control's text.
  const std::u16string& t = doc.GetText().str();
  // One element more than the text has characters, so that a run ending at the very end can also
  // be looked up. For "a\rb" the control gets "a\r\nb" and the table is 0, 1, 3, 4; a run at 2 of
  // length 1 therefore selects 3 to 4.
  std::vector<int> at(t.size() + 1, 0);
  std::u16string shown;
  shown.reserve(t.size() + 16);
  for (std::size_t i = 0; i < t.size(); ++i) {
    at[i] = int(shown.size());
    shown += t[i];
    if (t[i] == u'\r') shown += u'\n';
  }
  at[t.size()] = int(shown.size());
  SetText(SString(shown));
  for (const SRtfDocument::Run& r : doc.GetRuns()) {
    CHARFORMAT2W cf;
    cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_FACE | CFM_SIZE | CFM_COLOR;
    cf.dwEffects = (r.format.bold ? CFE_BOLD : 0u) | (r.format.italic ? CFE_ITALIC : 0u) |
                   (r.format.underline ? CFE_UNDERLINE : 0u) | (r.format.strike ? CFE_STRIKEOUT : 0u);
    // The control measures height in twips, twenty to a point, so a half point is ten: 24 half
    // points become 240, which is 12 points.
    cf.yHeight = r.format.halfPoints * 10;
    cf.crTextColor = r.format.color;
    const std::u16string& face = r.format.face.str();
    // At most 31 characters are copied, because the face array holds 32 with its terminator.
    std::copy(face.begin(), face.begin() + std::ptrdiff_t(std::min<std::size_t>(face.size(), 31)), cf.szFaceName);
    // Both ends are clamped to the text, so a run with a negative start or one reaching past the
    // end cannot index outside the table.
    const std::size_t from = std::min<std::size_t>(std::size_t(std::max(r.start, 0)), t.size());
    const std::size_t to = std::min<std::size_t>(from + std::size_t(std::max(r.length, 0)), t.size());
    SetSel(at[from], at[to]);
    SetSelectionCharFormat(cf);
  }
  SetSel(0, 0);
}

SString SRichEditCtrl::GetRtf() const {
  const std::u16string shown = GetText().str();
  // Reading a character's format requires selecting it, so the user's selection is saved here and
  // put back after the loop.
  int keepStart = 0, keepEnd = 0;
  GetSel(keepStart, keepEnd);
  // The document's text ("\r" a paragraph) and the format of each of its
  // characters, gathered into runs.
  std::u16string text;
  std::vector<SRtfDocument::Run> runs;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    CHARFORMAT2W cf;
    SendMessage(EM_SETSEL, WPARAM(i), LPARAM(i + 1));
    GetSelectionCharFormat(cf);
    SRtfDocument::CharFormat f;
    std::size_t n = 0;
    while (n < 31 && cf.szFaceName[n]) ++n;
    f.face = SString(std::u16string(cf.szFaceName, n));
    // The inverse of the conversion in SetRtf, with a floor of 1 so that a height below 10 twips
    // does not become size zero.
    f.halfPoints = std::max<int>(1, int(cf.yHeight / 10));
    f.bold = (cf.dwEffects & CFE_BOLD) != 0;
    f.italic = (cf.dwEffects & CFE_ITALIC) != 0;
    f.underline = (cf.dwEffects & CFE_UNDERLINE) != 0;
    f.strike = (cf.dwEffects & CFE_STRIKEOUT) != 0;
    f.color = cf.crTextColor;
    const char16_t c = shown[i];
    // Skipped before the position is taken, so run positions count the document's single "\r":
    // "a\r\nb" becomes "a\rb", with "b" at 2. A "\n" standing alone is turned into "\r" below.
    if (c == u'\n' && i > 0 && shown[i - 1] == u'\r') continue;  // one mark with its "\r"
    const int pos = int(text.size());
    text += c == u'\n' ? u'\r' : c;
    // With no runs yet this binds to f itself, since back() on an empty vector is undefined; the
    // test below then starts the first run.
    const SRtfDocument::CharFormat& prev = runs.empty() ? f : runs.back().format;
    const bool same = !runs.empty() && prev.face == f.face && prev.halfPoints == f.halfPoints && prev.bold == f.bold &&
                      prev.italic == f.italic && prev.underline == f.underline && prev.strike == f.strike &&
                      prev.color == f.color;
    if (same)
      ++runs.back().length;
    else
      runs.push_back({pos, 1, f});
  }
  SendMessage(EM_SETSEL, WPARAM(keepStart), LPARAM(keepEnd));
  return SRtfDocument::MakeRtf(SString(text), runs);
}

RECT SButtonExCtrl::GetDropDownRect() const {
  RECT rc{};
  if (!m_hWnd || !::GetClientRect(m_hWnd, &rc)) return RECT{};
  // On a button narrower than DropDownWidth the left edge stays at the client's edge, so the
  // drop-down part covers the whole button.
  rc.left = std::max<LONG>(rc.left, rc.right - DropDownWidth);
  return rc;
}

SButtonExCtrl::Part SButtonExCtrl::PartAt(LPARAM point) const {
  RECT rc{};
  if (!m_hWnd || !::GetClientRect(m_hWnd, &rc)) return None;
  const POINT p{GET_X_LPARAM(point), GET_Y_LPARAM(point)};
  if (!::PtInRect(&rc, p)) return None;
  const RECT drop = GetDropDownRect();
  return ::PtInRect(&drop, p) ? DropDown : Main;
}

void SButtonExCtrl::PaintDropDown() {
  HDC dc = ::GetDC(m_hWnd);
  if (!dc) return;
  const RECT drop = GetDropDownRect();
  const bool enabled = ::IsWindowEnabled(m_hWnd) != FALSE;
  // A separator, then a small triangle pointing down.
  HPEN pen = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
  // The previous pen is kept and selected back, because a GDI object must not be deleted while it
  // is selected into a device context.
  HGDIOBJ old = ::SelectObject(dc, pen);
  ::MoveToEx(dc, drop.left, drop.top + 3, nullptr);
  ::LineTo(dc, drop.left, drop.bottom - 3);
  ::SelectObject(dc, old);
  ::DeleteObject(pen);
  const int cx = (drop.left + drop.right) / 2, cy = (drop.top + drop.bottom) / 2;
  const POINT arrow[] = {{cx - 3, cy - 1}, {cx + 4, cy - 1}, {cx, cy + 3}};
  const COLORREF ink = ::GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  HBRUSH brush = ::CreateSolidBrush(ink);
  HPEN edge = ::CreatePen(PS_SOLID, 1, ink);
  HGDIOBJ oldBrush = ::SelectObject(dc, brush), oldPen = ::SelectObject(dc, edge);
  ::Polygon(dc, arrow, 3);
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
  ::DeleteObject(brush);
  ::DeleteObject(edge);
  ::ReleaseDC(m_hWnd, dc);
}

BOOL SButtonExCtrl::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_PAINT: {
      // The default painting has to come first, since it would otherwise cover the separator and
      // arrow.
      const LRESULT r = Default();
      PaintDropDown();
      if (result) *result = r;
      return TRUE;
    }
    case WM_LBUTTONDOWN:
      m_pressed = ::IsWindowEnabled(m_hWnd) ? PartAt(lParam) : None;
      if (result) *result = 0;
      return TRUE;
    case WM_LBUTTONUP: {
      const Part pressed = m_pressed;
      // Cleared before any message goes out, so code run by the click or the notification finds no
      // press pending.
      m_pressed = None;
      if (result) *result = 0;
      if (pressed == None || PartAt(lParam) != pressed) return TRUE;
      if (pressed == Main) {
        SendMessage(BM_CLICK);
        return TRUE;
      }
      HWND parent = ::GetParent(m_hWnd);
      if (!parent) return TRUE;
      // The header can live on the stack because SendMessage returns only after the parent has
      // handled it.
      NMHDR header{m_hWnd, UINT_PTR(::GetDlgCtrlID(m_hWnd)), DropDownCode};
      ::SendMessageW(parent, WM_NOTIFY, WPARAM(header.idFrom), reinterpret_cast<LPARAM>(&header));
      return TRUE;
    }
    default: return SButtonCtrl::OnWndMsg(message, wParam, lParam, result);
  }
}

void SComboBoxOwnerDraw::DrawItem(DRAWITEMSTRUCT* item) {
  // An item ID of -1 marks a combo without an entry to draw, so there is no text to fetch.
  if (!item || int(item->itemID) < 0) return;
  SString text;
  GetLBText(int(item->itemID), text);
  ::SetBkMode(item->hDC, TRANSPARENT);
  RECT rc = item->rcItem;
  ::DrawTextW(item->hDC, text.c_str(), text.GetLength(), &rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

BOOL SComboBoxOwnerDraw::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message != WM_DRAWITEM) return SComboBoxCtrl::OnChildNotify(message, wParam, lParam, result);
  DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
  if (result) *result = TRUE;
  return TRUE;
}

int SComboColorBox::AddColor(COLORREF color) {
  const int i = AddString(nullptr);
  if (i >= 0) SetItemData(i, color);
  return i;
}

COLORREF SComboColorBox::GetSelectedColor(COLORREF none) const {
  const int i = GetCurSel();
  return i < 0 ? none : COLORREF(GetItemData(i));
}

// Selects the first entry holding the colour, so a later duplicate is never chosen; without a
// match the selection is cleared and -1 returned.
int SComboColorBox::SelectColor(COLORREF color) {
  for (int i = 0; i < GetCount(); ++i)
    if (COLORREF(GetItemData(i)) == color) return SetCurSel(i);
  SetCurSel(-1);
  return -1;
}

void SComboColorBox::DrawItem(DRAWITEMSTRUCT* item) {
  if (!item) return;
  RECT rc = item->rcItem;
  ::FillRect(item->hDC, &rc, ::GetSysColorBrush(COLOR_WINDOW));
  // Tested after the fill, so that an empty combo still gets its background.
  if (int(item->itemID) < 0) return;
  RECT swatch{rc.left + 2, rc.top + 2, rc.right - 2, rc.bottom - 2};
  HBRUSH brush = ::CreateSolidBrush(COLORREF(item->itemData));
  ::FillRect(item->hDC, &swatch, brush);
  ::DeleteObject(brush);
  ::FrameRect(item->hDC, &swatch, ::GetSysColorBrush(COLOR_WINDOWTEXT));
}

int SListViewCtrl::InsertItem(int index, LPCWSTR text, int image) {
  LVITEMW item{};
  // A negative image leaves LVIF_IMAGE out of the mask, and the control then ignores iImage.
  item.mask = LVIF_TEXT | (image >= 0 ? LVIF_IMAGE : 0u);
  item.iItem = index;
  item.pszText = const_cast<LPWSTR>(text);
  item.iImage = image;
  return int(SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

SString SListViewCtrl::GetItemText(int index) const {
  // Room for 1023 characters and the terminator; longer item text comes back cut.
  std::u16string buffer(1024, u'\0');
  LVITEMW item{};
  item.pszText = buffer.data();
  item.cchTextMax = int(buffer.size());
  const LRESULT n = SendMessage(LVM_GETITEMTEXTW, WPARAM(index), reinterpret_cast<LPARAM>(&item));
  return SString(buffer.c_str(), int(n));
}

BOOL SListViewCtrl::SetItemData(int index, DWORD_PTR data) {
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = index;
  item.lParam = LPARAM(data);
  return BOOL(SendMessage(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

DWORD_PTR SListViewCtrl::GetItemData(int index) const {
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = index;
  // A failed query and a stored value of 0 both answer 0, so callers cannot tell them apart.
  return SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) ? DWORD_PTR(item.lParam) : 0;
}

BOOL SListViewCtrl::SetItemState(int index, UINT state, UINT mask) {
  LVITEMW item{};
  item.state = state;
  // Only the state bits named in the mask change; the item's others keep their value.
  item.stateMask = mask;
  return BOOL(SendMessage(LVM_SETITEMSTATE, WPARAM(index), reinterpret_cast<LPARAM>(&item)));
}

int STabCtrl::InsertItem(int index, LPCWSTR text, LPARAM param) {
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<LPWSTR>(text);
  item.lParam = param;
  return int(SendMessage(TCM_INSERTITEMW, WPARAM(index), reinterpret_cast<LPARAM>(&item)));
}

SColorWellCtrl::~SColorWellCtrl() {
  // Takes the window down with its wrapper, so no window remains attached to a destroyed object.
  if (m_hWnd) DestroyWindow();
}

BOOL SCreateColorWell(SWnd* parent, SColorWellCtrl* well, DWORD style, int x, int y, int cells) {
  if (!parent || !parent->m_hWnd || !well || well->m_hWnd || cells <= 0) return FALSE;
  InitCommonControls();
  constexpr int kCell = 14;
  // Rounds up to full rows of eight: 9 cells need 2 rows, giving a height of 2 * 14 + 22 = 50
  // pixels.
  const int rows = (cells + 7) / 8;
  const POINT at = SDlgUnitsToPixels(x, y);
  // The cell count is passed by the address of a parameter, so the window procedure must read it
  // during creation and not keep the pointer.
  HWND h = ::CreateWindowExW(0, KV_COLORWELL_CLASSW, u"", style | WS_CHILD, at.x, at.y, 8 * kCell,
                             rows * kCell + 22, parent->m_hWnd,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(SColorWellId)), nullptr, &cells);
  if (!h) return FALSE;
  // If the wrapper cannot attach, the new window is destroyed, so failure leaves no unowned child
  // in the parent.
  if (!well->SubclassWindow(h)) {
    ::DestroyWindow(h);
    return FALSE;
  }
  return TRUE;
}
