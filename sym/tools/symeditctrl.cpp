/*
 * Runs the small edit window that opens over a diagram view to change one attribute of a
 * repository object or one free text. The constructor works out font and pixel rectangle,
 * StartEdit checks the size, reads the value and creates the control, and ShowControl makes that
 * editor the current one. Keys and messages then arrive through TranslateKey, FilterMessage and
 * OnReflect and end in Commit, which writes through CommitAndDestroy inside a recorded step. Close
 * only hides the window and posts WM_CLOSE; WindowGone later tells the controller and starts the
 * next move. The flags m_bRefused, m_bClosing and m_bCancelled keep these overlapping paths from
 * writing twice.
 */
#include "sym/tools/symeditctrl.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <memory>

#include "kvcore/scomwrap.h"
#include "kvcore/sexceptiondlg.h"
#include "kvcore/srtfdocument.h"
#include "kvcore/sstringtable.h"
#include "kvlib/slibmsgbox.h"
#include "kvrep/srepattredit.h"
#include "kvrep/srepattrtext.h"
#include "kvrep/srepobject.h"
#include "kvrep/srepregistry.h"
#include "kvrep/srepsession.h"
#include "sym/diagram/symview.h"
#include "sym/subobjects/symselsubsym.h"
#include "sym/symbol/symbase.h"
#include "sym/symbol/symintfformat.h"
#include "sym/symbol/symintfselection.h"
#include "sym/symbol/symintfview.h"
#include "sym/tools/symeditinplace.h"
#include "win/wineditmsg.h"
#include "win/wininput.h"

namespace {
// The editor shown last, or null. ShowControl sets it after closing the one before; Close,
// WindowGone and the destructor clear it only if it is still their own, so an old editor that goes
// late does not wipe out its successor.
SSymEditInPlaceAttrCtrl* g_current = nullptr;
// Set by a key press in TranslateKey and reset when an editor is made. It tells a key release that
// belongs to this editor from one whose press came before the editor existed.
bool g_keyDownSeen = false;

// The text style bits the editors read.
constexpr LONG StyleCentre = 0x2;
constexpr LONG StyleRight = 0x4;
constexpr LONG StyleLeft = 0x1;
constexpr LONG StyleWrap = 0x200;
// The control id of every editor window.
constexpr UINT EditorId = 10;
// Styles: WS_CHILD | WS_BORDER | WS_TABSTOP; the text editor's multi-line
// field; the combo boxes (CBS_DISABLENOSCROLL is 0x800).
constexpr DWORD FieldBase = 0x40810000;
constexpr DWORD TextStyle = 0x408110C4;
constexpr DWORD ComboStyle = 0x40210842;
constexpr DWORD DropListStyle = 0x40210843;

// Falls back to 96 when there is no screen DC or the device reports nothing usable, so the font
// sums never work with zero.
int ScreenDpiY() {
  HDC screen = ::GetDC(nullptr);
  const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

// GetKeyState sets the high bit of a SHORT while the key is down, which makes the value negative.
// It gives the state at the message being handled, not at this instant.
bool KeyDown(int vk) { return ::GetKeyState(vk) < 0; }

// The width of a text in a font on the screen, in pixels.
int PixelWidth(HFONT font, const SString& text) {
  HDC dc = ::GetDC(nullptr);
  if (!dc) return 0;
  // The DC's former font is selected back before the release, so that the DC does not keep hold of
  // a font its owner may delete.
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(font));
  SIZE size{0, 0};
  ::GetTextExtentPoint32W(dc, text.c_str(), text.GetLength(), &size);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  return size.cx;
}
}  // namespace

// The editors are made by their controller for one item; the class records
// answer what an editor is, and none of them makes one.
KV_IMPLEMENT_CLASSINFO(SSymEditInPlaceAttrEdit, SWnd);
KV_IMPLEMENT_CLASSINFO(SSymEditInPlaceTextCtrl, SSymEditInPlaceAttrEdit);
KV_IMPLEMENT_CLASSINFO(SSymEditInPlaceAttrAutoCompletion, SWnd);
KV_IMPLEMENT_CLASSINFO(SSymEditInPlaceAttrCbx, SWnd);
KV_IMPLEMENT_CLASSINFO(SSymEditInPlaceAttrDpx, SSymEditInPlaceAttrCbx);

SSymEditInPlaceAttrCtrl* SSymEditInPlaceAttrCtrl::GetCurrent() { return g_current; }
bool SSymEditInPlaceAttrCtrl::KeyDownSeen() { return g_keyDownSeen; }

// ---- making ---------------------------------------------------------------------------------------
SSymEditInPlaceAttrCtrl::SSymEditInPlaceAttrCtrl(const Item& item)
    : m_pController(item.controller),
      m_pView(item.view),
      m_pText(item.textFace),
      m_pObject(item.object),
      m_nAttr(item.attr),
      m_itemFont(item.font),
      m_itemRect(item.rect),
      m_initialText(item.text) {
  // The references taken here on the text and the object are given back in the destructor.
  if (m_pText) m_pText->AddRef();
  if (m_pObject) m_pObject->AddRef();
  if (m_pObject) {
    // Without an object or a registry m_pEditor stays null, and ReadValue then takes the plain
    // attribute value as text.
    SRepRegistry* reg = SRepRegistry::FindFor(m_pObject);
    m_pEditor = reg ? reg->GetAttrEditor(m_nAttr) : nullptr;
  }
  ComputeGeometry(item.text);
  g_keyDownSeen = false;
}

