/*
 * Edits one symbol's text in a modeless dialog and writes it back as one undo step. The opener
 * looks for the dialog already open on the object and raises it, or makes a new one whose
 * initialisation loads the text into the shared editor part. That part tracks the mode and whether
 * formats changed, and from this decides which text comes back. On OK the returned text is
 * compared with the symbol's current one, and only a difference is written. Every way of closing
 * ends in the window's destruction, where the dialog leaves the map and, when made by new, deletes
 * itself.
 */
#include "sym/dialogs/symtextdlg.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "kvcore/scolordlg.h"
#include "kvcore/smodulestate.h"
#include "kvcore/srtfdocument.h"
#include "kvlib/suserregistry.h"
#include "kvrep/srepextras.h"
#include "kvrep/srepsession.h"
#include "sym/foundation/sdsym.h"
#include "sym/foundation/symstrings.h"
#include "sym/symbol/symbase.h"
#include "win/winmsgbox.h"
#include "win/winreg.h"

namespace {
constexpr DWORD kShown = WS_CHILD | WS_VISIBLE;
// The type WM_SIZE reports for a window being minimised.
constexpr UINT kSizeMinimized = 1;
// A remembered size beyond this is taken for a damaged value.
constexpr long kLargestSize = 16000;
// The toolbar's faces and sizes.
constexpr const char16_t* kFaces[] = {u"Arial", u"Courier New", u"Tahoma", u"Times New Roman", u"Verdana"};
constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36, 48, 72};

// Ties the template's registration to the lifetime of a static object. It is constructed before
// the opener's installer at the end, so it is destroyed after it: the opener is gone before the
// template is.
struct Resources {
  Resources() { SRegisterDlgTemplate(SSymTextDlg::Template()); }
  ~Resources() { SUnregisterDlgTemplate(SSymTextDlg::TemplateId); }
};
Resources s_resources;

// Two whole numbers apart by blanks and nothing else; false otherwise.
bool ReadPair(const SString& text, long& a, long& b) {
  const std::string s = text.ToUtf8();
  int used = 0;
  // The blank before %n also skips trailing blanks, and %n is not counted in the result. "640 480
  // " uses all 8 characters and passes; "640 480x" uses 7 of 8 and is refused. An empty text fails
  // at the count of 2.
  if (std::sscanf(s.c_str(), "%ld %ld %n", &a, &b, &used) != 2) return false;
  return used == int(s.size());
}

SString PlacementPath() { return SUserRegistry::sApplicationDialogPref + SString(SSymTextDlg::PlacementKey); }

void WritePair(const char16_t* value, long a, long b) {
  // A key that does not open is passed over silently: the placement is then not remembered, and
  // the dialog goes on.
  SRegistry key(HKEY_CURRENT_USER, PlacementPath(), 1);
  if (key.IsOpen()) key.WriteProfile(SString(value), SString::Format("%ld %ld", a, b));
}
}  // namespace

// ---- the editor part ----------------------------------------------------------------------------

void SSymTextEditPart::Init(SDlg& dialog, const SString& text) {
  m_pDialog = &dialog;
  dialog.AttachDlgItem(RichEditId, &m_edit);
  dialog.AttachDlgItem(PlainId, &m_plain);
  dialog.AttachDlgItem(RtfId, &m_rtf);
  m_bRtf = SRtfDocument::IsRtf(text);
  // A dialog without a toolbar has no such control and is skipped. Only an empty list is filled,
  // so entries the combo already has are kept and not doubled.
  if (HWND faces = ::GetDlgItem(dialog.m_hWnd, FaceId); faces && ::SendMessageW(faces, CB_GETCOUNT, 0, 0) == 0)
    for (const char16_t* face : kFaces) ::SendMessageW(faces, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(face));
  if (HWND sizes = ::GetDlgItem(dialog.m_hWnd, SizeId); sizes && ::SendMessageW(sizes, CB_GETCOUNT, 0, 0) == 0)
    for (int size : kSizes)
      ::SendMessageW(sizes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(SString::FromInt(size).c_str()));
  ShowMode();
  if (m_bRtf)
    m_edit.SetRtf(text);
  else
    m_edit.SetText(text);
  m_original = text;
  // Read back from the control instead of copied from the argument: for an RTF text the argument
  // holds markup, while GetText later compares plain characters with plain characters.
  m_shown = m_edit.GetText();
  m_bFormatted = false;
}

