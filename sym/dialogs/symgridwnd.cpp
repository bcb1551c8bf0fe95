#include "sym/dialogs/symgridwnd.h"

#include <climits>
#include <new>
#include <vector>

#include "kvcore/sexception.h"
#include "kvcore/sfontdlg.h"
#include "kvcore/smodulestate.h"
#include "kvcore/spropertypage.h"
#include "sym/dialogs/symfonttext.h"
#include "sym/foundation/sdsym.h"
#include "sym/foundation/symstrings.h"
#include "sym/subobjects/symsubgrid.h"
#include "win/wingdi.h"

namespace {

const char16_t kClassName[] = u"SSymGridWnd";

// The objects the class procedure made: PostNcDestroy deletes exactly those.
SWndBag& HookBag() {
  static SWndBag bag;
  return bag;
}

// Flags of the font dialog: screen fonts, opened on the given font, with
// the effects (underline, strike-out, colour).
constexpr DWORD kFontDlgFlags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS;

int ScreenPixelsPerInchY() {
  HDC screen = ::GetDC(nullptr);
  const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

// Reads a font cell text into the font dialog's opening font, part by part
// (face, size, style letters, red, green, blue): what a part does not give
// stays zero, and a part that cannot be read gives what it can.
void ReadFontText(const SString& text, LOGFONTW& lf, COLORREF& color) {
  lf = LOGFONTW{};
  color = 0;
  std::vector<SString> parts;
  SStringTokenizer tok(text, SString(u","), true);
  while (tok.HasMoreTokens() && parts.size() < 6) parts.push_back(tok.NextToken());
  parts.resize(6);
  // A face name has room for 31 characters.
  const int faceLength = parts[0].GetLength() < LF_FACESIZE - 1 ? parts[0].GetLength() : LF_FACESIZE - 1;
  for (int i = 0; i < faceLength; ++i) lf.lfFaceName[i] = parts[0].GetAt(i);
  const int height = ::MulDiv(int(parts[1].ToLONG()), ScreenPixelsPerInchY(), 72);
  lf.lfHeight = height == INT_MIN ? INT_MAX : -height;
  // B counts only as the first letter, I as the first or right after B; an
  // underline or strike-out letter counts anywhere after those.
  const SString& letters = parts[2];
  const int n = letters.GetLength();
  int next = 0;
  if (n > 0 && letters.GetAt(0) == u'I') {
    lf.lfItalic = TRUE;
    next = 1;
  } else if (n > 0 && letters.GetAt(0) == u'B') {
    lf.lfWeight = 700;
    next = 1;
    if (n > 1 && letters.GetAt(1) == u'I') {
      lf.lfItalic = TRUE;
      next = 2;
    }
  }
  for (int i = next; i < n; ++i) {
    if (letters.GetAt(i) == u'U') lf.lfUnderline = TRUE;
    if (letters.GetAt(i) == u'S') lf.lfStrikeOut = TRUE;
  }
  for (int i = 0; i < 3; ++i) color |= COLORREF(parts[std::size_t(3 + i)].ToLONG() & 0xFF) << (8 * i);
}

}  // namespace

SClassInfo SSymGridWnd::__clsinf("SSymGridWnd", sizeof(SSymGridWnd), &SLibGridWndTB::__clsinf,
                                 &SSymGridWnd::CreateObject);

SSymGridWnd::~SSymGridWnd() {
  // An object deleted by its owner before its window's end leaves the bag,
  // so the bag never holds a freed object.
  HookBag().Remove(this);
}

// ---- the window class ----------------------------------------------------------------

LPCWSTR SSymGridWnd::RegisterClassW() { return RegisterClassW(SSymGetModuleState()->GetInstanceHandle()); }

LPCWSTR SSymGridWnd::RegisterClassW(HINSTANCE instance) {
  WNDCLASSW wc{};
  if (::GetClassInfoW(instance, kClassName, &wc)) return kClassName;
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
  wc.lpfnWndProc = &SSymGridWnd::WndProcHook;
  wc.hInstance = instance;
  wc.lpszClassName = kClassName;
  if (!::RegisterClassW(&wc))
    throw SException(SString(u"Unable to register class"), __PRETTY_FUNCTION__, __FILE__, __LINE__);
  return kClassName;
}

void SSymGridWnd::UnregisterClassW() { UnregisterClassW(SSymGetModuleState()->GetInstanceHandle()); }

void SSymGridWnd::UnregisterClassW(HINSTANCE instance) { ::UnregisterClassW(kClassName, instance); }

LRESULT SSymGridWnd::WndProcHook(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  SSymGridWnd* wnd = new (std::nothrow) SSymGridWnd();
  if (!wnd) return ::DefWindowProcW(hwnd, message, wParam, lParam);
  // The object takes the window over from here: the procedure it calls for
  // what its map leaves is the default one, not this hook again.
  ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&::DefWindowProcW));
  if (!wnd->SubclassWindow(hwnd)) {
    delete wnd;
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
  }
  HookBag().Add(wnd);
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