// The controller is told here only if WindowGone has not done so already, as that one clears
// m_pController. Likewise the capture is given back here only if Close did not get as far as
// clearing m_bCaptured.
SSymEditInPlaceAttrCtrl::~SSymEditInPlaceAttrCtrl() {
  if (g_current == this) g_current = nullptr;
  if (m_pController) m_pController->EditorGone(this);
  if (m_bCaptured && m_hCaptureBefore && ::IsWindow(m_hCaptureBefore)) ::SetCapture(m_hCaptureBefore);
  // The cursor is set where it is, so that the shape under it is refreshed.
  POINT at{};
  if (::GetCursorPos(&at)) ::SetCursorPos(at.x, at.y);
  if (m_pText) m_pText->Release();
  if (m_pObject) m_pObject->Release();
}

HWND SSymEditInPlaceAttrCtrl::GetEditorHwnd() const {
  auto* self = const_cast<SSymEditInPlaceAttrCtrl*>(this);
  SWnd* wnd = self->GetControlWnd();
  return wnd ? wnd->GetSafeHwnd() : nullptr;
}

// Works in diagram units first (clamping to the controller's rectangle, then a margin), converts
// to window pixels, and only then widens and heightens the result for the scaled font. The order
// matters: the text width and line height are screen pixels and cannot be compared with diagram
// units.
void SSymEditInPlaceAttrCtrl::ComputeGeometry(const SString& text) {
  SSymRect item = m_itemRect;
  item.Normalize();
  SSymRect bound = m_pController ? m_pController->GetEditRect() : SSymRect();
  bound.Normalize();
  // The item stays inside the controller's rectangle on each axis where it
  // is larger, except an attribute line of a single compartment.
  const bool attributeLine = m_pController && m_pController->m_ids.GetCount() > 0;
  // A rectangle equal to a default one means that there is no bound. An item larger than the bound
  // on an axis takes both edges of the bound there; a smaller one is not moved, even if it sticks
  // out.
  if (!attributeLine && !(bound == SSymRect())) {
    if (item.Width() > bound.Width()) {
      item.x1 = bound.x1;
      item.x2 = bound.x2;
    }
    if (item.Height() > bound.Height()) {
      item.y1 = bound.y1;
      item.y2 = bound.y2;
    }
  }
  const SSymPoint centre = item.GetCenter();
  LONG margin = 0;
  double zoom = SSymCanvas::ScaleNorm;
  if (m_pView) {
    SSymLockViewCanvas lock(m_pView);
    // The margin is the width of "WM" in the unscaled item font. An odd margin is split unevenly,
    // 7 into 3 and 4, which is why the centre is set again afterwards.
    if (SSymCanvas* canvas = lock.GetCanvas()) margin = std::abs(canvas->GetTextExtent(SString(u"WM"), m_itemFont).cx);
    if (m_pView->IsEditView()) zoom = m_pView->GetCanvas().GetZoom();
  }
  SSymRect grown(item.x1 - margin / 2, item.y1, item.x2 + (margin - margin / 2), item.y2);
  grown.SetCenter(centre);
  RECT rc = m_pView ? m_pView->GetCanvas().VPtoDP(grown) : RECT{0, 0, 0, 0};
  // The conversion may turn the edges round, depending on the direction of the canvas axes; the
  // widths and heights below need them in order.
  if (rc.left > rc.right) std::swap(rc.left, rc.right);
  if (rc.top > rc.bottom) std::swap(rc.top, rc.bottom);

  // The font at the view's zoom, never rotated.
  LONG points = m_itemFont.GetSize();
  if (points <= 0) points = 8;
  // The scaled point size is cut to a whole number before it becomes pixels. 10 points at zoom 150
  // on a 96 dpi screen give 15 points and 20 pixels, and a line height of 20 + 3 + 8 = 31.
  const int pixels = ::MulDiv(int(double(points) * zoom / 100.0), ScreenDpiY(), 72);
  LOGFONTW lf = m_itemFont.GetLOGFONT();
  // A negative height asks Windows for the character height instead of the cell height; CheckSize
  // takes the absolute value for the same reason.
  lf.lfHeight = -pixels;
  lf.lfEscapement = 0;
  lf.lfOrientation = 0;
  m_font.CreateFontIndirectW(&lf);
  m_nLineHeight = pixels + pixels / 6 + 8;

  const bool made = static_cast<HFONT>(m_font) != nullptr;
  int needed = made ? PixelWidth(m_font, text) : 0;
  // An empty text would ask for no width at all, so room for eight wide letters is kept.
  if (text.IsEmpty() && made) needed = 8 * PixelWidth(m_font, SString(u"W"));
  const LONG style = m_pText ? m_pText->GetTextStyle() : 0;
  const int width = rc.right - rc.left;
  // The field grows away from the side the text is aligned to, and to both sides when it is
  // centred or has no alignment; the centre bit wins over the other two. A centred field from 200
  // to 240 that needs 100 pixels becomes 170 to 270.
  if (needed > width) {
    if ((style & StyleRight) && !(style & StyleCentre)) {
      rc.left = rc.right - needed;
    } else if ((style & StyleLeft) && !(style & StyleCentre)) {
      rc.right = rc.left + needed;
    } else {
      rc.left -= (needed - width) / 2;
      rc.right = rc.left + needed;
    }
  }
  // A field too low for one line grows around its middle: 100 to 110 with a line height of 31
  // becomes 90 to 121.
  if (rc.bottom - rc.top < m_nLineHeight) {
    const int mid = (rc.top + rc.bottom) / 2;
    rc.top = mid - m_nLineHeight / 2;
    rc.bottom = rc.top + m_nLineHeight;
  }
  m_rcEdit = rc;
}