void SSymTextEditPart::ShowMode() {
  if (m_plain.m_hWnd) m_plain.SetCheck(m_bRtf ? BST_UNCHECKED : BST_CHECKED);
  if (m_rtf.m_hWnd) m_rtf.SetCheck(m_bRtf ? BST_CHECKED : BST_UNCHECKED);
  // Formatting means something in RTF only.
  if (m_pDialog && m_pDialog->m_hWnd)
    for (int id : {int(ToolbarId), int(BoldId), int(ItalicId), int(UnderlineId), int(FaceId), int(SizeId), int(ColorId)})
      if (HWND control = ::GetDlgItem(m_pDialog->m_hWnd, id)) ::EnableWindow(control, m_bRtf ? TRUE : FALSE);
}

void SSymTextEditPart::SwitchMode(bool rtf) {
  // Choosing the mode already active must change nothing, because setting the characters again
  // would lose the formats of an RTF text.
  if (rtf == m_bRtf || !m_edit.m_hWnd) return;
  m_bRtf = rtf;
  // The rich edit holds the characters: going plain drops their formats,
  // going back to RTF keeps the plain text in the default format.
  const SString text = m_edit.GetText();
  ShowMode();
  m_edit.SetText(SString());
  m_edit.SetText(text);
  // Going to plain and back leaves the same characters as in m_shown. Without this flag GetText
  // would return the original RTF, with the formats that the switch has just dropped.
  m_bFormatted = true;
}

SString SSymTextEditPart::GetText() const {
  if (!m_bRtf) return m_edit.GetText();
  // RTF produced by the control can differ from the RTF it was given even when nobody edited it.
  // Handing back the original keeps OnOK from seeing a change and making an undo step for it.
  if (!m_bFormatted && m_edit.GetText() == m_shown) return m_original;
  return m_edit.GetRtf();
}

void SSymTextEditPart::Format(const CHARFORMAT2W& cf) {
  if (!m_bRtf || !m_edit.m_hWnd) return;
  int start = 0, end = 0;
  m_edit.GetSel(start, end);
  if (start == end) return;  // nothing selected: nothing to format
  m_edit.SetSelectionCharFormat(cf);
  // A new format leaves the characters equal to m_shown, so GetText can learn of the change only
  // from this flag.
  m_bFormatted = true;
}

void SSymTextEditPart::ToggleEffect(DWORD effect) {
  if (!m_edit.m_hWnd) return;
  CHARFORMAT2W now;
  const DWORD shared = m_edit.GetSelectionCharFormat(now);
  CHARFORMAT2W cf;
  cf.dwMask = effect;  // the effects' mask bits are their effect bits
  // The returned mask has the effect's bit only when the whole selection agrees on it. All bold:
  // the bit is in both values, so the effect is cleared. Half bold: the bit is missing from the
  // mask, so everything becomes bold.
  cf.dwEffects = (shared & effect) && (now.dwEffects & effect) ? 0 : effect;
  Format(cf);
}

void SSymTextEditPart::SetFace(const SString& face) {
  if (face.IsEmpty()) return;
  CHARFORMAT2W cf;
  cf.dwMask = CFM_FACE;
  const std::u16string& f = face.str();
  // The face name has room for 32 characters with its end mark, so a longer name is cut to 31.
  std::copy(f.begin(), f.begin() + std::ptrdiff_t(std::min<std::size_t>(f.size(), 31)), cf.szFaceName);
  Format(cf);
}

void SSymTextEditPart::SetSize(int points) {
  // The height is in twentieths of a point: 12 points become 240. The upper limit gives 32760, the
  // last whole size below 32768.
  if (points < 1 || points > 1638) return;
  CHARFORMAT2W cf;
  cf.dwMask = CFM_SIZE;
  cf.yHeight = points * 20;
  Format(cf);
}

void SSymTextEditPart::SetColor(COLORREF color) {
  CHARFORMAT2W cf;
  cf.dwMask = CFM_COLOR;
  cf.crTextColor = color;
  Format(cf);
}

void SSymTextEditPart::AddToolbarItems(std::vector<SDlgItem>& items, int x, int y) {
  constexpr DWORD kButton = kShown | WS_TABSTOP | BS_PUSHBUTTON;
  // The height of 80 given to these combos includes the dropped-down list, not just the closed
  // box.
  constexpr DWORD kCombo = kShown | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
  items.push_back({BoldId, SDlgItemKind::Button, u"B", x + 2, y + 1, 14, 12, kButton});
  items.push_back({ItalicId, SDlgItemKind::Button, u"I", x + 18, y + 1, 14, 12, kButton});
  items.push_back({UnderlineId, SDlgItemKind::Button, u"U", x + 34, y + 1, 14, 12, kButton});
  items.push_back({FaceId, SDlgItemKind::ComboBox, u"", x + 52, y + 1, 80, 80, kCombo});
  items.push_back({SizeId, SDlgItemKind::ComboBox, u"", x + 136, y + 1, 30, 80, kCombo});
  items.push_back({ColorId, SDlgItemKind::Button, u"&Color...", x + 170, y + 1, 40, 12, kButton});
}