SObject* SSymGridWnd::CreateObject() {
  SSymGridWnd* wnd = new (std::nothrow) SSymGridWnd();
  if (!wnd) throw SEOutOfMemory(__PRETTY_FUNCTION__, __FILE__, __LINE__);
  return wnd;
}

int SSymGridWnd::GetHookedCount() { return HookBag().GetCount(); }

void SSymGridWnd::PostNcDestroy() {
  if (HookBag().Remove(this)) delete this;
}

// ---- cells ---------------------------------------------------------------------------

HRESULT SSymGridWnd::SetCellValue(unsigned long row, unsigned long col, const SString& text, int flag) {
  const HRESULT hr = SLibGridWndTB::SetCellValue(row, col, text, flag);
  // The grid sits in a frame on a property page: the page holds a change.
  if (SWnd* parent = GetParent())
    if (auto* page = dynamic_cast<SPropertyPage*>(parent->GetParent())) page->SetModified(TRUE);
  return hr;
}

int SSymGridWnd::OnGridRowColClick(unsigned long row, unsigned long col, UINT) {
  if (col != FontCol) return 0;
  SString text;
  if (FAILED(GetCellValue(row, col, text))) return 0;
  if (text.IsEmpty() && m_pSymGrid) text = SSymFontText::FontToString(m_pSymGrid->GetFontsEntry());
  if (!EditFont(text, this)) return 0;
  if (SUCCEEDED(SetCellValue(row, FontCol, text, 1))) SetGridCellText(row, FontCol, text);
  return 1;
}

int SSymGridWnd::OnValidateRow(unsigned long& row, unsigned long& col) {
  if (col != FontCol) return 1;
  SSetModuleState scope(SSymGetModuleState());
  SString text;
  GetCellValue(row, col, text);
  SSymFonts font;
  if (text.IsEmpty() || SSymFontText::StringToFont(text, &font)) return 1;
  SetWarning(SSymLoadString(InvalidFontString), -1, -1);
  return 0;
}

int SSymGridWnd::CanMassChange(unsigned long col, int flag, int* out) {
  if (col == FontCol) {
    if (out) *out = 1;
    return 0;
  }
  return SLibGridWndTB::CanMassChange(col, flag, out);
}

// ---- the font cell editor --------------------------------------------------------------

int SSymGridWnd::EditFont(SString& fontText, SWnd* parent) {
  // The dialog opens on what the cell's text gives, even when the grid
  // would refuse the text as a whole.
  LOGFONTW lf;
  COLORREF color;
  ReadFontText(fontText, lf, color);

  SFontDlg dlg(&lf, kFontDlgFlags, nullptr, parent);
  dlg.m_cf.rgbColors = color;
  if (dlg.DoModal() != IDOK) return 0;

  SSymFonts chosen;
  chosen.m_font.SetFaceName(dlg.GetFaceName());
  chosen.m_font.SetSize(dlg.GetSize() / 10);
  // Every weight from semi-bold up reads as bold.
  LONG style = (dlg.GetWeight() >= 600 ? SSymFont::Bold : 0) | (dlg.IsItalic() ? SSymFont::Italic : 0);
  if (style == 0) style = SSymFont::Normal;
  if (dlg.IsUnderline()) style |= SSymFont::Underline;
  if (dlg.IsStrikeOut()) style |= SSymFont::StrikeOut;
  chosen.m_font.SetStyle(style);
  chosen.m_color = dlg.GetColor();
  fontText = SSymFontText::FontToString(chosen);
  return 1;
}