// The caller chooses the answer for an editor too small to use: E_FAIL for an attribute, 1 for a
// free text. The point size is worked back from the scaled font, so zooming out can refuse an
// edit: 10 points at zoom 50 on 96 dpi are 7 pixels, read back as 5 points, below the limit of 6.
HRESULT SSymEditInPlaceAttrCtrl::CheckSize(HRESULT tooSmall) const {
  LOGFONTW lf{};
  if (!m_font.GetLogFont(&lf)) return tooSmall;
  const int points = ::MulDiv(std::abs(lf.lfHeight), 72, ScreenDpiY());
  if (points < 6) return tooSmall;
  if (m_rcEdit.right - m_rcEdit.left < 6 || m_rcEdit.bottom - m_rcEdit.top < 9) return tooSmall;
  return S_OK;
}

// Needs m_pObject, which StartEdit checks before the call.
HRESULT SSymEditInPlaceAttrCtrl::ReadValue(SString& text) const {
  // Only S_OK counts as read-only; with any other answer the reading goes on.
  if (m_pObject->IsAttrReadOnly(m_nAttr, nullptr) == S_OK) return E_FAIL;
  if (m_pEditor) {
    if (const HRESULT hr = m_pEditor->GetValueText(m_pObject, text); FAILED(hr)) return hr;
  } else {
    SRepVariant value;
    if (const HRESULT hr = m_pObject->GetAttribute(m_nAttr, &value); FAILED(hr)) return hr;
    text = value.GetAsText();
  }
  // Attribute fields show plain text, so the RTF form is dropped before the text reaches the
  // control.
  if (SRtfDocument::IsRtf(text)) text = SRtfDocument::RtfToText(text);
  return S_OK;
}

HRESULT SSymEditInPlaceAttrCtrl::StartEdit() {
  if (const HRESULT hr = CheckSize(E_FAIL); hr != S_OK) return hr;
  if (!m_pObject) return E_POINTER;
  SString text;
  if (const HRESULT hr = ReadValue(text); FAILED(hr)) return hr;
  const int limit = SRepAttrTextLimit(m_pEditor);
  return CreateControl(text, limit) ? S_OK : E_FAIL;
}

bool SSymEditInPlaceAttrCtrl::IsWrapping() const { return m_pText && (m_pText->GetTextStyle() & StyleWrap); }

DWORD SSymEditInPlaceAttrCtrl::FieldStyle() const {
  const LONG style = m_pText ? m_pText->GetTextStyle() : 0;
  // A wrapping field scrolls down and may take Enter as a new line; a single-line one scrolls
  // sideways instead.
  DWORD s = FieldBase | (IsWrapping() ? (ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN) : ES_AUTOHSCROLL);
  if (style & StyleCentre) s |= ES_CENTER;
  if (style & StyleRight) s |= ES_RIGHT;
  return s;
}

// The window must exist already. The former editor is closed without writing its text. `lines`
// multiplies the height: the combo boxes pass 8, because the height given to a drop-down combo
// includes its open list.
void SSymEditInPlaceAttrCtrl::ShowControl(int lines) {
  SWnd* wnd = GetControlWnd();
  if (g_current && g_current != this) g_current->Close();
  g_current = this;
  wnd->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(m_font)), 0);
  wnd->SetWindowPos(nullptr, m_rcEdit.left, m_rcEdit.top, m_rcEdit.right - m_rcEdit.left,
                    (m_rcEdit.bottom - m_rcEdit.top) * lines, SWP_NOZORDER | SWP_SHOWWINDOW);
}

// Takes the mouse, so that FilterMessage also sees presses outside the field, and remembers who
// had it. It is called again after each loss of capture; if nobody holds the mouse at such a
// repeat, the window remembered the first time stays the one to get it back.
void SSymEditInPlaceAttrCtrl::TakeCapture() {
  HWND own = GetEditorHwnd();
  if (!own || !::IsWindow(own) || ::GetCapture() == own) return;
  HWND before = ::GetCapture();
  // The clipboard's own window never gets the capture back.
  if (before) {
    char16_t name[31] = {};
    ::GetClassNameW(before, name, 30);
    if (!SString(name).Left(31).EqualsNoCase(SString(u"CLIPBRDWNDCLASS"))) m_hCaptureBefore = before;
  } else if (!m_bCaptured) {
    m_hCaptureBefore = nullptr;
  }
  ::SetCapture(own);
  m_bCaptured = true;
}