// ---- the text dialog ----------------------------------------------------------------------------

KV_BEGIN_MESSAGE_MAP(SSymTextDlg, SDlg)
KV_ON_WM_SIZE()
KV_ON_MESSAGE(WM_MOVE, OnMoveMsg)
KV_ON_BN_CLICKED(SSymTextEditPart::PlainId, OnPlain)
KV_ON_BN_CLICKED(SSymTextEditPart::RtfId, OnRtf)
KV_ON_BN_CLICKED(SSymTextEditPart::BoldId, OnBold)
KV_ON_BN_CLICKED(SSymTextEditPart::ItalicId, OnItalic)
KV_ON_BN_CLICKED(SSymTextEditPart::UnderlineId, OnUnderline)
KV_ON_CONTROL(CBN_SELCHANGE, SSymTextEditPart::FaceId, OnFace)
KV_ON_CONTROL(CBN_SELCHANGE, SSymTextEditPart::SizeId, OnSize)
KV_ON_BN_CLICKED(SSymTextEditPart::ColorId, OnColor)
KV_END_MESSAGE_MAP()

namespace {
// The text of the entry a combo of the dialog shows.
SString Chosen(HWND dialog, int id) {
  HWND combo = ::GetDlgItem(dialog, id);
  // A missing combo, no selection and a failed length query all end as a negative number, which
  // gives an empty string; SetFace ignores that.
  const LRESULT i = combo ? ::SendMessageW(combo, CB_GETCURSEL, 0, 0) : CB_ERR;
  const LRESULT n = i >= 0 ? ::SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(i), 0) : CB_ERR;
  if (n < 0) return SString();
  // One place more than the length, for the end mark that CB_GETLBTEXT writes.
  std::u16string text(std::size_t(n) + 1, u'\0');
  ::SendMessageW(combo, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text.data()));
  return SString(text.c_str());
}
}  // namespace

void SSymTextDlg::OnFace() { m_part.SetFace(Chosen(m_hWnd, SSymTextEditPart::FaceId)); }

void SSymTextDlg::OnSize() { m_part.SetSize(int(Chosen(m_hWnd, SSymTextEditPart::SizeId).ToLONG())); }

void SSymTextDlg::OnColor() {
  CHARFORMAT2W now;
  m_part.GetEdit().GetSelectionCharFormat(now);
  SColorDlg dialog(now.crTextColor, 0, this);
  if (dialog.DoModal() != IDOK) return;
  m_part.SetColor(dialog.GetColor());
}

void SSymTextEditPart::AddTemplateItems(std::vector<SDlgItem>& items, int x, int y, int cx, int editHeight,
                                        DWORD scrollBars) {
  // ES_WANTRETURN lets Enter start a new line in the text instead of pressing the default button.
  items.push_back({RichEditId, SDlgItemKind::RichEdit, u"", x, y, cx, editHeight,
                   kShown | WS_BORDER | WS_TABSTOP | scrollBars | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN});
  const int row = y + editHeight + 10;
  items.push_back({-1, SDlgItemKind::Static, u"Text &mode:", x, row + 1, 40, 8, kShown});
  // WS_GROUP starts the radio group here; the RTF button lacks it and so joins, which makes the
  // two exclude each other. The next control with WS_GROUP ends the group, in the text dialog the
  // OK button.
  items.push_back({PlainId, SDlgItemKind::Button, u"&Plain text", x + 43, row, 50, 10,
                   kShown | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON});
  items.push_back({RtfId, SDlgItemKind::Button, u"&RTF", x + 97, row, 30, 10, kShown | BS_AUTORADIOBUTTON});
}

const SDlgTemplate& SSymTextDlg::Template() {
  static const SDlgTemplate t = [] {
    SDlgTemplate d{TemplateId, u"Text", u"MS Shell Dlg", 8, 300, 176, {}};
    d.items.push_back({SSymTextEditPart::ToolbarId, SDlgItemKind::Static, u"", 7, 4, 286, 14, kShown | WS_BORDER});
    SSymTextEditPart::AddToolbarItems(d.items, 7, 4);
    SSymTextEditPart::AddTemplateItems(d.items, 7, 22, 286, 122, WS_VSCROLL | WS_HSCROLL);
    d.items.push_back(
        {IDOK, SDlgItemKind::Button, u"OK", 189, 152, 50, 14, kShown | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON});
    d.items.push_back({IDCANCEL, SDlgItemKind::Button, u"Cancel", 243, 152, 50, 14, kShown | WS_TABSTOP});
    return d;
  }();
  return t;
}