// Gives the first symbol of the active selection if that selection lies in this editor's view and
// the symbol is a row mark, otherwise null. The keys for moving to or adding rows depend on it.
ISSymbol* SSymEditInPlaceAttrCtrl::SelectedMark() const {
  ISSymSelection* selection = SSymGetActiveSelection();
  if (!selection || selection->GetView() != m_pView || selection->GetCount() == 0) return nullptr;
  ISSymbol* first = selection->GetAt(0);
  return first && first->GetSymbolType() == SSymSelSubSym::SymbolType ? first : nullptr;
}

SString SSymEditInPlaceAttrCtrl::ControlText() const {
  SString text;
  if (HWND h = GetEditorHwnd()) {
    const int n = ::GetWindowTextLengthW(h);
    // One more character than the length, for the terminating null. The string is then built up to
    // the first null, so a text shorter than the length announced does no harm.
    std::u16string buffer(std::size_t(n) + 1, u'\0');
    ::GetWindowTextW(h, buffer.data(), n + 1);
    buffer.resize(std::size_t(n));
    text = SString(buffer.c_str());
  }
  return text;
}

// ---- writing --------------------------------------------------------------------------------------
namespace {
// The repository object a free text's change is recorded on: the text's
// own, its main symbol's, or the view's diagram's.
SComWrap<ISRepObject, &IID_ISRepObject> ContextObjectOf(ISSymText* text, SSymView* view) {
  SComWrap<ISRepObject, &IID_ISRepObject> object(text);
  if (!object.IsNull()) return object;
  SComWrap<ISSymbol> symbol(text);
  if (!symbol.IsNull()) {
    ISSymbol* main = nullptr;
    if (symbol->GetMainSymbol(&main) == S_OK && main) {
      SComWrap<ISRepObject, &IID_ISRepObject> owner(main);
      // The reference GetMainSymbol handed out is given back once the wrapper has been made from
      // it.
      main->Release();
      if (!owner.IsNull()) return owner;
    }
  }
  // Can still be null when there is no view or diagram; CommitAndDestroy then sets the text
  // without a step.
  return SComWrap<ISRepObject, &IID_ISRepObject>(view ? view->GetDiagramPtr() : nullptr);
}

void ShowCommitException(const SString& text) {
  SExceptionDialog::Show(__func__, "sym/src/symdctrl", __LINE__,
                         SString::Format(SSymEditInPlaceAttrCtrl::CommitExceptionText, text.ToUtf8().c_str()));
}
}  // namespace

// Writes the text if it changed, then closes the editor. A failure is shown in a dialog and the
// editor closes all the same; only a text refused by validation sets m_bRefused, which callers
// read as "not accepted". The steps live in inner blocks, so they have ended before the selection
// is cleared.
void SSymEditInPlaceAttrCtrl::CommitAndDestroy(const SString& text) {
  if (m_bRefused || m_bClosing) return;
  try {
    if (!m_pObject) {
      SString shown;
      if (m_pText) m_pText->GetText(shown);
      if (m_pText && shown != text) {
        SComWrap<ISRepObject, &IID_ISRepObject> target = ContextObjectOf(m_pText, m_pView);
        std::unique_ptr<SRepCreateContext> step;
        if (!target.IsNull()) step = std::make_unique<SRepCreateContext>(static_cast<ISRepObject*>(target), 1, 1, 0);
        try {
          const HRESULT hr = m_pText->SetText(text, 1);
          // A failed result is turned into an exception, so that it takes the same way as a thrown
          // one: the step is discarded and the outer handler shows the message.
          if (FAILED(hr)) throw SException(SString::Format(" (0x%08X)", unsigned(hr)), SString(u"symdctrl"));
        } catch (...) {
          if (step) step->Discard();
          throw;
        }
      }
    } else if (text != m_initialText) {
      // An unchanged text is neither validated nor recorded. The comparison is with the text the
      // item was made with.
      SString message;
      if (!SRepAttrTextValidate(m_pEditor, m_pObject, m_nAttr, text, message)) {
        // Set before the message box opens: the box takes the focus from the field, and the Commit
        // that this causes must find the refusal and return instead of validating again.
        m_bRefused = true;
        SLibMsgBox::Error(message, m_pView ? m_pView->GetSafeHwnd() : nullptr);
        Close();
        return;
      }
      SRepCreateContext step(m_pObject, 1, 1, 0);
      try {
        HRESULT hr;
        // The name has a call of its own, since changing it is a rename and not a plain store.
        if (m_nAttr == NameAttr) hr = SRepAttrTextRename(m_pEditor, m_pObject, m_nAttr, text);
        else hr = SRepAttrTextStore(m_pEditor, m_pObject, m_nAttr, text);
        if (FAILED(hr)) throw SException(SString::Format(" (0x%08X)", unsigned(hr)), SString(u"symdctrl"));
      } catch (...) {
        step.Discard();
        throw;
      }
    }
    // A text edited in a row mark keeps the mark; any other edit leaves
    // nothing selected.
    SComWrap<ISSymbol> symbol(m_pText);
    const bool mark = !symbol.IsNull() && symbol->GetSymbolType() == SSymSelSubSym::SymbolType;
    if (!mark && m_pView && m_pView->IsEditView()) {
      ISSymSelection* selection = SSymGetActiveSelection();
      if (selection && selection->GetView() == m_pView && selection->GetCount() > 0) selection->Clear(1);
    }
  } catch (const SException& e) {
    ShowCommitException(e.GetText());
  } catch (const std::exception& e) {
    ShowCommitException(SString(e.what()));
  }
  // From here on no later Commit writes the text again.
  m_bCancelled = true;
  Close();
}

// Hides the editor and lets its window be destroyed later. WM_CLOSE is posted, not sent, because
// this often runs inside one of the window's own messages, whose handlers still use the object
// when they return.
void SSymEditInPlaceAttrCtrl::Close() {
  if (m_bClosing) return;
  // Set before anything else: releasing the capture, hiding the window and moving the focus send
  // messages that come back into Commit, which must then do nothing.
  m_bClosing = true;
  if (g_current == this) g_current = nullptr;
  HWND own = GetEditorHwnd();
  if (!own || !::IsWindow(own)) return;
  if (::GetCapture() == own) {
    ::ReleaseCapture();
    if (m_hCaptureBefore && ::IsWindow(m_hCaptureBefore)) ::SetCapture(m_hCaptureBefore);
  }
  // Tells the destructor that the capture has been dealt with.
  m_bCaptured = false;
  ::ShowWindow(own, SW_HIDE);
  // The diagram window takes the keys again.
  if (::GetFocus() == own && m_pView && ::IsWindow(m_pView->GetSafeHwnd())) ::SetFocus(m_pView->GetSafeHwnd());
  ::PostMessageW(own, WM_CLOSE, 0, 0);
}

// Carries out what a key asked for once the window is gone, so that the next editor never meets
// the old one. m_pController is cleared first, which keeps the destructor from reporting a second
// time.
void SSymEditInPlaceAttrCtrl::WindowGone() {
  if (g_current == this) g_current = nullptr;
  SSymEditInPlaceController* controller = m_pController;
  m_pController = nullptr;
  if (!controller) return;
  controller->EditorGone(this);
  if (m_nMarkMove == 3 || m_nMarkMove == -3) {
    // Ctrl+N and Ctrl+I: a new row after (or before) the selected one.
    ISSymSelection* selection = SSymGetActiveSelection();
    // The mark is looked up afresh, since the commit between the key and this point may have
    // changed the selection; without a mark no row is added.
    ISSymbol* mark = SelectedMark();
    auto* row = mark ? dynamic_cast<SSymSelSubSym*>(SSymBase::FromInterface(mark)) : nullptr;
    if (row && selection) row->AddNewSubObj(m_nMarkMove > 0 ? 1 : 0, *selection);
    return;
  }
  if (m_nMarkMove == 1 || m_nMarkMove == -1) {
    // Down and Up over a selected row: the mark moves on and edits there.
    if (!m_bRefused) controller->MoveMarkByArrow(m_itemRect, m_nMarkMove);
    return;
  }
  // A refused text stops the move, so Tab does not carry the user away from it.
  if (m_nMarkMove != 0 || m_bRefused) return;
  if (m_bNext || m_bPrevious) {
    int out = 0;
    if (m_bNext) controller->MoveNext(&out);
    else controller->MovePrevious(&out);
  }
}

// ---- messages -------------------------------------------------------------------------------------
BOOL SSymEditInPlaceAttrCtrl::FilterMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Returns TRUE when the message has been dealt with and FALSE when the control should handle it
  // as usual.
  SWnd* wnd = GetControlWnd();
  HWND own = wnd->GetSafeHwnd();
  switch (message) {
    case WM_CANCELMODE:
      // Makes the Commit below close the editor without writing.
      m_bCancelled = true;
      [[fallthrough]];
    case WM_KILLFOCUS: {
      // The control handles the message first, which may end the window; the handle kept in `own`
      // is therefore tested before any member is used.
      const LRESULT r = wnd->Default();
      if (result) *result = r;
      if (!::IsWindow(own)) return TRUE;
      HWND gets = message == WM_KILLFOCUS ? reinterpret_cast<HWND>(wParam) : nullptr;
      // An answer of 0 means the editor stays, as with an open list. It then takes the mouse back,
      // unless the focus only moved within the editor itself.
      if (Commit() == 0 && !(gets && (gets == own || ::IsChild(own, gets)))) TakeCapture();
      return TRUE;
    }
    default: break;
  }
  const bool mouse = message >= WM_MOUSEFIRST && message <= WM_MOUSELAST;
  // While the editor holds the capture it gets mouse messages from outside its window too. The
  // wheel goes to the control in any case; moves and releases outside are swallowed.
  if (!mouse || message == WM_MOUSEWHEEL) return FALSE;
  // These macros keep the sign. A point left of or above the field has negative coordinates, which
  // plain low and high words would turn into large positive ones.
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ::ClientToScreen(own, &pt);
  HWND under = ::WindowFromPoint(pt);
  if (under == own || ::IsChild(own, under)) return FALSE;
  const bool press = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
                     message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK;
  if (result) *result = 0;
  if (!press) return TRUE;
  // A press outside ends the editing and then acts where it was made.
  const bool refusedBefore = m_bRefused;
  if (m_bCancelled) Close();
  else Commit();
  // The press is passed on only if it really ended the editing and the text was not refused just
  // now. The committing may also have destroyed the window underneath.
  if (!m_bClosing || m_bRefused != refusedBefore || !::IsWindow(under)) return TRUE;
  POINT client = pt;
  ::ScreenToClient(under, &client);
  ::SendMessageW(under, message, wParam, MAKELPARAM(client.x, client.y));
  return TRUE;
}