SSymTextDlg::SSymTextDlg(ISSymText* text) : SDlg(TemplateId) {
  if (!text) return;
  m_text = text;
  // May be null: the dialog then still edits the text but is not entered in the map, so Find
  // cannot return it.
  m_pObject = SSymGetRepObject(SComWrap<ISSymbol>(text).Get());
}

SSymTextDlg::~SSymTextDlg() {
  // Going now: the window's end must not delete the object a second time.
  m_bAutoDelete = false;
  if (m_hWnd) DestroyWindow();
  // The entry is removed only while it is still this dialog's, so another dialog entered for the
  // same object keeps its place.
  if (m_bRegistered && SRepDialogMap::Find(m_pObject) == this) SRepDialogMap::Remove(m_pObject);
}

SSymTextDlg* SSymTextDlg::Find(ISRepObject* object) {
  return object ? static_cast<SSymTextDlg*>(SRepDialogMap::Find(object)) : nullptr;
}

BOOL SSymTextDlg::Open(SWnd* parent) {
  if (m_text.IsNull()) return FALSE;
  // A null insert-after handle means HWND_TOP, so this call raises the window while the flags keep
  // its position and size.
  if (m_hWnd) {
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ShowWindow(SW_SHOW);
    ++m_nShown;
    return TRUE;
  }
  SSetModuleState module(SSymGetModuleState());
  if (!Create(parent)) return FALSE;
  ++m_nShown;
  return TRUE;
}

BOOL SSymTextDlg::OnInitDialog() {
  SSetModuleState module(SSymGetModuleState());
  SString text;
  if (!m_text.IsNull()) m_text->GetText(text);
  m_part.Init(*this, text);
  const BOOL result = SDlg::OnInitDialog();
  // A wrapping text wraps at the window's edge, without a horizontal bar.
  const bool wrap = !m_text.IsNull() && (m_text->GetTextStyle() & WordWrapStyle);
  SRichEditCtrl& edit = m_part.GetEdit();
  ::ShowScrollBar(edit.m_hWnd, SB_HORZ, wrap ? FALSE : TRUE);
  // A line width of 0 wraps at the window's edge; 1 turns wrapping off.
  edit.SetTargetDevice(nullptr, wrap ? 0 : 1);
  SComWrap<ISSymbol> symbol(m_text.Get());
  if (!symbol.IsNull() && symbol->GetSymbolType() == NoteSymbolType) SetWindowText(SSymLoadString(NoteTitleId).c_str());
  RestorePlacement();
  // Set only after RestorePlacement: the size and move messages of creation and restoring arrive
  // while it is false, so they do not overwrite the remembered values.
  m_bInitialized = true;
  if (m_pObject) {
    SRepDialogMap::Add(m_pObject, this);
    m_bRegistered = true;
  }
  if (::GetFocus() != edit.m_hWnd) edit.SetFocus();
  return result;
}