// Most editing keys are swallowed when pressed and act when released, so that the release does not
// land in whatever window follows the editor. Any key message taken up here returns TRUE, because
// it was either swallowed or already dispatched; FALSE leaves other messages to the caller.
BOOL SSymEditInPlaceAttrCtrl::TranslateKey(MSG* msg, Keys keys) {
  if (!msg) return FALSE;
  const UINT m = msg->message;
  if (m != WM_KEYDOWN && m != WM_KEYUP && m != WM_CHAR && m != WM_SYSKEYDOWN && m != WM_SYSKEYUP) return FALSE;
  SWnd* wnd = GetControlWnd();
  const UINT vk = UINT(msg->wParam);
  const bool ctrl = KeyDown(VK_CONTROL);
  const bool shift = KeyDown(VK_SHIFT);
  // The text editor counts as wrapping whatever the style of its text says.
  const bool wrap = keys == Keys::Text || IsWrapping();
  const bool combo = keys == Keys::Combo;
  // Does the message loop's own work, so the caller must not dispatch the message again. A key
  // press swallowed without it also yields no WM_CHAR.
  auto dispatch = [&]() {
    ::TranslateMessage(msg);
    ::DispatchMessageW(msg);
    return TRUE;
  };
  if (m == WM_CHAR) {
    // Characters the swallowed keys would type (Tab, Enter, Escape) do
    // not reach the control; the text editor takes tabs and new lines.
    if ((vk == u'\t' || vk == u'\r') && keys == Keys::Text) return dispatch();
    if (vk == u'\t' || vk == 0x1B || (vk == u'\r' && !(wrap && ctrl))) return TRUE;
    // TranslateTyped sees the remaining characters first and may take one over, which then does
    // not reach the control.
    if (TranslateTyped(msg)) return TRUE;
    return dispatch();
  }
  if (m == WM_KEYDOWN) {
    g_keyDownSeen = true;
    if (keys == Keys::Text && (vk == VK_TAB || (vk == VK_RETURN && ctrl))) return dispatch();
    switch (vk) {
      case VK_TAB:
        if (ctrl && keys == Keys::Completion) return dispatch();
        return TRUE;
      case VK_RETURN:
        if (ctrl && wrap) return dispatch();
        return TRUE;
      case VK_ESCAPE: return TRUE;
      // Deleting is done by hand: without a selection the character after the caret is selected
      // and then cleared. With the caret at 3 the selection becomes 3 to 4.
      case VK_DELETE: {
        if (combo) {
          DWORD a = 0, b = 0;
          wnd->SendMessage(CB_GETEDITSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
          if (a == b) wnd->SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(a, a + 1));
        } else {
          DWORD a = 0, b = 0;
          wnd->SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
          if (a == b) wnd->SendMessage(EM_SETSEL, a, a + 1);
          if (keys == Keys::Completion) wnd->SendMessage(EM_SCROLLCARET);
        }
        wnd->SendMessage(WM_CLEAR);
        return TRUE;
      }
      default: break;
    }
    // Combo boxes are left out here and get these keys through the normal dispatch.
    if (ctrl && !combo) {
      switch (vk) {
        case 'A':
          wnd->SendMessage(EM_SETSEL, 0, -1);
          if (keys == Keys::Completion) wnd->SendMessage(EM_SCROLLCARET);
          return TRUE;
        case 'C': wnd->SendMessage(WM_COPY); return TRUE;
        case 'X': wnd->SendMessage(WM_CUT); return TRUE;
        case 'V': wnd->SendMessage(WM_PASTE); return TRUE;
        default: break;
      }
    }
    // Swallowed here and carried out on release; without a selected mark the control gets the key.
    if (ctrl && (vk == 'I' || vk == 'N') && SelectedMark()) return TRUE;
    return dispatch();
  }
  if (m == WM_KEYUP) {
    if (keys == Keys::Text && (vk == VK_TAB || (vk == VK_RETURN && ctrl))) return dispatch();
    // Whether Up and Down end the editing. The completion field keeps them for itself, and a combo
    // box keeps them while its list is open or Shift is held.
    auto arrowsAct = [&]() {
      if (keys == Keys::Completion) return false;
      if (!combo) return true;
      auto* box = dynamic_cast<SSymEditInPlaceAttrCbx*>(this);
      return !shift && !(box && box->IsDropped());
    };
    switch (vk) {
      case VK_TAB:
        if (ctrl && wrap) return TRUE;
        (shift ? m_bPrevious : m_bNext) = true;
        // A combo box skips its own Commit here, whose guard would do nothing while the list is
        // open, and writes its text directly. The direction flag is set before, because WindowGone
        // reads it after the window has closed.
        if (combo) CommitAndDestroy(ControlText());
        else Commit();
        return TRUE;
      case VK_RETURN:
        if (ctrl && wrap) return TRUE;
        if (combo) {
          if (m_bCancelled) Close();
          else CommitAndDestroy(ControlText());
        } else {
          Commit();
        }
        return TRUE;
      case VK_ESCAPE:
        m_bCancelled = true;
        Close();
        return TRUE;
      case VK_DOWN:
      case VK_UP:
        if (!arrowsAct()) return dispatch();
        // Noted before the commit, as WindowGone moves the mark later. Without a mark the arrow
        // simply commits.
        if (SelectedMark()) m_nMarkMove = vk == VK_DOWN ? 1 : -1;
        Commit();
        return TRUE;
      case 'I':
      case 'N':
        if (ctrl && keys != Keys::Completion) {
          // A release whose press went elsewhere, such as the shortcut that opened this editor,
          // adds no row.
          if (g_keyDownSeen && SelectedMark()) {
            m_nMarkMove = vk == 'N' ? 3 : -3;
            Commit();
          }
          return TRUE;
        }
        break;
      default: break;
    }
    g_keyDownSeen = false;
    return dispatch();
  }
  return dispatch();
}

// Answers 0 when the text was refused and 1 when the editor is closing. The refusal is asked
// first, since a refused editor is closing as well and must still answer 0.
int SSymEditInPlaceAttrCtrl::CommitField() {
  if (m_bRefused) return 0;
  if (m_bClosing) return 1;
  if (m_bCancelled) {
    Close();
    return 1;
  }
  CommitAndDestroy(ControlText());
  return m_bRefused ? 0 : 1;
}

// The control reports this while it handles WM_KILLFOCUS, within the Default call in
// FilterMessage. Whichever of the two commits comes second finds the editor closing and writes
// nothing.
bool SSymEditInPlaceAttrCtrl::ReflectField(UINT code) {
  if (code != EN_KILLFOCUS) return false;
  Commit();
  return true;
}

// ---- the rich-edit field ----------------------------------------------------------------------------
BOOL SSymEditInPlaceAttrEdit::MakeField(DWORD style, const SString& text, int limit) {
  ::InitCommonControls();  // the control classes, once per window layer
  // Created hidden; ShowControl shows it once it has its font and place.
  if (!m_pView || !CreateEx(0, RICHEDIT_CLASSW, u"", style & ~WS_VISIBLE, m_rcEdit, m_pView, EditorId)) return FALSE;
  ShowControl(1);
  // A limit of 0 leaves the control's own limit as it is.
  if (limit) LimitText(limit);
  SetText(text);
  SetSel(0, -1);
  SetFocus();
  TakeCapture();
  return TRUE;
}

BOOL SSymEditInPlaceAttrEdit::CreateControl(const SString& text, int limit) { return MakeField(FieldStyle(), text, limit); }

int SSymEditInPlaceAttrEdit::Commit() { return CommitField(); }

bool SSymEditInPlaceAttrEdit::OnReflect(UINT code) { return ReflectField(code); }

HRESULT SSymEditInPlaceTextCtrl::StartEdit() {
  if (!m_pText) return E_POINTER;
  // Too small gives 1, which is a success code, so a caller has to compare with S_OK instead of
  // testing for failure.
  if (CheckSize(1) != S_OK) return 1;
  SString text;
  m_pText->GetText(text);
  return CreateControl(text, 0) ? S_OK : E_FAIL;
}

BOOL SSymEditInPlaceTextCtrl::CreateControl(const SString& text, int limit) {
  if (!MakeField(TextStyle, text, limit)) return FALSE;
  // An RTF text keeps its form in the field.
  if (SRtfDocument::IsRtf(text)) SendMessage(EM_SETTEXTMODE, 2);
  return TRUE;
}

// ---- the completion field ---------------------------------------------------------------------------
SSymEditInPlaceAttrAutoCompletion::SSymEditInPlaceAttrAutoCompletion(const Item& item) : SSymEditInPlaceAttr(item) {
  Init(item.object, item.attr);
}

BOOL SSymEditInPlaceAttrAutoCompletion::CreateControl(const SString& text, int limit) {
  ::InitCommonControls();  // the control classes, once per window layer
  if (!m_pView || !CreateEx(0, WC_EDITW, u"", FieldStyle(), m_rcEdit, m_pView, EditorId)) return FALSE;
  ShowControl(1);
  if (limit) SendMessage(EM_LIMITTEXT, WPARAM(limit));
  SetText(text);
  SendMessage(EM_SETSEL, 0, -1);
  SendMessage(EM_SCROLLCARET);
  SetFocus();
  TakeCapture();
  return TRUE;
}