void SSymTextDlg::RestorePlacement() {
  if (!SRepOption::m_bKeepSize) return;
  SRegistry key(HKEY_CURRENT_USER, PlacementPath(), 0);
  if (!key.IsOpen()) return;
  SString value;
  long a = 0, b = 0;
  // Position needs both options, size only the first. Negative coordinates are accepted, as on a
  // monitor left of the main one, while a size must lie within 1 .. kLargestSize.
  if (SRepOption::m_bOpenSingleMode && key.GetProfile(SString(PositionValue), value, SString()) == ERROR_SUCCESS &&
      ReadPair(value, a, b))
    ::SetWindowPos(m_hWnd, nullptr, int(a), int(b), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The value is the client area's size: the frame comes on top of it.
  if (key.GetProfile(SString(SizeValue), value, SString()) == ERROR_SUCCESS && ReadPair(value, a, b) && a > 0 &&
      b > 0 && a <= kLargestSize && b <= kLargestSize) {
    RECT window{}, client{};
    ::GetWindowRect(m_hWnd, &window);
    ::GetClientRect(m_hWnd, &client);
    // A client rectangle starts at 0, 0, so its right and bottom are its width and height. With a
    // window of 416 x 339 and a client area of 400 x 300 the frame is 16 x 39, and a remembered
    // 640 x 480 makes a window of 656 x 519.
    const int frameX = (window.right - window.left) - client.right;
    const int frameY = (window.bottom - window.top) - client.bottom;
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, int(a) + frameX, int(b) + frameY,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void SSymTextDlg::OnSize(UINT type, int cx, int cy) {
  // WM_SIZE gives the client area's size, the same measure RestorePlacement expects. Minimising is
  // left out, as it would store a size of no use.
  if (m_bInitialized && SRepOption::m_bKeepSize && type != kSizeMinimized) WritePair(SizeValue, cx, cy);
  Default();
}

LRESULT SSymTextDlg::OnMoveMsg(WPARAM, LPARAM) {
  if (m_bInitialized && SRepOption::m_bOpenSingleMode) {
    // The message itself carries the client area's corner; SetWindowPos needs the outer corner, so
    // the window rectangle is asked for.
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    WritePair(PositionValue, window.left, window.top);
  }
  return Default();
}

void SSymTextDlg::OnOK() {
  if (m_text.IsNull()) return Leave(IDOK);
  const SString typed = m_part.GetText();
  SString current;
  m_text->GetText(current);
  if (typed == current) return Leave(IDOK);
  // Tested after the comparison: with an unchanged text the dialog closes quietly even when the
  // symbol is gone. With a changed one it stays open, so what was typed is not lost.
  if (m_pObject && m_pObject->IsDeleted()) {
    ::MessageBoxW(m_hWnd, u"The text cannot be written: its symbol was deleted while this dialog was open.",
                  GetTemplate().caption, MB_OK | MB_ICONWARNING);
    return;
  }
  {
    // The text and the size it gives the symbol are one undo step.
    SRepCreateContext step(m_pObject, 0, 1, 0);
    m_text->SetText(typed, 1);
    SComWrap<ISSymAdjust> adjust(m_text.Get());
    // For an adjusted symbol the stored text is read back and set again after AutoAdjustText, so
    // the symbol ends with that text. Other symbols are only redrawn. The enclosing block ends the
    // undo step before Leave, which may delete this dialog.
    if (!adjust.IsNull() && adjust->IsAdjusted()) {
      SString now;
      m_text->GetText(now);
      m_text->SetText(now, 1);
      adjust->AutoAdjustText(1, 1);
      m_text->SetText(now, 1);
    } else if (SComWrap<ISSymbol> symbol(m_text.Get()); !symbol.IsNull()) {
      symbol->Redraw(nullptr);
    }
  }
  Leave(IDOK);
}

void SSymTextDlg::OnCancel() { Leave(IDCANCEL); }

void SSymTextDlg::Leave(int result) {
  if (IsModal()) {
    EndDialog(result);
    return;
  }
  // Touch no member after this call: PostNcDestroy may already have deleted the object.
  if (m_hWnd) DestroyWindow();  // a dialog made by new goes with it
}

void SSymTextDlg::Close() {
  // With a window, its destruction does the deleting. Without one PostNcDestroy will not run, so
  // the next branch deletes directly; the two must stay exclusive or the object would be deleted
  // twice.
  if (m_hWnd) DestroyWindow();  // a dialog made by new goes with it
  else if (m_bAutoDelete) delete this;
}

void SSymTextDlg::PostNcDestroy() {
  // Closed: the object has no open dialog any more.
  m_bInitialized = false;
  if (m_bRegistered && SRepDialogMap::Find(m_pObject) == this) SRepDialogMap::Remove(m_pObject);
  m_bRegistered = false;
  // Must stay the last statement, since the object no longer exists after it.
  if (m_bAutoDelete) delete this;
}

namespace {
void OpenTextDialog(ISRepObject* object, ISSymText* text) {
  if (SSymTextDlg* open = SSymTextDlg::Find(object)) {
    open->Open();
    return;
  }
  auto* dialog = new SSymTextDlg(text);
  if (!dialog->Open()) {
    delete dialog;
    return;
  }
  // Set only once the window exists. If it were set earlier, a window destroyed during a failed
  // Open could delete the dialog, and the delete above would do so again.
  dialog->SetAutoDelete(true);
}
// While this object lives, the symbol core reaches the dialog through the function set here; its
// destructor clears the pointer so that no call goes to it afterwards.
struct TextDialogInstaller {
  TextDialogInstaller() { SSymSetTextDialogOpener(&OpenTextDialog); }
  ~TextDialogInstaller() { SSymSetTextDialogOpener(nullptr); }
} g_textDialogInstaller;
}  // namespace