int SSymEditInPlaceAttrAutoCompletion::Commit() { return CommitField(); }

bool SSymEditInPlaceAttrAutoCompletion::OnReflect(UINT code) { return ReflectField(code); }

// ---- the combo boxes --------------------------------------------------------------------------------
BOOL SSymEditInPlaceAttrCbx::MakeCombo(DWORD style, const SString& text, int limit, bool dropList) {
  SStringTable values;
  // Throws instead of returning FALSE, so the exception passes through StartEdit to its caller.
  if (!m_pEditor || FAILED(m_pEditor->GetValueList(m_pObject, values)))
    throw SException(SString("The attribute's list of values cannot be read"), "symdctrl");
  // As wide as the widest value.
  int widest = 0;
  for (int i = 0; i < values.GetCount(); ++i) widest = std::max(widest, PixelWidth(m_font, values[i]));
  if (widest > m_rcEdit.right - m_rcEdit.left) m_rcEdit.right = m_rcEdit.left + widest;
  ::InitCommonControls();  // the control classes, once per window layer
  if (!m_pView || !CreateEx(0, WC_COMBOBOXW, u"", style, m_rcEdit, m_pView, EditorId)) return FALSE;
  ShowControl(8);
  // Sent for 0 as well, which a combo box takes as its largest possible limit.
  SendMessage(CB_LIMITTEXT, WPARAM(limit));
  if (!dropList) {
    SetText(text);
    SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
  }
  ResetContent();
  for (int i = 0; i < values.GetCount(); ++i) AddString(values[i].c_str());
  if (dropList) {
    SelectString(-1, text.c_str());
  } else {
    // Set once more, because resetting the content empties the edit field along with the list.
    SetText(text);
    SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
  }
  SetFocus();
  TakeCapture();
  return TRUE;
}

BOOL SSymEditInPlaceAttrCbx::CreateControl(const SString& text, int limit) {
  return MakeCombo(ComboStyle, text, limit, false);
}

// The tests shared by both combo boxes: 0 means the editor stays and nothing is written, 1 that it
// is closing, and -1 that the caller should go on and commit.
int SSymEditInPlaceAttrCbx::ComboGuard() {
  if (!m_pObject || m_bRefused) return 0;
  if (m_bClosing) return 1;
  if (m_bCancelled) {
    Close();
    return 1;
  }
  // Nothing while no window has the focus, or while the open list has it.
  HWND focus = ::GetFocus();
  if (!focus || (m_bDropped && focus == GetEditorHwnd())) return 0;
  return -1;
}

SString SSymEditInPlaceAttrCbx::SelectedEntry() const {
  SString entry;
  const int at = GetCurSel();
  if (at >= 0) GetLBText(at, entry);
  return entry;
}

int SSymEditInPlaceAttrCbx::Commit() {
  if (const int answer = ComboGuard(); answer >= 0) return answer;
  const SString typed = ControlText();
  // Closes without writing if the user changed nothing and the field is empty or shows the
  // selected entry. A text that matches no entry differs from the empty selection and is
  // committed.
  if (!m_bChanged && (typed.IsEmpty() || typed == SelectedEntry())) {
    Close();
    return 1;
  }
  CommitAndDestroy(typed);
  return m_bRefused ? 0 : 1;
}

void SSymEditInPlaceAttrCbx::OnListClosed() {
  m_bDropped = false;
  TakeCapture();
  const SString entry = SelectedEntry();
  const SString typed = ControlText();
  // The entry picked goes before the text in the field, which may not show it yet at this
  // notification. If nothing was changed the editor stays open.
  if (m_bChanged || (!typed.IsEmpty() && typed != entry)) CommitAndDestroy(entry.IsEmpty() ? typed : entry);
}

bool SSymEditInPlaceAttrCbx::OnReflect(UINT code) {
  switch (code) {
    case CBN_DROPDOWN:
      // The open list needs the mouse for itself; OnListClosed takes the capture back.
      if (::GetCapture() == GetEditorHwnd()) ::ReleaseCapture();
      m_bDropped = true;
      return true;
    case CBN_SELCHANGE:
    case CBN_EDITCHANGE: m_bChanged = true; return true;
    case CBN_KILLFOCUS: Commit(); return true;
    case CBN_CLOSEUP: OnListClosed(); return true;
    default: return false;
  }
}

BOOL SSymEditInPlaceAttrDpx::CreateControl(const SString& text, int limit) {
  return MakeCombo(DropListStyle, text, limit, true);
}

int SSymEditInPlaceAttrDpx::Commit() {
  if (const int answer = ComboGuard(); answer >= 0) return answer;
  // This box has no free typing, so the selected entry is the value; CommitAndDestroy skips the
  // write if it equals the initial text.
  CommitAndDestroy(SelectedEntry());
  return m_bRefused ? 0 : 1;
}

void SSymEditInPlaceAttrDpx::OnListClosed() {
  m_bDropped = false;
  TakeCapture();
  // Any selected entry ends the editing when the list closes, even an unchanged one, unlike in the
  // box with an edit field.
  if (m_bChanged || GetCurSel() >= 0) CommitAndDestroy(SelectedEntry());
}
