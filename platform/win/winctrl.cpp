// The dialog controls: state behind each handle, messages, painting, and the
// driver that plays a person's actions on them.
#include "win/winctrl.h"
#include "win/wineditmsg.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <memory>
#include <string>

#include "win/gdisink.h"
#include "win/winfile.h"
#include "win/winres.h"
#include "win/winutf8.h"

namespace {

// ---- common parts -------------------------------------------------------------

DWORD StyleOf(HWND h) { return DWORD(GetWindowLongPtrW(h, GWL_STYLE)); }
int IdOf(HWND h) { return GetDlgCtrlID(h); }

// The buffer has one unit more than the reported length because GetWindowTextW counts the
// terminating null in the size it is given. The string is then cut to the number of characters
// really copied, which drops that null.
std::u16string TextOf(HWND h) {
  std::u16string s(std::size_t(GetWindowTextLengthW(h)) + 1, u'\0');
  s.resize(std::size_t(std::max(0, GetWindowTextW(h, s.data(), int(s.size())))));
  return s;
}

// A label as shown: '&' marks the mnemonic, "&&" is one ampersand.
std::u16string Shown(const std::u16string& s) {
  std::u16string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // An '&' is skipped and whatever follows is taken as it stands, so "&File" gives "File" and
    // "A&&B" gives "A&B". A lone '&' at the very end has nothing to mark and is kept.
    if (s[i] == u'&' && i + 1 < s.size()) ++i;
    out += s[i];
  }
  return out;
}

// Compares the first `n` units and answers false when either string is shorter than that. With `n`
// the length of `b` it is a prefix test; a caller that wants equality has to compare the sizes as
// well, as Entries::Find does.
bool SameNoCase(const std::u16string& a, const std::u16string& b, std::size_t n) {
  if (a.size() < n || b.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::towlower(wint_t(a[i])) != std::towlower(wint_t(b[i]))) return false;
  return true;
}

// The buffer needs room for s.size() + 1 units; nothing here limits the copy, so callers with a
// stated buffer size shorten the string first. A null buffer just asks for the length, which is
// returned without the null.
std::size_t CopyOut(const std::u16string& s, LPWSTR buffer) {
  if (buffer) {
    std::copy(s.begin(), s.end(), buffer);
    buffer[s.size()] = u'\0';
  }
  return s.size();
}

// Notifications to the parent. The handler may destroy the control (or the
// whole dialog): callers check IsWindow before touching the control again.
void Command(HWND h, UINT code) {
  if (HWND p = GetParent(h)) SendMessageW(p, WM_COMMAND, MAKEWPARAM(IdOf(h), int(code)), reinterpret_cast<LPARAM>(h));
}
// Fills the header in place and hands the parent its address. Callers pass the `hdr` of a larger
// structure, so the parent can read the rest and write answers back, as Spin expects of iDelta.
// The structure lives on the caller's stack and is good during the send alone. Without a parent
// the answer is 0, which callers read as no objection.
LRESULT Notify(HWND h, NMHDR* nm, UINT code) {
  nm->hwndFrom = h;
  nm->idFrom = UINT_PTR(IdOf(h));
  nm->code = code;
  HWND p = GetParent(h);
  return p ? SendMessageW(p, WM_NOTIFY, nm->idFrom, reinterpret_cast<LPARAM>(nm)) : 0;
}
// The position shares wParam with the code and so keeps just its low 16 bits. A parent that needs
// the full value has to ask the control, whose handle is in lParam.
void Scroll(HWND h, bool vertical, int code, int pos) {
  if (HWND p = GetParent(h))
    SendMessageW(p, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(h));
}

// ---- painting helpers ----

struct Painter {
  HDC dc;
  RECT rc;
  bool enabled;
  void Fill(const RECT& r, int sysColor) const { FillRect(dc, &r, GetSysColorBrush(sysColor)); }
  void FillColor(const RECT& r, COLORREF c) const {
    // A brush made here has to be deleted here, unlike the system colour brushes used by Fill and
    // Frame, which are shared and must not be deleted.
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  void Frame(const RECT& r, int sysColor) const { FrameRect(dc, &r, GetSysColorBrush(sysColor)); }
  void Text(const std::u16string& s, RECT r, UINT format, int sysColor = COLOR_BTNTEXT) const {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(enabled ? sysColor : COLOR_GRAYTEXT));
    // The mnemonic marks are taken out first and DT_NOPREFIX keeps DrawTextW from reading the
    // remaining '&' again: "A&&B" becomes "A&B" and is drawn so. Without the flag the B would come
    // out as a mnemonic. On a disabled control grey replaces whatever colour was asked for.
    const std::u16string shown = Shown(s);
    DrawTextW(dc, shown.c_str(), int(shown.size()), &r, format | DT_NOPREFIX);
  }
  void Line(int x0, int y0, int x1, int y1, COLORREF c, int width = 1) const {
    HPEN pen = CreatePen(0, width, c);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
    // The pen has to leave the DC before it is deleted, since GDI does not delete an object that
    // is still selected.
    SelectObject(dc, old);
    DeleteObject(pen);
  }
  // A sunken field: window background, dark frame.
  void Field(const RECT& r, bool readOnly = false) const {
    Fill(r, enabled && !readOnly ? COLOR_WINDOW : COLOR_BTNFACE);
    Frame(r, COLOR_BTNSHADOW);
  }
  // A small arrow, pointing down (or up) in the box.
  void Arrow(const RECT& box, bool up) const {
    const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    // The three corners of a small triangle around the middle of the box. For a box from 0 to 16
    // both ways the centre is (8, 8), and the down arrow has its corners at (5, 6), (12, 6) and
    // (8, 10). The null pen leaves the fill without an outline.
    POINT pts[3] = {{cx - 3, up ? cy + 2 : cy - 2}, {cx + 4, up ? cy + 2 : cy - 2}, {cx, up ? cy - 2 : cy + 2}};
    HBRUSH b = GetSysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    HGDIOBJ oldBrush = SelectObject(dc, b);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Polygon(dc, pts, 3);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
  }
};

// The height of a list box row in pixels, and the least image height the list view reckons with in
// its row views.
constexpr int kRowHeight = 16;

// Every control's state, behind its handle (the window's first extra word).
struct Ctrl {
  // CtrlProc deletes the state through a Ctrl pointer, so the destructor must be virtual for the
  // vectors and strings of the derived controls to be freed.
  virtual ~Ctrl() = default;
  // A message of this kind of control; false leaves it to DefWindowProcW.
  virtual bool Handle(HWND h, UINT m, WPARAM w, LPARAM l, LRESULT& r) = 0;
  virtual void Paint(HWND h, const Painter& p) = 0;
  // Called after `focused` has been updated and the repaint requested. An override may notify the
  // parent, which may destroy the control, so the caller does not touch the state afterwards.
  virtual void Focus(HWND, bool) {}
  // Called at WM_CREATE, when the style, the siblings and the creation parameter can be read; the
  // constructor, run at WM_NCCREATE, knows nothing of the window.
  virtual void Created(HWND, const CREATESTRUCTW*) {}
  // Borrowed from whoever sent WM_SETFONT and not deleted here, so it must outlive its use by the
  // control. Null means painting with DEFAULT_GUI_FONT.
  HFONT font = nullptr;
  bool focused = false;
};

// The word is taken as a Ctrl pointer without a check, which holds for windows of the classes
// registered by InitCommonControls. It is null before WM_NCCREATE and from WM_NCDESTROY on.
Ctrl* StateOf(HWND h) { return reinterpret_cast<Ctrl*>(GetWindowLongPtrW(h, 0)); }
// The control's state if it is of kind T, else null, also for a window without state. Derived
// kinds match too: As<Edit> answers for a rich edit, so code that must tell the two apart looks at
// `rich`.
template <class T>
T* As(HWND h) {
  return dynamic_cast<T*>(StateOf(h));
}

// One window procedure for every kind of control; T merely decides which state WM_NCCREATE makes.
// Messages common to the kinds are answered in the switch, the others go to the state's Handle,
// and what that declines goes to DefWindowProcW. The state lives from WM_NCCREATE to WM_NCDESTROY.
template <class T>
LRESULT CtrlProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_NCCREATE) {
    // The cast to Ctrl* comes before the cast to an integer because StateOf turns the word back
    // into exactly that pointer type.
    SetWindowLongPtrW(h, 0, reinterpret_cast<LONG_PTR>(static_cast<Ctrl*>(new T())));
    return DefWindowProcW(h, m, w, l);
  }
  Ctrl* s = StateOf(h);
  // A window can get messages before WM_NCCREATE and after its state is gone; those have the
  // default handling.
  if (!s) return DefWindowProcW(h, m, w, l);
  switch (m) {
    case WM_NCDESTROY:
      // The word is cleared before the delete, so a message that arrives during the destruction,
      // or a later As on this handle, finds no state instead of a freed one.
      SetWindowLongPtrW(h, 0, 0);
      delete s;
      return DefWindowProcW(h, m, w, l);
    case WM_CREATE: s->Created(h, reinterpret_cast<const CREATESTRUCTW*>(l)); return 0;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(w);
      if (LOWORD(l)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // The flag and the repaint request come before Focus, whose notification may end in the
      // control's destruction; nothing reads `s` after it.
      s->focused = m == WM_SETFOCUS;
      InvalidateRect(h, nullptr, TRUE);
      s->Focus(h, m == WM_SETFOCUS);
      return 0;
    case WM_ERASEBKGND: return 1;  // each paint fills its whole surface
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      Painter p{dc, {}, IsWindowEnabled(h) != FALSE};
      GetClientRect(h, &p.rc);
      // The font stays selected for the whole of Paint, so measuring and drawing there agree. The
      // former font goes back before EndPaint gives up the DC.
      HGDIOBJ old = SelectObject(dc, s->font ? reinterpret_cast<HGDIOBJ>(s->font) : GetStockObject(DEFAULT_GUI_FONT));
      s->Paint(h, p);
      SelectObject(dc, old);
      EndPaint(h, &ps);
      return 0;
    }
    default: break;
  }
  // The answer starts at 0, so a Handle that returns true without setting `r` has answered 0.
  // Handle may have destroyed the control, which is why `s` is not used again below.
  LRESULT r = 0;
  if (s->Handle(h, m, w, l, r)) return r;
  // Reached when the control left WM_SETTEXT alone. The invalidation just marks the window, so the
  // paint comes after DefWindowProcW has stored the new text.
  if (m == WM_SETTEXT) InvalidateRect(h, nullptr, TRUE);
  return DefWindowProcW(h, m, w, l);
}

// ---- buttons ----------------------------------------------------------------

struct Button : Ctrl {
  int check = BST_UNCHECKED;
  // Read from the style at each use and not kept, because BM_SETSTYLE can change the type of a
  // live button, as when the default button moves.
  static DWORD Type(HWND h) { return StyleOf(h) & BS_TYPEMASK; }
  static bool Checkable(DWORD t) {
    return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_RADIOBUTTON || t == BS_3STATE ||
           t == BS_AUTO3STATE || t == BS_AUTORADIOBUTTON;
  }
  static bool ThreeState(DWORD t) { return t == BS_3STATE || t == BS_AUTO3STATE; }

  // The other auto radio buttons of the group: from the group's first
  // control (WS_GROUP) to the next group.
  static void UncheckGroup(HWND h) {
    // Takes the siblings in their window order. With A (WS_GROUP), B, C, D (WS_GROUP) and a click
    // on C, the walk back stops at A, and the walk forward unchecks A and B, passes over C and
    // ends at D. The test against `first` keeps A's own WS_GROUP from ending the walk at once.
    // Without any WS_GROUP before it, the group starts at the first sibling.
    HWND first = h;
    while (!(StyleOf(first) & WS_GROUP)) {
      HWND prev = GetWindow(first, GW_HWNDPREV);
      if (!prev) break;
      first = prev;
    }
    for (HWND c = first; c; c = GetWindow(c, GW_HWNDNEXT)) {
      if (c != first && (StyleOf(c) & WS_GROUP)) break;
      if (c != h && Type(c) == BS_AUTORADIOBUTTON) SendMessageW(c, BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }

  bool Handle(HWND h, UINT m, WPARAM w, LPARAM l, LRESULT& r) override {
    const DWORD t = Type(h);
    switch (m) {
      case BM_GETCHECK: r = Checkable(t) ? check : 0; return true;
      case BM_SETCHECK: {
        // A push button or group box has no check state: the message is taken and ignored, and
        // BM_GETCHECK answers 0 for it.
        if (!Checkable(t)) return true;
        int c = int(w);
        // A two-state button cannot show the third state, so BST_INDETERMINATE becomes checked
        // there. Values outside the three known ones count as unchecked.
        if (c == BST_INDETERMINATE && !ThreeState(t)) c = BST_CHECKED;
        if (c != BST_UNCHECKED && c != BST_CHECKED && c != BST_INDETERMINATE) c = BST_UNCHECKED;
        if (c != check) InvalidateRect(h, nullptr, TRUE);
        check = c;
        return true;
      }
      case BM_GETSTATE: r = (Checkable(t) ? check : 0) | (focused ? BST_FOCUS : 0); return true;
      case BM_SETSTYLE:
        // Just the type bits are exchanged. The other bits of the style, such as WS_TABSTOP and
        // WS_GROUP, must survive, since tab order and radio groups are read from them.
        SetWindowLongPtrW(h, GWL_STYLE, LONG_PTR((StyleOf(h) & ~BS_TYPEMASK) | (DWORD(w) & BS_TYPEMASK)));
        if (LOWORD(l)) InvalidateRect(h, nullptr, TRUE);
        return true;
      case BM_CLICK:
        // A click a disabled button never receives.
        if (!IsWindowEnabled(h) || t == BS_GROUPBOX) return true;
        if (t == BS_AUTOCHECKBOX) SendMessageW(h, BM_SETCHECK, check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
        // Steps through the three states in the order of their values: unchecked (0), checked (1),
        // indeterminate (2), then 2 + 1 = 3 gives 0 again.
        if (t == BS_AUTO3STATE) SendMessageW(h, BM_SETCHECK, WPARAM((check + 1) % 3), 0);
        if (t == BS_AUTORADIOBUTTON) {
          // The clicked button is checked before the others are cleared, and the clearing passes
          // over it, so a second click on it leaves it checked.
          SendMessageW(h, BM_SETCHECK, BST_CHECKED, 0);
          UncheckGroup(h);
        }
        // Sent after the automatic types have taken their new state, so the parent's handler reads
        // the result of the click. For the types that are not automatic the parent sets the state
        // itself. It comes last because the handler may destroy the button.
        Command(h, BN_CLICKED);
        return true;
      case WM_GETDLGCODE: r = 0; return true;
      default: return false;
    }
  }

  void Paint(HWND h, const Painter& p) override {
    const DWORD t = Type(h);
    const std::u16string text = TextOf(h);
    p.Fill(p.rc, COLOR_BTNFACE);
    if (t == BS_GROUPBOX) {
      RECT f = p.rc;
      // The frame starts 6 pixels down so that its top edge runs behind the label, which takes the
      // first 14 pixels.
      f.top += 6;
      p.Frame(f, COLOR_BTNSHADOW);
      RECT label{p.rc.left + 8, p.rc.top, p.rc.right - 8, p.rc.top + 14};
      if (!text.empty()) {
        // DT_CALCRECT draws nothing and shrinks `calc` to the size of the text. That area, 2
        // pixels wider on both sides, is filled to break the frame line where the label goes.
        RECT calc = label;
        const std::u16string shown = Shown(text);
        DrawTextW(p.dc, shown.c_str(), int(shown.size()), &calc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        calc.right += 2;
        calc.left -= 2;
        p.Fill(calc, COLOR_BTNFACE);
      }
      p.Text(text, label, DT_LEFT | DT_SINGLELINE);
      return;
    }
    if (!Checkable(t)) {
      p.Frame(p.rc, COLOR_3DDKSHADOW);
      if (t == BS_DEFPUSHBUTTON) {
        RECT inner{p.rc.left + 1, p.rc.top + 1, p.rc.right - 1, p.rc.bottom - 1};
        p.Frame(inner, COLOR_3DDKSHADOW);
      }
      p.Text(text, p.rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      if (focused) {
        RECT fr{p.rc.left + 3, p.rc.top + 3, p.rc.right - 3, p.rc.bottom - 3};
        DrawFocusRect(p.dc, &fr);
      }
      return;
    }
    const int cy = (p.rc.top + p.rc.bottom) / 2;
    // A box of 13 by 13 pixels at the left, centred on the height: in a control 20 pixels high
    // `cy` is 10 and the box runs from 4 to 17.
    RECT box{p.rc.left, cy - 6, p.rc.left + 13, cy + 7};
    const COLORREF ink = GetSysColor(p.enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    if (t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON) {
      HGDIOBJ oldBrush = SelectObject(p.dc, GetSysColorBrush(COLOR_WINDOW));
      Ellipse(p.dc, box.left, box.top, box.right, box.bottom);
      if (check == BST_CHECKED) {
        // The brush returned here is the window brush from above and can be dropped; `oldBrush`
        // already holds the one the DC came with.
        SelectObject(p.dc, GetSysColorBrush(p.enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        Ellipse(p.dc, box.left + 4, box.top + 4, box.right - 4, box.bottom - 4);
      }
      SelectObject(p.dc, oldBrush);
    } else {
      p.Fill(box, check == BST_INDETERMINATE ? COLOR_BTNSHADOW : COLOR_WINDOW);
      p.Frame(box, COLOR_BTNSHADOW);
      // The third state shows the same tick as the checked one and differs by the dark fill of the
      // box.
      if (check != BST_UNCHECKED) {
        p.Line(box.left + 3, cy, box.left + 5, cy + 3, ink, 2);
        p.Line(box.left + 5, cy + 3, box.left + 10, cy - 3, ink, 2);
      }
    }
    RECT label{box.right + 4, p.rc.top, p.rc.right, p.rc.bottom};
    p.Text(text, label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (focused) DrawFocusRect(p.dc, &label);
  }
};

// ---- statics and the preview frame ----

struct Static : Ctrl {
  // Declines everything, so a new text takes the common path in CtrlProc, which stores it and asks
  // for a repaint.
  bool Handle(HWND, UINT, WPARAM, LPARAM, LRESULT&) override { return false; }
  void Paint(HWND h, const Painter& p) override {
    const DWORD t = StyleOf(h) & SS_TYPEMASK;
    p.Fill(p.rc, COLOR_BTNFACE);
    // The two frame types draw no text, even when the window has one. Types other than these,
    // SS_CENTER and SS_RIGHT are drawn as left-aligned text.
    if (t == SS_BLACKFRAME || t == SS_ETCHEDFRAME) {
      p.Frame(p.rc, t == SS_BLACKFRAME ? COLOR_WINDOWFRAME : COLOR_BTNSHADOW);
      return;
    }
    const UINT align = t == SS_CENTER ? DT_CENTER : t == SS_RIGHT ? DT_RIGHT : DT_LEFT;
    p.Text(TextOf(h), p.rc, align | DT_WORDBREAK);
  }
};

struct Preview : Ctrl {
  bool Handle(HWND, UINT, WPARAM, LPARAM, LRESULT&) override { return false; }
  void Paint(HWND, const Painter& p) override {
    p.Fill(p.rc, COLOR_WINDOW);
    p.Frame(p.rc, COLOR_BTNSHADOW);
  }
};

// ---- edit and rich edit ----

struct Edit : Ctrl {
  // Set by RichEdit's constructor. It opens the second half of Handle, lowers the default limit
  // and puts change notifications under the event mask.
  bool rich = false;
  std::size_t limit = 0;  // 0: the class's own maximum
  DWORD events = ENM_NONE;
  // Offsets in UTF-16 units with selStart <= selEnd; when equal they are the caret. They can lie
  // past the end of a text that has become shorter by another way, so users of them clamp to the
  // present length.
  DWORD selStart = 0, selEnd = 0;
  BOOL modified = FALSE;
  // Kept from EM_SETTARGETDEVICE. RichEdit::Paint reads 1 as no wrapping and any other value as
  // wrapping at the field's edge.
  LPARAM lineWidth = 0;
  COLORREF background = 0;
  LRESULT textMode = 1;

  // A limit of 0, the start value, brings back the default of the class. The limit holds for
  // typing and replacing; WM_SETTEXT stores a text of any length.
  std::size_t Limit() const { return limit ? limit : rich ? 32767 : 0x7FFFFFFE; }
  static bool Multi(HWND h) { return (StyleOf(h) & ES_MULTILINE) != 0; }

  // EN_CHANGE and EN_UPDATE reach a rich edit's parent only when its event
  // mask asks for them.
  void Changed(HWND h) {
    // EN_UPDATE goes before EN_CHANGE, and its handler may destroy the control. The check between
    // them is on the handle alone, before `rich` and `events` are read again.
    if (!rich || (events & ENM_UPDATE)) Command(h, EN_UPDATE);
    if (!IsWindow(h)) return;
    if (!rich || (events & ENM_CHANGE)) Command(h, EN_CHANGE);
  }

  // What typing the text over the whole field leaves: one line for a
  // single-line field, the limit kept.
  void Type(HWND h, std::u16string text) {
    if (StyleOf(h) & ES_READONLY) return;
    if (!Multi(h)) {
      // "ab\r\ncd" typed into a single-line field leaves "ab": everything from the first line
      // break on is dropped.
      const std::size_t eol = text.find_first_of(u"\r\n");
      if (eol != std::u16string::npos) text.resize(eol);
    }
    bool full = false;
    // Typing that is too long is cut to the limit and reported with EN_MAXTEXT, where ReplaceSel
    // refuses the whole change.
    if (text.size() > Limit()) {
      text.resize(Limit());
      full = true;
    }
    // The text goes straight to DefWindowProcW. Sent as WM_SETTEXT it would pass through Handle,
    // which puts the caret at 0 and clears `modified`, and for a rich edit also resets the
    // formats.
    DefWindowProcW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    selStart = selEnd = DWORD(text.size());
    modified = TRUE;
    InvalidateRect(h, nullptr, TRUE);
    if (full) Command(h, EN_MAXTEXT);
    if (IsWindow(h)) Changed(h);
  }

  void Focus(HWND h, bool gained) override { Command(h, gained ? EN_SETFOCUS : EN_KILLFOCUS); }

  // The selection replaced by `add`; nothing when that passes the limit.
  void ReplaceSel(HWND h, const std::u16string& add) {
    // With "hello", a selection from 1 to 3 and "X" to add, the text becomes "hXlo" and the caret
    // stands at 2. ES_READONLY is tested by TypeChar and not here, so EM_REPLACESEL from the
    // program still changes a read-only field.
    std::u16string text = TextOf(h);
    const std::size_t a = std::min<std::size_t>(selStart, text.size()), b = std::min<std::size_t>(selEnd, text.size());
    text.replace(a, b - a, add);
    if (text.size() > Limit()) return;
    DefWindowProcW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    selStart = selEnd = DWORD(a + add.size());
    modified = TRUE;
    InvalidateRect(h, nullptr, TRUE);
    Changed(h);
  }

  // A typed character (WM_CHAR): Backspace takes the selection or the
  // character before the caret; Enter is a new line only in a multi-line
  // field that wants it, a tab only in a multi-line field; other control
  // characters type nothing.
  void TypeChar(HWND h, char16_t c) {
    if (StyleOf(h) & ES_READONLY) return;
    if (c == u'\b') {
      // Without a selection the start moves back by one, which makes the character before the
      // caret the selection that ReplaceSel then removes: a caret at 3 becomes 2 to 3.
      if (selStart == selEnd && selStart > 0) --selStart;
      ReplaceSel(h, u"");
      return;
    }
    if (c == u'\r') {
      if (Multi(h) && (StyleOf(h) & ES_WANTRETURN)) ReplaceSel(h, u"\r\n");
      return;
    }
    if (c == u'\t') {
      if (Multi(h)) ReplaceSel(h, u"\t");
      return;
    }
    if (c < 0x20) return;
    ReplaceSel(h, std::u16string(1, c));
  }

  bool Handle(HWND h, UINT m, WPARAM w, LPARAM l, LRESULT& r) override {
    switch (m) {
      case WM_SETTEXT:
        r = DefWindowProcW(h, m, w, l);
        // A text set by the program puts the caret at the start and counts as unmodified, the
        // opposite of what Type and ReplaceSel leave.
        selStart = selEnd = 0;
        modified = FALSE;
        InvalidateRect(h, nullptr, TRUE);
        // A plain single-line field tells its parent of any new text.
        if (!rich && !Multi(h)) Changed(h);
        return true;
      case EM_GETSEL:
        if (w) *reinterpret_cast<DWORD*>(w) = selStart;
        if (l) *reinterpret_cast<DWORD*>(l) = selEnd;
        // The answer has 16 bits for each offset, so larger ones are capped at 65535. The two
        // DWORDs pointed to by wParam and lParam get the full values, and either may be null.
        r = MAKELONG(WORD(std::min<DWORD>(selStart, 0xFFFF)), WORD(std::min<DWORD>(selEnd, 0xFFFF)));
        return true;
      case EM_SETSEL: {
        const DWORD n = DWORD(GetWindowTextLengthW(h));
        // A start of -1 drops the selection and leaves the caret at its end. An end of -1 means
        // the end of the text, so 0 and -1 select everything. Offsets past the end are clamped and
        // a reversed pair is swapped, which keeps selStart <= selEnd.
        if (int(w) == -1) {
          selStart = selEnd = std::min(selEnd, n);
          return true;
        }
        selStart = std::min(DWORD(w), n);
        selEnd = int(l) == -1 ? n : std::min(DWORD(l), n);
        if (selStart > selEnd) std::swap(selStart, selEnd);
        return true;
      }
      case EM_REPLACESEL: ReplaceSel(h, l ? reinterpret_cast<LPCWSTR>(l) : u""); return true;
      case WM_CHAR: TypeChar(h, char16_t(w)); return true;
      case WM_CLEAR: ReplaceSel(h, u""); return true;
      case WM_CUT:
      case WM_COPY:
      case WM_PASTE: return true;
      // The two messages carry the limit in different parameters: EM_LIMITTEXT in wParam,
      // EM_EXLIMITTEXT in lParam.
      case EM_LIMITTEXT: limit = std::size_t(w); return true;
      case EM_EXLIMITTEXT: limit = std::size_t(l); return true;
      case EM_GETLIMITTEXT: r = LRESULT(Limit()); return true;
      case EM_SETREADONLY:
        // The style bit is the one place where read-only is kept; typing and painting both test it
        // there.
        SetWindowLongPtrW(h, GWL_STYLE, LONG_PTR(w ? StyleOf(h) | ES_READONLY : StyleOf(h) & ~ES_READONLY));
        InvalidateRect(h, nullptr, TRUE);
        r = TRUE;
        return true;
      case EM_GETMODIFY: r = modified; return true;
      case EM_SETMODIFY: modified = BOOL(w); return true;
      case EM_SCROLLCARET: r = TRUE; return true;
      case EM_GETLINECOUNT: {
        const std::u16string t = TextOf(h);
        // Counts line feeds, so "a\r\nb" has 2 lines and an empty field has 1. Lines made by
        // wrapping do not count.
        r = Multi(h) ? 1 + std::count(t.begin(), t.end(), u'\n') : 1;
        return true;
      }
      case WM_GETDLGCODE: r = 0; return true;
      default: break;
    }
    // What follows is for rich edits. A plain edit leaves these messages to DefWindowProcW.
    if (!rich) return false;
    switch (m) {
      case EM_GETEVENTMASK: r = LRESULT(events); return true;
      case EM_SETEVENTMASK:
        r = LRESULT(events);
        events = DWORD(l);
        return true;
      case EM_SETTARGETDEVICE: lineWidth = l; r = TRUE; return true;
      case EM_SETBKGNDCOLOR:
        r = LRESULT(background);
        // A non-zero wParam asks for the system's window colour and lParam is then not read. The
        // answer is the colour used before.
        background = w ? GetSysColor(COLOR_WINDOW) : COLORREF(l);
        InvalidateRect(h, nullptr, TRUE);
        return true;
      case EM_SETTEXTMODE:
        // The mode changes only while the control is empty.
        if (GetWindowTextLengthW(h) != 0) {
          r = 1;
          return true;
        }
        textMode = LRESULT(w);
        r = 0;
        return true;
      case EM_GETTEXTMODE: r = textMode; return true;
      default: return false;
    }
  }

  void Created(HWND, const CREATESTRUCTW*) override { background = GetSysColor(COLOR_WINDOW); }

  void Paint(HWND h, const Painter& p) override {
    const bool readOnly = (StyleOf(h) & ES_READONLY) != 0;
    // The colour set with EM_SETBKGNDCOLOR shows just while the control is enabled; a disabled
    // rich edit is painted like a plain disabled field.
    if (rich && p.enabled) {
      p.FillColor(p.rc, background);
      p.Frame(p.rc, COLOR_BTNSHADOW);
    } else {
      p.Field(p.rc, readOnly);
    }
    RECT in{p.rc.left + 3, p.rc.top + 2, p.rc.right - 3, p.rc.bottom - 2};
    const std::u16string text = TextOf(h);
    SetBkMode(p.dc, TRANSPARENT);
    SetTextColor(p.dc, GetSysColor(p.enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    const UINT format = DT_NOPREFIX | (Multi(h) ? DT_WORDBREAK : DT_SINGLELINE);
    DrawTextW(p.dc, text.c_str(), int(text.size()), &in, format);
  }
};

struct RichEdit : Edit {
  RichEdit() { rich = true; }

  // One format a character; `formatted` is the text they were given for.
  // A text changed by other means (typing, a replaced selection) keeps the
  // formats of what it has in common with that text at both ends; what is
  // new takes the format of the character before it.
  struct Format {
    DWORD effects = 0;
    LONG height = 200;  // twips: 10 points
    COLORREF color = 0;
    std::u16string face = u"Arial";
    bool operator==(const Format&) const = default;
  };
  // Also the fallback for new characters when there was no text before, and what Paint compares
  // with to see whether plain drawing will do.
  Format base;  // the format of text put in whole
  // Holds one entry for each UTF-16 unit of `formatted`, and the two must change together. Typing
  // alters the window's text without touching either, so code that indexes `formats` calls Sync
  // first.
  std::vector<Format> formats;
  std::u16string formatted;

  void Sync(HWND h) {
    const std::u16string now = TextOf(h);
    if (now == formatted) return;
    // Finds what the old and new text share at the start and at the end and treats the middle as
    // replaced. From "abcd" to "abXcd", head is 2 and tail is 2, so one entry is put between the
    // second and third format, a copy of the one for "b".
    std::size_t head = 0;
    while (head < now.size() && head < formatted.size() && now[head] == formatted[head]) ++head;
    std::size_t tail = 0;
    // The tail may not reach into the head, or characters would be counted twice. From "aa" to
    // "aaa" the head takes both old characters, no tail is left, and the one new character is
    // added at the end.
    while (tail < now.size() - head && tail < formatted.size() - head &&
           now[now.size() - 1 - tail] == formatted[formatted.size() - 1 - tail])
      ++tail;
    std::vector<Format> out(formats.begin(), formats.begin() + std::ptrdiff_t(head));
    // New text at the very start has no character before it and takes the format of the old first
    // character. With no old text at all it takes `base`.
    const Format fill = head > 0 ? formats[head - 1] : formats.size() > head ? formats[head] : base;
    out.insert(out.end(), now.size() - head - tail, fill);
    out.insert(out.end(), formats.end() - std::ptrdiff_t(tail), formats.end());
    formats = std::move(out);
    formatted = now;
  }

  static void Put(Format& f, const CHARFORMAT2W& cf) {
    constexpr DWORD kEffects = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
    // Changes just the effects named in dwMask. Bold text given a mask of bold and italic with
    // italic alone in dwEffects ends up italic and not bold; underline, outside the mask, stays as
    // it was.
    f.effects = (f.effects & ~(cf.dwMask & kEffects)) | (cf.dwEffects & cf.dwMask & kEffects);
    // A height of zero or less and an empty face name are passed over even when the mask names
    // them, so a format keeps a usable size and font.
    if ((cf.dwMask & CFM_SIZE) && cf.yHeight > 0) f.height = cf.yHeight;
    if (cf.dwMask & CFM_COLOR) f.color = cf.crTextColor;
    if ((cf.dwMask & CFM_FACE) && cf.szFaceName[0]) {
      std::size_t n = 0;
      while (n < 31 && cf.szFaceName[n]) ++n;
      f.face.assign(cf.szFaceName, n);
    }
  }

  static void Get(const Format& f, DWORD mask, CHARFORMAT2W& cf) {
    // The fields are filled whatever the mask says; a field whose bit is missing from dwMask holds
    // the value of the one format passed in, which need not be true of the whole selection.
    cf.dwMask = mask;
    cf.dwEffects = f.effects;
    cf.yHeight = f.height;
    cf.crTextColor = f.color;
    // The name is cleared first and at most 31 characters are copied into it, which leaves a null
    // at the end.
    std::fill(std::begin(cf.szFaceName), std::end(cf.szFaceName), WCHAR(0));
    std::copy(f.face.begin(), f.face.begin() + std::ptrdiff_t(std::min<std::size_t>(f.face.size(), 31)), cf.szFaceName);
  }

  bool Handle(HWND h, UINT m, WPARAM w, LPARAM l, LRESULT& r) override {
    switch (m) {
      case WM_SETTEXT: {
        // The plain edit stores the text first. It sends a rich edit's parent nothing for this
        // message, so the control is still there when the formats are rebuilt. Earlier formats are
        // lost: the whole new text gets `base`.
        Edit::Handle(h, m, w, l, r);
        formatted = TextOf(h);
        formats.assign(formatted.size(), base);
        return true;
      }
      case EM_SETCHARFORMAT: {
        const auto* cf = reinterpret_cast<const CHARFORMAT2W*>(l);
        r = FALSE;
        // The older, shorter structure is refused with FALSE, because fields up to the size of
        // CHARFORMAT2W are taken as present.
        if (!cf || cf->cbSize < sizeof(CHARFORMAT2W)) return true;
        Sync(h);
        // SCF_DEFAULT changes the format for text set later and leaves the present characters as
        // they are. Otherwise the range is the whole text or the selection; an empty selection
        // formats nothing but still answers TRUE.
        if (w == SCF_DEFAULT) {
          Put(base, *cf);
        } else {
          const std::size_t from = w & SCF_ALL ? 0 : std::min<std::size_t>(selStart, formats.size());
          const std::size_t to = w & SCF_ALL ? formats.size() : std::min<std::size_t>(selEnd, formats.size());
          for (std::size_t i = from; i < to; ++i) Put(formats[i], *cf);
          InvalidateRect(h, nullptr, TRUE);
        }
        r = TRUE;
        return true;
      }
      case EM_GETCHARFORMAT: {
        auto* cf = reinterpret_cast<CHARFORMAT2W*>(l);
        if (!cf || cf->cbSize < sizeof(CHARFORMAT2W)) return true;
        Sync(h);
        constexpr DWORD kAll = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_FACE | CFM_COLOR | CFM_SIZE;
        if (w == SCF_DEFAULT) {
          Get(base, kAll, *cf);
          r = LRESULT(kAll);
          return true;
        }
        std::size_t from = std::min<std::size_t>(selStart, formats.size());
        std::size_t to = std::min<std::size_t>(selEnd, formats.size());
        if (from == to) {
          // The caret: the format typing there gives.
          Get(from > 0 ? formats[from - 1] : !formats.empty() ? formats[0] : base, kAll, *cf);
          r = LRESULT(kAll);
          return true;
        }
        // Starts with every attribute and strikes out those in which some character of the
        // selection differs from the first. If "a" is bold and "b" is not, and the rest agrees,
        // the answer lacks CFM_BOLD and keeps the others. A caller can so tell mixed from off.
        DWORD mask = kAll;
        const Format& first = formats[from];
        for (std::size_t i = from + 1; i < to; ++i) {
          const Format& f = formats[i];
          for (DWORD bit : {CFM_BOLD, CFM_ITALIC, CFM_UNDERLINE, CFM_STRIKEOUT})
            if ((f.effects ^ first.effects) & bit) mask &= ~bit;
          if (f.height != first.height) mask &= ~CFM_SIZE;
          if (f.color != first.color) mask &= ~CFM_COLOR;
          if (f.face != first.face) mask &= ~CFM_FACE;
        }
        Get(first, mask, *cf);
        r = LRESULT(mask);
        return true;
      }
      default: return Edit::Handle(h, m, w, l, r);
    }
  }

  // Text in formats of its own is drawn stretch by stretch, each in its
  // font and colour, wrapped at the field's edge unless the target device
  // asks for no wrapping; text all in the format it was put in with is
  // drawn as a plain field draws it.
  void Paint(HWND h, const Painter& p) override {
    // Typing and replacing change just the window's text, so the formats are brought in line
    // before they are compared or drawn. An empty text passes the test below and is painted as a
    // plain field.
    Sync(h);
    if (std::all_of(formats.begin(), formats.end(), [this](const Format& f) { return f == base; })) {
      Edit::Paint(h, p);
      return;
    }
    p.FillColor(p.rc, p.enabled ? background : GetSysColor(COLOR_BTNFACE));
    p.Frame(p.rc, COLOR_BTNSHADOW);
    const RECT in{p.rc.left + 3, p.rc.top + 2, p.rc.right - 3, p.rc.bottom - 2};
    const bool wrap = lineWidth != 1 && Multi(h);
    // Format heights are in twips, 1440 to the inch. At 96 dots per inch the default 200 becomes
    // 200 * 96 / 1440, rounded to 13 pixels; the minus sign passed to CreateFontW asks for that as
    // the character height without the leading.
    const int dpi = std::max(1, GetDeviceCaps(p.dc, LOGPIXELSY));
    SetBkMode(p.dc, TRANSPARENT);
    // Saves the DC so that the clipping to the inner rectangle ends with this paint; otherwise it
    // would stay on a DC that the caller goes on using.
    const int saved = SaveDC(p.dc);
    IntersectClipRect(p.dc, in.left, in.top, in.right, in.bottom);
    int x = in.left, y = in.top, lineHeight = 0;
    const std::u16string& t = formatted;
    std::size_t i = 0;
    while (i < t.size() && y < in.bottom) {
      if (t[i] == u'\r' || t[i] == u'\n') {
        // "\r\n" is one line break.
        if (t[i] == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n') ++i;
        ++i;
        // A line break moves down by the tallest font on the line, and an empty line, which
        // measured none, by 12 pixels.
        y += std::max(lineHeight, 12);
        x = in.left;
        lineHeight = 0;
        continue;
      }
      // The stretch of one format up to the next line break.
      std::size_t j = i;
      while (j < t.size() && formats[j] == formats[i] && t[j] != u'\r' && t[j] != u'\n') ++j;
      // Neither the character at `i` nor its own format ends the search, so the stretch has at
      // least one character and the outer loop moves on each time.
      const Format& f = formats[i];
      HFONT font = CreateFontW(-MulDiv(int(f.height), dpi, 1440), 0, 0, 0, (f.effects & CFE_BOLD) ? 700 : 400,
                               (f.effects & CFE_ITALIC) ? 1 : 0, (f.effects & CFE_UNDERLINE) ? 1 : 0,
                               (f.effects & CFE_STRIKEOUT) ? 1 : 0, 0, 0, 0, 0, 0, f.face.c_str());
      HGDIOBJ old = SelectObject(p.dc, font);
      SetTextColor(p.dc, p.enabled ? f.color : GetSysColor(COLOR_GRAYTEXT));
      TEXTMETRICW tm{};
      GetTextMetricsW(p.dc, &tm);
      lineHeight = std::max<int>(lineHeight, tm.tmHeight);
      for (std::size_t k = i; k < j; ++k) {
        SIZE one{};
        GetTextExtentPoint32W(p.dc, &t[k], 1, &one);
        // Lines break between any two characters, not just at spaces. The test that `x` has left
        // the margin puts at least one character on a line, so one wider than the field is still
        // drawn there and not pushed down for ever.
        if (wrap && x > in.left && x + one.cx > in.right) {
          y += lineHeight;
          x = in.left;
          // The new line starts with the height of the present font; a larger one used earlier on
          // the line above no longer counts.
          lineHeight = tm.tmHeight;
        }
        if (t[k] != u'\t') TextOutW(p.dc, x, y, &t[k], 1);
        // A tab draws nothing and moves on by four average character widths, without regard to tab
        // stops.
        x += t[k] == u'\t' ? 4 * std::max<int>(1, tm.tmAveCharWidth) : one.cx;
      }
      SelectObject(p.dc, old);
      DeleteObject(font);
      i = j;
    }
    RestoreDC(p.dc, saved);
  }
};

// ---- lists of texts (combo, list box) ----

struct Entries {
  // Two vectors with the same index: the text and the program's number for each entry. Insert and
  // Erase change both, and code that adds another vector beside them, as ListBox does with `sel`,
  // has to keep it in step.
  std::vector<std::u16string> texts;
  std::vector<ULONG_PTR> data;

  int Count() const { return int(texts.size()); }
  // The cast to int makes a wParam of -1 negative, so it is refused like an index past the end.
  bool Has(WPARAM i) const { return int(i) >= 0 && int(i) < Count(); }
  int Insert(int at, std::u16string text, ULONG_PTR value, bool sorted) {
    if (sorted) {
      // A sorted insert ignores `at` and stops before the first greater text: "b" into "a", "c"
      // goes to index 1, and an equal text lands after those already there. The comparison is by
      // character code, so capitals come before small letters. Unsorted, an index outside the list
      // means the end.
      at = 0;
      while (at < Count() && !(text < texts[std::size_t(at)])) ++at;
    } else if (at < 0 || at > Count()) {
      at = Count();
    }
    texts.insert(texts.begin() + at, std::move(text));
    data.insert(data.begin() + at, value);
    return at;
  }
  void Erase(int at) {
    texts.erase(texts.begin() + at);
    data.erase(data.begin() + at);
  }
  // The first entry after `start` (wrapping) whose text begins with `s`
  // (`exact`: equals it), without regard to case; -1 when none.
  int Find(int start, const std::u16string& s, bool exact) const {
    const int n = Count();
    for (int k = 1; k <= n; ++k) {
      // Starts one past `start` and comes to `start` itself last. With 3 entries and start 1 the
      // order is 2, 0, 1; with start -1 it is 0, 1, 2. An empty list never enters the loop, so
      // there is no division by zero.
      const int i = ((start < 0 ? -1 : start) + k) % n;
      const std::u16string& t = texts[std::size_t(i)];
      if (exact ? (t.size() == s.size() && SameNoCase(t, s, s.size())) : SameNoCase(t, s, s.size())) return i;
    }
    return -1;
  }
};

// ---- combo boxes ----

struct Combo : Ctrl {
  Entries entries;
  // The selected entry, or -1. The field's text is the window's own text, kept apart from this, so
  // typing can leave a text with no entry selected.
  int cur = -1;
  static DWORD Kind(HWND h) { return StyleOf(h) & 0x3; }
  static bool OwnerDraw(HWND h) { return (StyleOf(h) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }
  // An owner-drawn box without CBS_HASSTRINGS keeps no texts: the lParam of an added entry is then
  // the program's number for it and must not be read as a string.
  static bool Strings(HWND h) { return !OwnerDraw(h) || (StyleOf(h) & CBS_HASSTRINGS); }

  void Select(HWND h, int i) {
    // An index the list lacks clears both the selection and the field. The parent is told nothing,
    // since this also serves the program's own messages; code that plays a person's choice sends
    // CBN_SELCHANGE itself.
    cur = entries.Has(WPARAM(i)) ? i : -1;
    const std::u16string text = cur >= 0 ? entries.texts[std::size_t(cur)] : std::u16string();
    DefWindowProcW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    InvalidateRect(h, nullptr, TRUE);
  }

  // The list shows below the field while it is dropped down (the control's
  // window keeps the height its template gives, list included); losing the
  // focus closes it.
  bool dropped = false;
  void Drop(HWND h, bool down) {
    // Asking for the state it is already in does nothing, so the parent hears CBN_DROPDOWN and
    // CBN_CLOSEUP in turn and never twice in a row.
    if (dropped == down) return;
    dropped = down;
    InvalidateRect(h, nullptr, TRUE);
    Command(h, down ? CBN_DROPDOWN : CBN_CLOSEUP);
  }

  void Focus(HWND h, bool gained) override {
    // The list closes before the loss of focus is reported, so the parent gets CBN_CLOSEUP ahead
    // of CBN_KILLFOCUS. The first handler may destroy the box, hence the check.
    if (!gained && dropped) {
      Drop(h, false);
      if (!IsWindow(h)) return;
    }
    Command(h, gained ? CBN_SETFOCUS : CBN_KILLFOCUS);
  }

  bool Handle(HWND h, UINT m, WPARAM w, LPARAM l, LRESULT& r) override {
    switch (m) {
      case CB_SHOWDROPDOWN:
        Drop(h, w != 0);
        r = TRUE;
        return true;
      case CB_GETDROPPEDSTATE: r = dropped ? TRUE : FALSE; return true;
      case CB_ADDSTRING:
      case CB_INSERTSTRING: {
        const bool strings = Strings(h);
        std::u16string text = strings && l ? reinterpret_cast<LPCWSTR>(l) : u"";
        const int at = m == CB_ADDSTRING ? -1 : int(w);
        // CB_INSERTSTRING refuses an index past the end, while -1 goes through and appends. It
        // also ignores CBS_SORT, which applies to CB_ADDSTRING of texts.
        if (m == CB_INSERTSTRING && at > entries.Count()) {
          r = CB_ERR;
          return true;
        }
        r = entries.Insert(at, std::move(text), strings ? 0 : ULONG_PTR(l),
                           m == CB_ADDSTRING && (StyleOf(h) & CBS_SORT) && strings);
        // Keeps the same entry selected: with entry 2 selected, an insert at 1 or 2 makes it 3.
        if (cur >= int(r)) ++cur;
        return true;
      }
      case CB_DELETESTRING:
        if (!entries.Has(w)) {
          r = CB_ERR;
          return true;
        }
        entries.Erase(int(w));
        // Deleting the selected entry clears the field as well. Deleting one before it moves the
        // index down, so the selection stays on the same text.
        if (cur == int(w)) Select(h, -1);
        else if (cur > int(w)) --cur;
        r = entries.Count();
        return true;
      case CB_RESETCONTENT:
        entries = Entries();
        Select(h, -1);
        return true;
      case CB_GETCOUNT: r = entries.Count(); return true;
      case CB_GETCURSEL: r = cur; return true;
      case CB_SETCURSEL:
        Select(h, int(w));
        r = entries.Has(w) ? LRESULT(w) : CB_ERR;
        return true;
      case CB_GETLBTEXT:
        // The text is copied whole, so the caller's buffer must hold the length given by
        // CB_GETLBTEXTLEN plus the null.
        r = entries.Has(w) ? LRESULT(CopyOut(entries.texts[w], reinterpret_cast<LPWSTR>(l))) : CB_ERR;
        return true;
      case CB_GETLBTEXTLEN: r = entries.Has(w) ? LRESULT(entries.texts[w].size()) : CB_ERR; return true;
      case CB_FINDSTRING:
      case CB_FINDSTRINGEXACT:
      case CB_SELECTSTRING: {
        const std::u16string s = l ? reinterpret_cast<LPCWSTR>(l) : u"";
        // CB_FINDSTRING and CB_SELECTSTRING accept an entry that begins with the text;
        // CB_FINDSTRINGEXACT wants the whole of it. CB_SELECTSTRING then selects without a
        // notification.
        const int i = entries.Find(int(w), s, m == CB_FINDSTRINGEXACT);
        if (m == CB_SELECTSTRING && i >= 0) Select(h, i);
        r = i;
        return true;
      }
      case CB_GETITEMDATA: r = entries.Has(w) ? LRESULT(entries.data[w]) : CB_ERR; return true;
      case CB_SETITEMDATA:
        if (!entries.Has(w)) {
          r = CB_ERR;
          return true;
        }
        entries.data[w] = ULONG_PTR(l);
        r = TRUE;
        return true;
      case CB_LIMITTEXT: r = TRUE; return true;
      case CB_SETEDITSEL:
        // Only "all of it" (0 to -1) is kept: typing then replaces the field.
        fieldSelected = LOWORD(DWORD(l)) == 0 && short(HIWORD(DWORD(l))) == -1;
        r = TRUE;
        return true;
      case CB_GETEDITSEL: {
        const DWORD n = DWORD(GetWindowTextLengthW(h));
        // There are just two answers: the whole field selected, or an empty selection at the end
        // of the text.
        const DWORD a = fieldSelected ? 0 : n;
        if (w) *reinterpret_cast<DWORD*>(w) = a;
        if (l) *reinterpret_cast<DWORD*>(l) = n;
        r = MAKELONG(WORD(a), WORD(n));
        return true;
      }
      case WM_CHAR: TypeChar(h, char16_t(w)); return true;
      case WM_GETDLGCODE: r = 0; return true;
      default: return false;
    }
  }

  // A typed character: a drop-down list selects the next entry that starts
  // with it; an editable field takes it (Backspace deletes), selecting no
  // entry, and tells its parent as typing does.
  void TypeChar(HWND h, char16_t c) {
    if (Kind(h) == CBS_DROPDOWNLIST) {
      if (c < 0x20) return;
      // The search starts after the present entry, so pressing the same letter again goes through
      // the entries that begin with it and wraps round. If the present one is the sole match, the
      // search comes back to it and no CBN_SELCHANGE is sent.
      const int i = entries.Find(cur, std::u16string(1, c), false);
      if (i < 0 || i == cur) return;
      Select(h, i);
      Command(h, CBN_SELCHANGE);
      return;
    }
    // With the whole field selected the typed character replaces it, and Backspace leaves it
    // empty. A control character other than Backspace returns before the flag is cleared, so the
    // selection lasts.
    std::u16string text = fieldSelected ? std::u16string() : TextOf(h);
    if (c == u'\b') {
      if (!fieldSelected && !text.empty()) text.pop_back();
    } else if (c >= 0x20) {
      text.push_back(c);
    } else {
      return;
    }
    fieldSelected = false;
    DefWindowProcW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    cur = -1;
    InvalidateRect(h, nullptr, TRUE);
    Command(h, CBN_EDITUPDATE);
    if (IsWindow(h)) Command(h, CBN_EDITCHANGE);
  }
  bool fieldSelected = false;

  static constexpr LONG kFieldHeight = 21, kItemHeight = 16;

  // One entry of the list, drawn by the owner or as its text.
  void PaintEntry(HWND h, const Painter& p, int i, const RECT& item, UINT state) {
    if (OwnerDraw(h)) {
      // The parent does the drawing, into this paint's DC, while WM_DRAWITEM is being sent. An
      // index of -1, the field of a box with nothing selected, is passed on with data 0. The
      // handler may destroy the box, so callers check IsWindow before going on.
      DRAWITEMSTRUCT di{};
      di.CtlType = ODT_COMBOBOX;
      di.CtlID = UINT(IdOf(h));
      di.itemID = UINT(i);
      di.itemAction = ODA_DRAWENTIRE;
      di.itemState = state;
      di.hwndItem = h;
      di.hDC = p.dc;
      di.rcItem = item;
      di.itemData = i >= 0 ? entries.data[std::size_t(i)] : 0;
      if (HWND parent = GetParent(h)) SendMessageW(parent, WM_DRAWITEM, WPARAM(di.CtlID), reinterpret_cast<LPARAM>(&di));
      return;
    }
    const bool selected = (state & ODS_SELECTED) != 0;
    if (selected) p.Fill(item, COLOR_HIGHLIGHT);
    RECT text{item.left + 2, item.top, item.right, item.bottom};
    p.Text(i >= 0 ? entries.texts[std::size_t(i)] : TextOf(h), text, DT_LEFT | DT_VCENTER | DT_SINGLELINE,
           selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
  }

  // The dropped list: as many entries as the room below the field holds,
  // scrolled so that the selected one shows.
  void PaintList(HWND h, const Painter& p, LONG top) {
    RECT list{p.rc.left, top, p.rc.right, p.rc.bottom};
    // Below the height of one row plus the two frame lines no list is drawn at all.
    if (list.bottom - list.top < kItemHeight + 2) return;
    p.Fill(list, COLOR_WINDOW);
    p.Frame(list, COLOR_WINDOWFRAME);
    const int rows = int((list.bottom - list.top - 2) / kItemHeight);
    // Scrolls just far enough to bring the selected entry to the last row: with 5 rows and entry 7
    // selected, the first one shown is 3.
    const int first = cur >= rows ? cur - rows + 1 : 0;
    for (int i = first; i < entries.Count() && i < first + rows; ++i) {
      const LONG y = list.top + 1 + (i - first) * kItemHeight;
      const RECT item{list.left + 1, y, list.right - 1, y + kItemHeight};
      PaintEntry(h, p, i, item, i == cur ? ODS_SELECTED : 0u);
      if (!IsWindow(h)) return;
    }
  }

  void Paint(HWND h, const Painter& p) override {
    // Only the top 21 pixels are the field; the rest of the window is the room for the dropped
    // list and stays plain while the list is closed.
    RECT field{p.rc.left, p.rc.top, p.rc.right, std::min<LONG>(p.rc.bottom, p.rc.top + kFieldHeight)};
    p.Fill(p.rc, COLOR_BTNFACE);
    if (dropped) {
      PaintList(h, p, field.bottom);
      if (!IsWindow(h)) return;
    }
    p.Field(field);
    RECT arrow{field.right - 17, field.top + 1, field.right - 1, field.bottom - 1};
    p.Fill(arrow, COLOR_BTNFACE);
    p.Frame(arrow, COLOR_BTNSHADOW);
    p.Arrow(arrow, false);
    RECT item{field.left + 2, field.top + 2, arrow.left - 1, field.bottom - 2};
    // An editable field is not highlighted when it has the focus; a drop-down list and an
    // owner-drawn box are.
    const bool selected = focused && (OwnerDraw(h) || Kind(h) == CBS_DROPDOWNLIST);
    if (!OwnerDraw(h)) {
      // The field shows its own text (an editable field's typing included).
      if (selected) p.Fill(item, COLOR_HIGHLIGHT);
      RECT text{item.left + 2, item.top, item.right, item.bottom};
      p.Text(TextOf(h), text, DT_LEFT | DT_VCENTER | DT_SINGLELINE, selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
      return;
    }
    PaintEntry(h, p, cur, item, ODS_COMBOBOXEDIT | (selected ? ODS_SELECTED : 0u));
  }
};

// ---- list boxes ----

struct ListBox : Ctrl {
  Entries entries;
  // One flag for each entry, in step with `entries` on insert, delete and reset. The flags decide
  // what is selected in a multiple-selection box; a single-selection box keeps them but goes by
  // `cur`.
  std::vector<bool> sel;
  int cur = -1;  // the selection (single), the caret (multiple)
  static bool Multi(HWND h) { return (StyleOf(h) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
  static bool Notifies(HWND h) { return (StyleOf(h) & LBS_NOTIFY) != 0; }

  void Focus(HWND h, bool gained) override {
    if (Notifies(h)) Command(h, gained ? LBN_SETFOCUS : LBN_KILLFOCUS);
  }

  bool Handle(HWND h, UINT m, WPARAM w, LPARAM l, LRESULT& r) override {
    const bool multi = Multi(h);
    switch (m) {
      case LB_ADDSTRING:
      case LB_INSERTSTRING: {
        std::u16string text = l ? reinterpret_cast<LPCWSTR>(l) : u"";
        const int at = m == LB_ADDSTRING ? -1 : int(w);
        if (m == LB_INSERTSTRING && at > entries.Count()) {
          r = LB_ERR;
          return true;
        }
        r = entries.Insert(at, std::move(text), 0, m == LB_ADDSTRING && (StyleOf(h) & LBS_SORT));
        // `r` is the index where the entry really went, which in a sorted box depends on the text,
        // so the flag and the shift of `cur` follow it and not `at`.
        sel.insert(sel.begin() + r, false);
        if (cur >= int(r)) ++cur;
        InvalidateRect(h, nullptr, TRUE);
        return true;
      }
      case LB_DELETESTRING:
        if (!entries.Has(w)) {
          r = LB_ERR;
          return true;
        }
        entries.Erase(int(w));
        sel.erase(sel.begin() + int(w));
        if (cur == int(w)) cur = -1;
        else if (cur > int(w)) --cur;
        r = entries.Count();
        InvalidateRect(h, nullptr, TRUE);
        return true;
      case LB_RESETCONTENT:
        entries = Entries();
        sel.clear();
        cur = -1;
        InvalidateRect(h, nullptr, TRUE);
        return true;
      case LB_GETCOUNT: r = entries.Count(); return true;
      case LB_GETTEXT:
        r = entries.Has(w) ? LRESULT(CopyOut(entries.texts[w], reinterpret_cast<LPWSTR>(l))) : LB_ERR;
        return true;
      case LB_GETTEXTLEN: r = entries.Has(w) ? LRESULT(entries.texts[w].size()) : LB_ERR; return true;
      case LB_GETITEMDATA: r = entries.Has(w) ? LRESULT(entries.data[w]) : LB_ERR; return true;
      case LB_SETITEMDATA:
        if (!entries.Has(w)) {
          r = LB_ERR;
          return true;
        }
        entries.data[w] = ULONG_PTR(l);
        r = TRUE;
        return true;
      case LB_FINDSTRINGEXACT:
        r = entries.Find(int(w), l ? reinterpret_cast<LPCWSTR>(l) : u"", true);
        return true;
      case LB_SETCURSEL:
        // Single selection only; -1 (or an entry it lacks) clears it.
        if (multi) {
          r = LB_ERR;
          return true;
        }
        // Clearing the selection answers LB_ERR too, so that answer alone does not mean the call
        // failed.
        cur = entries.Has(w) ? int(w) : -1;
        r = cur >= 0 ? cur : LB_ERR;
        InvalidateRect(h, nullptr, TRUE);
        return true;
      case LB_GETCURSEL: r = cur >= 0 ? cur : LB_ERR; return true;
      case LB_SETSEL:
        // Multiple selection only; index -1 sets every entry.
        if (!multi || (int(l) != -1 && !entries.Has(WPARAM(l)))) {
          r = LB_ERR;
          return true;
        }
        // Setting every entry leaves the caret where it is; setting one moves the caret to it.
        if (int(l) == -1) std::fill(sel.begin(), sel.end(), w != 0);
        else {
          sel[std::size_t(l)] = w != 0;
          cur = int(l);
        }
        InvalidateRect(h, nullptr, TRUE);
        r = 0;
        return true;
      case LB_GETSEL:
        r = !entries.Has(w) ? LB_ERR : multi ? LRESULT(sel[w]) : LRESULT(cur == int(w));
        return true;
      case LB_GETSELCOUNT:
        r = multi ? LRESULT(std::count(sel.begin(), sel.end(), true)) : LB_ERR;
        return true;
      case LB_GETSELITEMS: {
        if (!multi) {
          r = LB_ERR;
          return true;
        }
        auto* out = reinterpret_cast<int*>(l);
        int n = 0;
        // Stops at the `w` entries the caller has room for. The indices come out in rising order.
        for (int i = 0; i < entries.Count() && n < int(w); ++i)
          if (sel[std::size_t(i)]) {
            if (out) out[n] = i;
            ++n;
          }
        r = n;
        return true;
      }
      case WM_GETDLGCODE: r = 0; return true;
      default: return false;
    }
  }

  bool Selected(HWND h, int i) const { return Multi(h) ? bool(sel[std::size_t(i)]) : cur == i; }

  void Paint(HWND h, const Painter& p) override {
    p.Field(p.rc);
    for (int i = 0; i < entries.Count(); ++i) {
      // Row 2 runs from 1 + 2 * 16 = 33 to 49 below the top edge. The rows start at entry 0 and
      // drawing ends with the first one that lies wholly below the box.
      RECT row{p.rc.left + 1, p.rc.top + 1 + i * kRowHeight, p.rc.right - 1, p.rc.top + 1 + (i + 1) * kRowHeight};
      if (row.top >= p.rc.bottom) break;
      const bool on = Selected(h, i);
      if (on) p.Fill(row, COLOR_HIGHLIGHT);
      RECT text{row.left + 2, row.top, row.right, row.bottom};
      p.Text(entries.texts[std::size_t(i)], text, DT_LEFT | DT_VCENTER | DT_SINGLELINE,
             on ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
      // The focus rectangle marks the caret, which in a multiple-selection box may be on an entry
      // that is not selected.
      if (focused && i == cur) DrawFocusRect(p.dc, &row);
    }
  }
};

// ---- image lists ----

struct ImageList {
  int cx, cy;
  // The list owns these bitmaps and deletes them in ImageList_Destroy and ImageList_Remove. They
  // share their index with `masks`.
  std::vector<HBITMAP> images;
  // The transparent colour of each image (CLR_NONE: none).
  std::vector<COLORREF> masks;
};
// A handle is the address of an ImageList, so the objects are held by pointer: the vector may move
// its elements as it grows, while the lists themselves stay where they are.
std::vector<std::unique_ptr<ImageList>>& ImageLists() {
  static std::vector<std::unique_ptr<ImageList>> lists;
  return lists;
}
ImageList* ImageListOf(HIMAGELIST h) {
  // The handle is compared with the known addresses and never followed, so null or an unknown
  // value answers null. Functions here that take a list handle look it up this way first.
  for (auto& l : ImageLists())
    if (reinterpret_cast<HIMAGELIST>(l.get()) == h) return l.get();
  return nullptr;
}

// ---- list view ----

struct ListView : Ctrl {
  struct Item {
    std::u16string text;
    // The -1 of an item without an image is refused by ImageList_Draw, so nothing is drawn for it.
    int image = -1;
    LPARAM param = 0;
    UINT state = 0;
  };
  std::vector<Item> items;
  // Borrowed: the view does not destroy its lists. Since they are looked up again at each layout,
  // a list destroyed meanwhile counts as none.
  HIMAGELIST normal = nullptr, small = nullptr;

  bool Has(WPARAM i) const { return int(i) >= 0 && int(i) < int(items.size()); }

  // Sets an item's state bits and tells the parent when they changed.
  void SetState(HWND h, int i, UINT state, UINT mask) {
    Item& it = items[std::size_t(i)];
    const UINT old = it.state;
    // Bits outside the mask stay. An item that is selected and focused, given state 0 with the
    // mask LVIS_SELECTED, stays focused. If nothing changes, neither a repaint nor a notification
    // follows.
    const UINT now = (old & ~mask) | (state & mask);
    if (now == old) return;
    it.state = now;
    InvalidateRect(h, nullptr, TRUE);
    NMLISTVIEW nm{};
    nm.iItem = i;
    nm.uNewState = now;
    nm.uOldState = old;
    nm.uChanged = LVIF_STATE;
    nm.lParam = it.param;
    // Sent last: the handler may change the items or destroy the view, after which the reference
    // `it` may no longer be used.
    Notify(h, &nm.hdr, LVN_ITEMCHANGED);
  }
  // Selects one item (with the focus) and deselects the others, the others first.
  void SelectOnly(HWND h, int i) {
    // Each SetState may run a handler of the parent, so the window and the number of items are
    // looked at afresh in every round. Before the last step the handle must still belong to this
    // very state object.
    for (int k = 0; IsWindow(h) && k < int(items.size()); ++k)
      if (k != i) SetState(h, k, 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (IsWindow(h) && As<ListView>(h) == this) SetState(h, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }

  bool Handle(HWND h, UINT m, WPARAM w, LPARAM l, LRESULT& r) override {
    auto* lv = reinterpret_cast<LVITEMW*>(l);
    switch (m) {
      case LVM_SETIMAGELIST: {
        HIMAGELIST& slot = int(w) == LVSIL_SMALL ? small : normal;
        r = reinterpret_cast<LRESULT>(slot);
        slot = reinterpret_cast<HIMAGELIST>(l);
        InvalidateRect(h, nullptr, TRUE);
        return true;
      }
      case LVM_GETIMAGELIST: r = reinterpret_cast<LRESULT>(int(w) == LVSIL_SMALL ? small : normal); return true;
      case LVM_GETITEMCOUNT: r = LRESULT(items.size()); return true;
      case LVM_INSERTITEMW: {
        if (!lv) {
          r = -1;
          return true;
        }
        Item it;
        if ((lv->mask & LVIF_TEXT) && lv->pszText) it.text = lv->pszText;
        if (lv->mask & LVIF_IMAGE) it.image = lv->iImage;
        if (lv->mask & LVIF_PARAM) it.param = lv->lParam;
        // A new item takes its state directly, without LVN_ITEMCHANGED. An index past the end
        // appends and a negative one inserts at the front.
        if (lv->mask & LVIF_STATE) it.state = lv->state & lv->stateMask;
        const int at = std::clamp(lv->iItem, 0, int(items.size()));
        items.insert(items.begin() + at, std::move(it));
        InvalidateRect(h, nullptr, TRUE);
        r = at;
        return true;
      }
      case LVM_SETITEMW:
      case LVM_GETITEMW: {
        // The view has no columns beyond the first, so a request for a subitem other than 0 fails.
        if (!lv || !Has(WPARAM(lv->iItem)) || lv->iSubItem != 0) {
          r = FALSE;
          return true;
        }
        Item& it = items[std::size_t(lv->iItem)];
        if (m == LVM_SETITEMW) {
          if ((lv->mask & LVIF_TEXT) && lv->pszText) it.text = lv->pszText;
          if (lv->mask & LVIF_IMAGE) it.image = lv->iImage;
          if (lv->mask & LVIF_PARAM) it.param = lv->lParam;
          InvalidateRect(h, nullptr, TRUE);
          // The state comes after the other fields because SetState notifies the parent; its
          // handler then finds the item fully updated, and `it` is not used again.
          if (lv->mask & LVIF_STATE) SetState(h, lv->iItem, lv->state, lv->stateMask);
        } else {
          if ((lv->mask & LVIF_TEXT) && lv->pszText && lv->cchTextMax > 0) {
            // cchTextMax counts the null: with 5, at most 4 characters are copied and the null
            // takes the fifth place.
            const std::u16string t = it.text.substr(0, std::size_t(lv->cchTextMax - 1));
            CopyOut(t, lv->pszText);
          }
          if (lv->mask & LVIF_IMAGE) lv->iImage = it.image;
          if (lv->mask & LVIF_PARAM) lv->lParam = it.param;
          if (lv->mask & LVIF_STATE) lv->state = it.state & lv->stateMask;
        }
        r = TRUE;
        return true;
      }
      case LVM_GETITEMTEXTW:
        if (!lv || !Has(w) || !lv->pszText || lv->cchTextMax <= 0) {
          r = 0;
          return true;
        }
        r = LRESULT(CopyOut(items[w].text.substr(0, std::size_t(lv->cchTextMax - 1)), lv->pszText));
        return true;
      case LVM_DELETEITEM:
        if (!Has(w)) {
          r = FALSE;
          return true;
        }
        items.erase(items.begin() + int(w));
        InvalidateRect(h, nullptr, TRUE);
        r = TRUE;
        return true;
      case LVM_DELETEALLITEMS:
        items.clear();
        InvalidateRect(h, nullptr, TRUE);
        r = TRUE;
        return true;
      case LVM_SETITEMSTATE: {
        if (!lv || (int(w) != -1 && !Has(w))) {
          r = FALSE;
          return true;
        }
        const bool single = (StyleOf(h) & LVS_SINGLESEL) != 0;
        for (int i = 0; IsWindow(h) && i < int(items.size()); ++i) {
          if (int(w) != -1 && i != int(w)) {
            // A single-selection view keeps one selected item.
            if (single && (lv->stateMask & lv->state & LVIS_SELECTED)) SetState(h, i, 0, LVIS_SELECTED);
            continue;
          }
          SetState(h, i, lv->state, lv->stateMask);
        }
        r = TRUE;
        return true;
      }
      // Just the bits asked for in lParam come back. An index the view lacks answers 0, the same
      // as none of them set.
      case LVM_GETITEMSTATE: r = Has(w) ? LRESULT(items[w].state & UINT(l)) : 0; return true;
      case LVM_GETITEMRECT: {
        auto* rc = reinterpret_cast<RECT*>(l);
        if (!rc || !Has(w) || rc->left != LVIR_BOUNDS) {
          r = FALSE;
          return true;
        }
        // The caller puts the kind of rectangle wanted into `left`, which the test above reads
        // before the result overwrites it. The cell comes from the same layout that Paint uses, so
        // the answer matches what is drawn.
        RECT client{};
        GetClientRect(h, &client);
        *rc = CellOf(Layout(h, client), client, int(w));
        r = TRUE;
        return true;
      }
      case LVM_GETNEXTITEM: {
        // The search starts after `w`, so -1 begins with the first item. An item must have both
        // states when both are asked for; with neither asked for, the next item is the answer.
        const UINT want = UINT(l) & (LVNI_SELECTED | LVNI_FOCUSED);
        r = -1;
        for (int i = int(w) + 1; i < int(items.size()); ++i) {
          const UINT s = items[std::size_t(i)].state;
          if (((want & LVNI_SELECTED) && !(s & LVIS_SELECTED)) || ((want & LVNI_FOCUSED) && !(s & LVIS_FOCUSED))) continue;
          r = i;
          break;
        }
        return true;
      }
      case WM_GETDLGCODE: r = 0; return true;
      default: return false;
    }
  }

  // Where the items stand: icon view lays them out in a grid of cells
  // (the image with the text below it, as wide as the system's icon
  // spacing for an image of that width), the other views in rows.
  struct Geometry {
    bool icons;
    ImageList* list;
    int imgW, imgH, cellW, cellH, perRow;
  };
  Geometry Layout(HWND h, const RECT& client) const {
    Geometry g{};
    g.icons = (StyleOf(h) & 0x3) == LVS_ICON;
    g.list = ImageListOf(g.icons ? normal : small);
    // A row view without a small list of its own uses the normal one.
    if (!g.list && !g.icons) g.list = ImageListOf(normal);
    g.imgW = g.list ? g.list->cx : 0;
    g.imgH = g.list ? g.list->cy : 0;
    // With 32-pixel images an icon cell is 32 + 42 = 74 wide and 32 + 22 = 54 high, and a client
    // width of 300 holds (300 - 2) / 74 = 4 to a row. In the row views one cell takes the width
    // inside the frame, and with 16-pixel images it is 16 + 2 = 18 high.
    g.cellW = g.icons ? std::max(g.imgW, 32) + kIconSpacing : int(client.right - client.left) - 2;
    g.cellH = g.icons ? g.imgH + 22 : std::max(g.imgH, kRowHeight) + 2;
    g.perRow = g.icons ? std::max(1, int((client.right - client.left - 2) / g.cellW)) : 1;
    return g;
  }
  static RECT CellOf(const Geometry& g, const RECT& client, int i) {
    // With 4 cells to a row, item 5 is in column 1 of row 1. perRow is at least 1, which keeps the
    // division defined in a very narrow view.
    const int x = client.left + 1 + (i % g.perRow) * g.cellW, y = client.top + 1 + (i / g.perRow) * g.cellH;
    return RECT{x, y, x + g.cellW, y + g.cellH};
  }
  // The room an icon leaves beside it in its cell (the system's icon
  // spacing less the width of a standard icon).
  static constexpr int kIconSpacing = 42;

  void Paint(HWND h, const Painter& p) override {
    p.Field(p.rc);
    const Geometry g = Layout(h, p.rc);
    ImageList* list = g.list;
    const bool icons = g.icons;
    const int imgW = g.imgW, imgH = g.imgH, cellW = g.cellW, cellH = g.cellH;
    for (int i = 0; i < int(items.size()); ++i) {
      const Item& it = items[std::size_t(i)];
      const RECT cell = CellOf(g, p.rc, i);
      const int x = cell.left, y = cell.top;
      const bool on = (it.state & LVIS_SELECTED) != 0;
      RECT text;
      if (icons) {
        if (list) ImageList_Draw(reinterpret_cast<HIMAGELIST>(list), it.image, p.dc, x + (cellW - imgW) / 2, y + 2, ILD_NORMAL);
        text = {x, y + imgH + 4, x + cellW, y + cellH};
      } else {
        if (list) ImageList_Draw(reinterpret_cast<HIMAGELIST>(list), it.image, p.dc, x + 2, y + 1, ILD_NORMAL);
        text = {x + imgW + 4, y, x + cellW, y + cellH};
      }
      if (on) p.Fill(text, COLOR_HIGHLIGHT);
      p.Text(it.text, text, (icons ? DT_CENTER : DT_LEFT) | DT_VCENTER | DT_SINGLELINE,
             on ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    }
  }
};

// ---- up-down ----

struct UpDown : Ctrl {
  // The default range runs from 100 down to 0, as the system's does.
  int lo = 100, hi = 0, pos = 0;
  // Another window that can go away on its own, so each use checks IsWindow first.
  HWND buddy = nullptr;
  // Spin takes its step from the first entry, whatever the others say; the rest is kept for
  // UDM_GETACCEL.
  std::vector<UDACCEL> accel{{0, 1}};

  // The range may run either way, so the lower end can be `lo` or `hi`. Clamping goes through Min
  // and Max because std::clamp needs its bounds in order.
  int Min() const { return std::min(lo, hi); }
  int Max() const { return std::max(lo, hi); }
  static std::u16string Format(int v, bool thousands) {
    // The wider type lets the smallest int be negated. The digits are collected from the last to
    // the first, so 1234567 gives "765,432,1", which reversed reads "1,234,567". The loop runs at
    // least once, so 0 shows as "0".
    long long n = v < 0 ? -(long long)v : v;
    std::u16string out;
    int digits = 0;
    do {
      if (thousands && digits > 0 && digits % 3 == 0) out += u',';
      out += char16_t(u'0' + n % 10);
      n /= 10;
      ++digits;
    } while (n > 0);
    if (v < 0) out += u'-';
    return std::u16string(out.rbegin(), out.rend());
  }
  void ShowInBuddy(HWND h) {
    if (!(StyleOf(h) & UDS_SETBUDDYINT) || !IsWindow(buddy)) return;
    const std::u16string s = Format(pos, !(StyleOf(h) & UDS_NOTHOUSANDS));
    SetWindowTextW(buddy, s.c_str());
  }
  // The buddy's number, when it holds one.
  bool ReadBuddy(HWND h, int* out) const {
    if (!(StyleOf(h) & UDS_SETBUDDYINT) || !IsWindow(buddy)) return false;
    std::u16string s = TextOf(buddy);
    // Commas are dropped wherever they stand, then an optional minus and nothing but digits may
    // follow: "1,250" reads as 1250, "12a" and "-" are no number. On false `*out` is left alone.
    s.erase(std::remove(s.begin(), s.end(), u','), s.end());
    if (s.empty()) return false;
    std::size_t i = s[0] == u'-' ? 1 : 0;
    if (i == s.size()) return false;
    long long v = 0;
    for (; i < s.size(); ++i) {
      if (s[i] < u'0' || s[i] > u'9') return false;
      // Capped at 2^40 in each round, so a long row of digits cannot overflow; the result is
      // brought into the range of int afterwards.
      v = std::min<long long>(v * 10 + (s[i] - u'0'), 1LL << 40);
    }
    *out = int(std::clamp<long long>(s[0] == u'-' ? -v : v, INT32_MIN, INT32_MAX));
    return true;
  }
  int SetPos(HWND h, int v) {
    // The old position is held in a local because the buddy's new text may run a handler of the
    // parent; nothing of the control is read after ShowInBuddy.
    const int old = pos;
    pos = std::clamp(v, Min(), Max());
    ShowInBuddy(h);
    return old;
  }

  void Created(HWND h, const CREATESTRUCTW*) override {
    // The buddy is the sibling just before this control in the window order, so it has to be
    // created before the up-down.
    if (StyleOf(h) & UDS_AUTOBUDDY) buddy = GetWindow(h, GW_HWNDPREV);
  }

  // The arrows, `steps` times up (negative: down); a parent that answers
  // UDN_DELTAPOS with non-zero keeps the position.
  void Spin(HWND h, int steps) {
    int fromBuddy = 0;
    // A number typed into the buddy since the last step is where the spin starts from. If the
    // buddy holds none, the last position is used.
    if (ReadBuddy(h, &fromBuddy)) pos = std::clamp(fromBuddy, Min(), Max());
    int delta = steps * int(accel.empty() ? 1 : accel[0].nInc);
    if (lo > hi) delta = -delta;  // up moves toward the maximum, which lies below
    NMUPDOWN nm{};
    nm.iPos = pos;
    nm.iDelta = delta;
    if (Notify(h, &nm.hdr, UDN_DELTAPOS) != 0 || !IsWindow(h)) return;
    // Read back from `nm`, because the parent may have changed iDelta in its handler. The sum is
    // made in 64 bits so that a large step cannot overflow.
    long long next = (long long)pos + nm.iDelta;
    if (next < Min() || next > Max()) {
      // Wrapping goes to the other end and not by the remainder: in a range of 0 to 10, a step of
      // 5 from 8 gives 0. Without UDS_WRAP it stops at 10.
      if (StyleOf(h) & UDS_WRAP) next = next < Min() ? Max() : Min();
      else next = std::clamp<long long>(next, Min(), Max());
    }
    SetPos(h, int(next));  // the buddy's new text may reach a handler that ends it all
    if (!IsWindow(h)) return;
    const bool vertical = !(StyleOf(h) & UDS_HORZ);
    // Copied to a local, like `vertical`, because the first scroll message may end the control
    // before the second needs the value.
    const int now = pos;
    Scroll(h, vertical, SB_THUMBPOSITION, now);
    if (IsWindow(h)) Scroll(h, vertical, SB_ENDSCROLL, now);
  }

  bool Handle(HWND h, UINT m, WPARAM w, LPARAM l, LRESULT& r) override {
    switch (m) {
      case UDM_SETRANGE:
        // The low word is the upper end and the high word the lower one, both signed.
        // UDM_SETRANGE32 has them the other way round: the lower end in wParam, the upper in
        // lParam.
        hi = short(LOWORD(DWORD(l)));
        lo = short(HIWORD(DWORD(l)));
        pos = std::clamp(pos, Min(), Max());
        return true;
      case UDM_GETRANGE: r = MAKELONG(WORD(hi), WORD(lo)); return true;
      case UDM_SETRANGE32:
        lo = int(w);
        hi = int(l);
        pos = std::clamp(pos, Min(), Max());
        return true;
      case UDM_GETRANGE32:
        if (w) *reinterpret_cast<int*>(w) = lo;
        if (l) *reinterpret_cast<int*>(l) = hi;
        return true;
      case UDM_SETPOS: r = SetPos(h, short(LOWORD(DWORD(l)))); return true;
      case UDM_SETPOS32: r = SetPos(h, int(l)); return true;
      case UDM_GETPOS:
      case UDM_GETPOS32: {
        int v = pos;
        // When the buddy holds no number, the position stays as it was and the answer is flagged:
        // in the high word for UDM_GETPOS, through lParam for UDM_GETPOS32. A number outside the
        // range is clamped into it and counts as good.
        const bool bad = (StyleOf(h) & UDS_SETBUDDYINT) && IsWindow(buddy) && !ReadBuddy(h, &v);
        if (!bad) pos = std::clamp(v, Min(), Max());
        if (m == UDM_GETPOS) r = MAKELONG(WORD(pos), bad ? 1 : 0);
        else {
          if (l) *reinterpret_cast<BOOL*>(l) = bad ? TRUE : FALSE;
          r = pos;
        }
        return true;
      }
      case UDM_SETBUDDY:
        r = reinterpret_cast<LRESULT>(buddy);
        buddy = reinterpret_cast<HWND>(w);
        return true;
      case UDM_GETBUDDY: r = reinterpret_cast<LRESULT>(IsWindow(buddy) ? buddy : nullptr); return true;
      case UDM_SETACCEL: {
        const auto* a = reinterpret_cast<const UDACCEL*>(l);
        if (!a || w == 0) {
          r = FALSE;
          return true;
        }
        // The count is at least 1 here, so the table does not become empty through this message.
        accel.assign(a, a + w);
        r = TRUE;
        return true;
      }
      case UDM_GETACCEL: {
        auto* out = reinterpret_cast<UDACCEL*>(l);
        // Copies no more than the `w` entries the caller has room for, but answers the full
        // number, so a null pointer or a count of 0 can be used to ask for the size.
        for (std::size_t i = 0; out && i < std::min<std::size_t>(accel.size(), w); ++i) out[i] = accel[i];
        r = LRESULT(accel.size());
        return true;
      }
      default: return false;
    }
  }

  void Paint(HWND h, const Painter& p) override {
    p.Fill(p.rc, COLOR_BTNFACE);
    const bool horz = (StyleOf(h) & UDS_HORZ) != 0;
    RECT a = p.rc, b = p.rc;
    if (horz) a.right = b.left = (p.rc.left + p.rc.right) / 2;
    else a.bottom = b.top = (p.rc.top + p.rc.bottom) / 2;
    p.Frame(a, COLOR_BTNSHADOW);
    p.Frame(b, COLOR_BTNSHADOW);
    p.Arrow(a, true);
    p.Arrow(b, false);
  }
};

// ---- track bar ----

struct TrackBar : Ctrl {
  int lo = 0, hi = 100, pos = 0, page = 20, line = 1, freq = 1;

  // A minimum set before its maximum can lie above it for a moment. The upper bound is then raised
  // to `lo`, since std::clamp needs ordered bounds, and the position becomes `lo`.
  void Clamp() { pos = std::clamp(pos, lo, std::max(lo, hi)); }
  void Slide(HWND h, int to) {
    pos = to;
    Clamp();
    InvalidateRect(h, nullptr, TRUE);
    const bool vertical = (StyleOf(h) & TBS_VERT) != 0;
    const int now = pos;
    // The order of a drag: tracking, the final position, the end. The position goes with the first
    // two, and the last carries 0. Any of the handlers may destroy the bar, so the handle is
    // checked between them and the values are locals.
    Scroll(h, vertical, TB_THUMBTRACK, now);
    if (IsWindow(h)) Scroll(h, vertical, TB_THUMBPOSITION, now);
    if (IsWindow(h)) Scroll(h, vertical, TB_ENDTRACK, 0);
  }

  bool Handle(HWND h, UINT m, WPARAM w, LPARAM l, LRESULT& r) override {
    switch (m) {
      case TBM_GETPOS: r = pos; return true;
      case TBM_GETRANGEMIN: r = lo; return true;
      case TBM_GETRANGEMAX: r = hi; return true;
      // The cases that end in `break` share the clamping and repaint below the switch and answer
      // 0; those that return have already given their answer.
      case TBM_SETPOS: pos = int(l); break;
      case TBM_SETRANGE:
        lo = short(LOWORD(DWORD(l)));
        hi = short(HIWORD(DWORD(l)));
        break;
      case TBM_SETRANGEMIN: lo = int(l); break;
      case TBM_SETRANGEMAX: hi = int(l); break;
      // At least 1, because Paint divides by it and adds it in a loop.
      case TBM_SETTICFREQ: freq = std::max(1, int(w)); break;
      case TBM_SETPAGESIZE:
        r = page;
        page = int(l);
        return true;
      case TBM_SETLINESIZE:
        r = line;
        line = int(l);
        return true;
      default: return false;
    }
    Clamp();
    InvalidateRect(h, nullptr, TRUE);
    return true;
  }

  void Paint(HWND h, const Painter& p) override {
    p.Fill(p.rc, COLOR_BTNFACE);
    const bool vertical = (StyleOf(h) & TBS_VERT) != 0;
    // 6 pixels are kept free at both ends for the thumb. On a bar 212 pixels long `len` is 200,
    // and position 25 of 0 to 100 stands at 6 + 25 * 200 / 100 = 56.
    const int len = (vertical ? p.rc.bottom - p.rc.top : p.rc.right - p.rc.left) - 12;
    const int mid = vertical ? (p.rc.left + p.rc.right) / 2 : (p.rc.top + p.rc.bottom) / 2;
    const int span = std::max(1, hi - lo);
    const int at = 6 + int((long long)(pos - lo) * len / span);
    const COLORREF ink = GetSysColor(COLOR_BTNSHADOW);
    if (vertical) p.Line(mid, 6, mid, 6 + len, ink, 2);
    else p.Line(6, mid, 6 + len, mid, ink, 2);
    // No ticks are drawn when there would be more than 200 steps between them, as with a wide
    // range and a frequency of 1.
    for (int v = lo; v <= hi && span / freq <= 200; v += freq) {
      const int t = 6 + int((long long)(v - lo) * len / span);
      if (vertical) p.Line(mid + 8, t, mid + 11, t, ink);
      else p.Line(t, mid + 8, t, mid + 11, ink);
    }
    RECT thumb = vertical ? RECT{mid - 8, at - 4, mid + 8, at + 4} : RECT{at - 4, mid - 8, at + 4, mid + 8};
    p.Fill(thumb, focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
    p.Frame(thumb, COLOR_3DDKSHADOW);
  }
};

// ---- tab control ----

struct Tab : Ctrl {
  // The texts and the program's values share their index and are inserted and cleared together.
  std::vector<std::u16string> texts;
  std::vector<LPARAM> params;
  int cur = -1;

  // A person's pick: the parent may refuse the change (TCN_SELCHANGING).
  void Pick(HWND h, int i) {
    NMHDR nm{};
    // A non-zero answer keeps the present tab. The selection changes between the two
    // notifications, so the parent reads the old tab in the first and the new one in the second.
    // TCM_SETCURSEL from the program sends neither.
    if (Notify(h, &nm, TCN_SELCHANGING) != 0 || !IsWindow(h)) return;
    cur = i;
    InvalidateRect(h, nullptr, TRUE);
    NMHDR done{};
    Notify(h, &done, TCN_SELCHANGE);
  }

  bool Handle(HWND h, UINT m, WPARAM w, LPARAM l, LRESULT& r) override {
    switch (m) {
      case TCM_INSERTITEMW: {
        const auto* it = reinterpret_cast<const TCITEMW*>(l);
        if (!it) {
          r = -1;
          return true;
        }
        const int at = std::clamp(int(w), 0, int(texts.size()));
        texts.insert(texts.begin() + at, (it->mask & TCIF_TEXT) && it->pszText ? it->pszText : u"");
        params.insert(params.begin() + at, it->lParam);
        // The first tab put in becomes the selected one. Later, a tab inserted at or before the
        // selected one pushes its index up, so the same tab stays selected.
        if (cur < 0) cur = 0;
        else if (cur >= at && texts.size() > 1) ++cur;
        InvalidateRect(h, nullptr, TRUE);
        r = at;
        return true;
      }
      case TCM_GETITEMW: {
        auto* it = reinterpret_cast<TCITEMW*>(l);
        if (!it || int(w) < 0 || int(w) >= int(texts.size())) {
          r = FALSE;
          return true;
        }
        if ((it->mask & TCIF_TEXT) && it->pszText && it->cchTextMax > 0)
          CopyOut(texts[w].substr(0, std::size_t(it->cchTextMax - 1)), it->pszText);
        // Given back whether or not the mask asks for it; the text has to be asked for with
        // TCIF_TEXT.
        it->lParam = params[w];
        r = TRUE;
        return true;
      }
      case TCM_GETITEMCOUNT: r = LRESULT(texts.size()); return true;
      case TCM_GETCURSEL: r = cur; return true;
      case TCM_SETCURSEL:
        // An index that does not exist leaves the selection as it is. The answer -1 can also mean
        // that no tab was selected before.
        if (int(w) < 0 || int(w) >= int(texts.size())) {
          r = -1;
          return true;
        }
        r = cur;
        cur = int(w);
        InvalidateRect(h, nullptr, TRUE);
        return true;
      case TCM_DELETEALLITEMS:
        texts.clear();
        params.clear();
        cur = -1;
        InvalidateRect(h, nullptr, TRUE);
        r = TRUE;
        return true;
      default: return false;
    }
  }

  void Paint(HWND, const Painter& p) override {
    p.Fill(p.rc, COLOR_BTNFACE);
    RECT body{p.rc.left, p.rc.top + 22, p.rc.right, p.rc.bottom};
    p.Frame(body, COLOR_BTNSHADOW);
    int x = p.rc.left + 2;
    for (int i = 0; i < int(texts.size()); ++i) {
      const std::u16string shown = Shown(texts[std::size_t(i)]);
      RECT calc{0, 0, 1000, 20};
      DrawTextW(p.dc, shown.c_str(), int(shown.size()), &calc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
      const bool on = i == cur;
      // The selected head starts 3 pixels higher than the others. The heads end at 23, one pixel
      // inside the page's frame, whose top line is at 22.
      RECT head{x, p.rc.top + (on ? 0 : 3), x + calc.right + 14, p.rc.top + 23};
      p.Fill(head, COLOR_BTNFACE);
      p.Frame(head, COLOR_BTNSHADOW);
      // Wipes out the frame line under the selected head, so that tab and page look like one
      // surface.
      if (on) p.Line(head.left + 1, head.bottom - 1, head.right - 1, head.bottom - 1, GetSysColor(COLOR_BTNFACE));
      p.Text(texts[std::size_t(i)], head, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      x = head.right;
    }
  }
};

// ---- the colour well ----

// The well's colours: a row of greys, then rows of hues from dark to light.
COLORREF WellColor(int i) {
  constexpr int kCols = 8;
  const int row = i / kCols, col = i % kCols;
  if (row == 0) {
    // Eight greys from black to white in whole steps: 0, 36, 72 and so on up to 7 * 255 / 7 = 255.
    const int g = col * 255 / (kCols - 1);
    return RGB(g, g, g);
  }
  static const COLORREF hues[kCols] = {RGB(255, 0, 0),   RGB(255, 128, 0), RGB(255, 255, 0), RGB(0, 192, 0),
                                       RGB(0, 192, 192), RGB(0, 0, 255),   RGB(128, 0, 192), RGB(255, 0, 255)};
  const COLORREF base = hues[col];
  // Rows 1..3 darken, row 4 is the pure hue, rows 5.. lighten.
  const double f = (row - 4) / 4.0;
  auto mix = [&](int c) {
    // Below 0 the colour is scaled toward black, from 0 up it is mixed toward white. In row 1 `f`
    // is -0.75, so 255 becomes 63; in row 5 it is 0.25, so 0 becomes 63 and 255 stays.
    return f < 0 ? int(c * (1 + f)) : int(c + (255 - c) * f);
  };
  return RGB(mix(GetRValue(base)), mix(GetGValue(base)), mix(GetBValue(base)));
}

struct ColorWell : Ctrl {
  std::vector<COLORREF> cells;
  int sel = -1;

  void Created(HWND, const CREATESTRUCTW* cs) override {
    int n = CW_DEFAULTCELLS;
    // The creation parameter, when given, must point to an int with the number of cells; it is
    // read here and not kept. The number is held between 1 and 256.
    if (cs && cs->lpCreateParams) n = std::clamp(*static_cast<const int*>(cs->lpCreateParams), 1, 256);
    for (int i = 0; i < n; ++i) cells.push_back(WellColor(i));
  }
  bool Handle(HWND h, UINT m, WPARAM w, LPARAM l, LRESULT& r) override {
    switch (m) {
      case CWM_SETCOLOR: {
        // Looks for the exact colour and takes the first cell that has it. A colour not in the
        // well clears the mark and answers -1.
        const auto it = std::find(cells.begin(), cells.end(), COLORREF(w));
        sel = it == cells.end() ? -1 : int(it - cells.begin());
        InvalidateRect(h, nullptr, TRUE);
        r = sel;
        return true;
      }
      case CWM_GETCELLCOLOR: {
        // The low word is the cell, and the lowest bit of the high word must be set for an answer;
        // wParam says where the colour goes.
        const int i = short(LOWORD(DWORD(l)));
        if (!w || !(DWORD(l) & 0x10000) || i < 0 || i >= int(cells.size())) {
          r = FALSE;
          return true;
        }
        *reinterpret_cast<COLORREF*>(w) = cells[std::size_t(i)];
        r = TRUE;
        return true;
      }
      case CWM_GETSEL: r = sel; return true;
      case WM_GETDLGCODE: r = 0; return true;
      default: return false;
    }
  }
  void Click(HWND h, int cell) {
    // A click reports the cell and does not move the mark. The parent decides and sets the colour
    // with CWM_SETCOLOR. The cell may also be CW_DIALOGCELL, which is no index into `cells`.
    NMCOLORWELL nm{};
    nm.cell = cell;
    Notify(h, &nm.hdr, CWN_CLICK);
  }
  void Paint(HWND h, const Painter& p) override {
    p.Fill(p.rc, COLOR_BTNFACE);
    constexpr int kCols = 8;
    const int rows = (int(cells.size()) + kCols - 1) / kCols;
    // The largest square that fits both ways, with 22 pixels kept for the strip below. For 40
    // cells in 160 by 102 pixels: 160 / 8 = 20 across, (102 - 22) / 5 = 16 down, so 16. It is not
    // made smaller than 4.
    const int size = std::max(4, std::min(int(p.rc.right - p.rc.left) / kCols, int(p.rc.bottom - p.rc.top - 22) / std::max(1, rows)));
    for (int i = 0; i < int(cells.size()); ++i) {
      RECT c{p.rc.left + (i % kCols) * size, p.rc.top + (i / kCols) * size, 0, 0};
      c.right = c.left + size;
      c.bottom = c.top + size;
      RECT in{c.left + 2, c.top + 2, c.right - 2, c.bottom - 2};
      p.FillColor(in, cells[std::size_t(i)]);
      p.Frame(in, COLOR_BTNSHADOW);
      if (i == sel) p.Frame(c, COLOR_3DDKSHADOW);
    }
    RECT more{p.rc.left, p.rc.top + rows * size + 2, p.rc.left + kCols * size, p.rc.top + rows * size + 20};
    p.Frame(more, COLOR_BTNSHADOW);
    p.Text(u"More Colors...", more, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    NMHDR nm{};
    // Every paint ends by telling the parent, whose handler runs while the paint is still open.
    Notify(h, &nm, CWN_DRAWSTATUS);
  }
};

// ---- classes ----

struct ClassEntry {
  LPCWSTR name;
  WNDPROC proc;
  // A system colour index; registering adds 1 to it, the form in which a window class takes a
  // colour in place of a brush.
  int background;
};
// Ties a class name to the state type that CtrlProc makes for it. A new kind of control needs its
// struct and a row here; nothing else in the registration changes.
const ClassEntry kClasses[] = {
    {WC_BUTTONW, &CtrlProc<Button>, COLOR_BTNFACE},
    {WC_STATICW, &CtrlProc<Static>, COLOR_BTNFACE},
    {WC_EDITW, &CtrlProc<Edit>, COLOR_WINDOW},
    {RICHEDIT_CLASSW, &CtrlProc<RichEdit>, COLOR_WINDOW},
    {WC_COMBOBOXW, &CtrlProc<Combo>, COLOR_WINDOW},
    {WC_LISTBOXW, &CtrlProc<ListBox>, COLOR_WINDOW},
    {WC_LISTVIEWW, &CtrlProc<ListView>, COLOR_WINDOW},
    {UPDOWN_CLASSW, &CtrlProc<UpDown>, COLOR_BTNFACE},
    {TRACKBAR_CLASSW, &CtrlProc<TrackBar>, COLOR_BTNFACE},
    {WC_TABCONTROLW, &CtrlProc<Tab>, COLOR_BTNFACE},
    {KV_COLORWELL_CLASSW, &CtrlProc<ColorWell>, COLOR_BTNFACE},
    {KV_PREVIEW_CLASSW, &CtrlProc<Preview>, COLOR_WINDOW},
};

// ---- the driver ----

HWND FindIn(HWND parent, int id, bool wantShown) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (GetDlgCtrlID(c) == id && (!wantShown || IsWindowVisible(c))) return c;
  return nullptr;
}

// The container whose tab order a control belongs to.
HWND TabContainer(HWND dialog, HWND control) {
  // A control on a page of a sheet has the page as its parent, and the tab order runs among its
  // siblings there. Without a focus inside the dialog, the dialog's own children are taken.
  if (!control || !IsChild(dialog, control)) return dialog;
  return GetParent(control);
}

bool IsPushButton(HWND h) {
  // The kind is tested first, since the low style bits mean something else in other classes.
  if (!As<Button>(h)) return false;
  const DWORD t = Button::Type(h);
  return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON;
}

// Enter, as the dialog manager reads it: a new line in a multi-line field
// that wants it, a click on a focused push button, else the default button.
BOOL PressReturn(HWND dialog) {
  HWND focus = GetFocus();
  if (focus && IsChild(dialog, focus)) {
    if (auto* e = As<Edit>(focus); e && (StyleOf(focus) & ES_MULTILINE) && (StyleOf(focus) & ES_WANTRETURN)) {
      // The break is added at the end of the text, wherever the caret was, and goes through Type,
      // so read-only, the limit and the notifications hold as for other typing.
      e->Type(focus, TextOf(focus) + u"\r\n");
      return TRUE;
    }
    if (IsPushButton(focus)) {
      SendMessageW(focus, BM_CLICK, 0, 0);
      return TRUE;
    }
  }
  // The default is looked for in three steps: the id the dialog names through DM_GETDEFID, the
  // first child with the style BS_DEFPUSHBUTTON, and IDOK when neither is found.
  int id = IDOK;
  const LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
  if (HIWORD(DWORD(def)) == DC_HASDEFID) {
    id = LOWORD(DWORD(def));
  } else {
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
      if (As<Button>(c) && Button::Type(c) == BS_DEFPUSHBUTTON) {
        id = GetDlgCtrlID(c);
        break;
      }
  }
  HWND button = GetDlgItem(dialog, id);
  // A disabled default button takes no Enter.
  if (button && !IsWindowEnabled(button)) return TRUE;
  // The command goes to the dialog even if it has no button with that id; lParam is then null.
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  return TRUE;
}

BOOL PlayKey(HWND dialog, const KvControlAction& a) {
  HWND focus = GetFocus();
  switch (a.value) {
    case VK_TAB: {
      // `a.on` asks for the way back, as Shift does. The search runs among the siblings of the
      // focused control, or starts afresh when the focus is outside the dialog.
      HWND next = GetNextDlgTabItem(TabContainer(dialog, focus), focus && IsChild(dialog, focus) ? focus : nullptr, a.on);
      if (next) SetFocus(next);
      return TRUE;
    }
    case VK_RETURN: return PressReturn(dialog);
    case VK_ESCAPE: {
      HWND button = GetDlgItem(dialog, IDCANCEL);
      // A disabled Cancel button swallows the key, but a dialog without one still gets IDCANCEL.
      if (button && !IsWindowEnabled(button)) return TRUE;
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(button));
      return TRUE;
    }
    case VK_SPACE:
      if (focus && IsChild(dialog, focus) && As<Button>(focus)) SendMessageW(focus, BM_CLICK, 0, 0);
      return TRUE;
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
  }
}

// Whether the control takes the action, with the entry it names.
bool Takes(HWND c, const KvControlAction& a) {
  // Runs before the focus moves, so a refused action leaves no trace. PlayOn relies on it for the
  // kind of control and for the range of the index, and tests neither again for most kinds: a new
  // action needs a case in both.
  switch (a.kind) {
    case KvActionKind::Click: return As<Button>(c) && Button::Type(c) != BS_GROUPBOX;
    case KvActionKind::Pick:
      if (auto* x = As<Combo>(c)) return x->entries.Has(WPARAM(a.value));
      if (auto* x = As<ListBox>(c)) return x->entries.Has(WPARAM(a.value));
      if (auto* x = As<ListView>(c)) return x->Has(WPARAM(a.value));
      if (auto* x = As<Tab>(c)) return a.value >= 0 && a.value < int(x->texts.size());
      if (auto* x = As<ColorWell>(c)) return a.value == CW_DIALOGCELL || (a.value >= 0 && a.value < int(x->cells.size()));
      return false;
    case KvActionKind::Select: {
      auto* x = As<ListBox>(c);
      // In a single-selection box an entry can be chosen but not taken back, so `on` must be set
      // there.
      return x && x->entries.Has(WPARAM(a.value)) && (a.on || ListBox::Multi(c));
    }
    case KvActionKind::Type:
      return As<Edit>(c) || (As<Combo>(c) && Combo::Kind(c) != CBS_DROPDOWNLIST);
    case KvActionKind::Leave: return StateOf(c) != nullptr;
    case KvActionKind::Spin: return As<UpDown>(c) != nullptr;
    case KvActionKind::Slide: return As<TrackBar>(c) != nullptr;
    case KvActionKind::Notify: return As<Button>(c) && Button::Type(c) != BS_GROUPBOX;
    default: return false;
  }
}

// Gives the control the focus as a click does; false when a handler of
// that change destroyed it.
bool FocusFor(HWND c, const KvControlAction& a) {
  if (a.kind == KvActionKind::Spin) return true;  // the arrows take no focus
  // Asked for just when another window has the focus, so a control that already has it does not
  // hear of it twice.
  if (GetFocus() != c) SetFocus(c);
  return IsWindow(c) != FALSE;
}

void PlayOn(HWND dialog, HWND c, const KvControlAction& a) {
  switch (a.kind) {
    case KvActionKind::Click: SendMessageW(c, BM_CLICK, 0, 0); return;
    case KvActionKind::Pick:
      if (auto* x = As<Combo>(c)) {
        // The parent hears what a person's choice would cause: CBN_DROPDOWN, CBN_SELCHANGE,
        // CBN_SELENDOK, CBN_CLOSEUP. Each handler may destroy the box, so the handle is checked
        // and the state fetched again between the steps.
        x->Drop(c, true);
        if (!IsWindow(c)) return;
        x = As<Combo>(c);
        x->Select(c, a.value);
        Command(c, CBN_SELCHANGE);
        if (IsWindow(c)) Command(c, CBN_SELENDOK);
        if (IsWindow(c)) As<Combo>(c)->Drop(c, false);
      } else if (auto* lb = As<ListBox>(c)) {
        if (ListBox::Multi(c)) {
          // A pick in a multiple-selection box turns the entry over, as a click does;
          // KvActionKind::Select sets it to a given state.
          lb->sel[std::size_t(a.value)] = !lb->sel[std::size_t(a.value)];
        }
        lb->cur = a.value;
        InvalidateRect(c, nullptr, TRUE);
        if (ListBox::Notifies(c)) Command(c, LBN_SELCHANGE);
      } else if (auto* lv = As<ListView>(c)) {
        lv->SelectOnly(c, a.value);
      } else if (auto* tab = As<Tab>(c)) {
        tab->Pick(c, a.value);
      } else if (auto* well = As<ColorWell>(c)) {
        well->Click(c, a.value);
      }
      return;
    case KvActionKind::Select: {
      auto* lb = As<ListBox>(c);
      if (ListBox::Multi(c)) lb->sel[std::size_t(a.value)] = a.on;
      lb->cur = a.value;
      InvalidateRect(c, nullptr, TRUE);
      if (ListBox::Notifies(c)) Command(c, LBN_SELCHANGE);
      return;
    }
    case KvActionKind::Type:
      if (auto* e = As<Edit>(c)) {
        e->Type(c, a.text);
      } else if (auto* cb = As<Combo>(c)) {
        // Replaces the whole field at once and, with no entry selected any more, sends one pair of
        // edit notifications for the entire text and not one for each character.
        DefWindowProcW(c, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(a.text.c_str()));
        cb->cur = -1;
        InvalidateRect(c, nullptr, TRUE);
        Command(c, CBN_EDITUPDATE);
        if (IsWindow(c)) Command(c, CBN_EDITCHANGE);
      }
      return;
    case KvActionKind::Leave: {
      HWND next = GetNextDlgTabItem(TabContainer(dialog, c), c, FALSE);
      // If the control is the only tab stop, the search answers the control itself. The focus then
      // goes to the dialog, so the control still loses it and its handlers run.
      SetFocus(next && next != c ? next : dialog);
      return;
    }
    case KvActionKind::Spin: As<UpDown>(c)->Spin(c, a.value); return;
    case KvActionKind::Slide: As<TrackBar>(c)->Slide(c, a.value); return;
    case KvActionKind::Notify: {
      // Sends the parent a bare header with the given code in the control's name, without the
      // control taking part. It suits notifications that carry no more than the header.
      NMHDR header{c, UINT_PTR(GetDlgCtrlID(c)), UINT(a.value)};
      SendMessageW(GetParent(c), WM_NOTIFY, WPARAM(header.idFrom), reinterpret_cast<LPARAM>(&header));
      return;
    }
    default: return;
  }
}

// Paints a window now, whatever its update region.
void PaintNow(HWND h) { RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW); }

void Compose(cairo_t* cr, HWND h, int x, int y) {
  // A hidden window ends the walk, so its children are left out too.
  if (!IsWindowVisible(h)) return;
  PaintNow(h);
  if (cairo_surface_t* s = KvWindowSurface(h)) {
    // Pending drawing has to reach the surface before it is used as the source of another.
    cairo_surface_flush(s);
    cairo_set_source_surface(cr, s, x, y);
    cairo_paint(cr);
  }
  // Later children lie over earlier ones (a group box under its buttons).
  for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    POINT at{0, 0};
    // Gives the child's origin in its parent's client area; added to the parent's own place it
    // becomes the place in the picture, at any depth.
    MapWindowPoints(c, h, &at, 1);
    Compose(cr, c, x + at.x, y + at.y);
  }
}

}  // namespace

void InitCommonControls() {
  for (const ClassEntry& e : kClasses) {
    WNDCLASSW wc{};
    // A class that is already there is left alone, so calling this again does no harm to live
    // windows.
    if (GetClassInfoW(nullptr, e.name, &wc)) continue;
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    wc.lpfnWndProc = e.proc;
    // The room for the state pointer that CtrlProc stores at offset 0. Without it there is nowhere
    // to keep the state and StateOf finds none.
    wc.cbWndExtra = sizeof(void*);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(e.background + 1));
    wc.lpszClassName = e.name;
    RegisterClassW(&wc);
  }
}

// ---- image lists ----

HIMAGELIST ImageList_Create(int cx, int cy, UINT, int, int) {
  if (cx <= 0 || cy <= 0) return nullptr;
  ImageLists().push_back(std::make_unique<ImageList>(ImageList{cx, cy, {}, {}}));
  return reinterpret_cast<HIMAGELIST>(ImageLists().back().get());
}

BOOL ImageList_Destroy(HIMAGELIST list) {
  ImageList* l = ImageListOf(list);
  if (!l) return FALSE;
  // The bitmaps are deleted first, because erasing the entry frees the list that `l` points to.
  for (HBITMAP b : l->images) DeleteObject(b);
  auto& all = ImageLists();
  all.erase(std::find_if(all.begin(), all.end(), [&](const auto& p) { return p.get() == l; }));
  return TRUE;
}

// The mask bitmap is not used: the images go in opaque.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP) { return ImageList_AddMasked(list, image, CLR_NONE); }

// Cuts a strip into images of the list's width and copies them, so the bitmap passed in stays the
// caller's. A strip 50 wide with images of 16 gives 3, and the last 2 columns are dropped. The
// answer is the index of the first one added, or -1 when the strip is narrower than one image.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask) {
  ImageList* l = ImageListOf(list);
  BITMAP bm{};
  if (!l || !image || !GetObjectW(image, sizeof bm, &bm)) return -1;
  const int first = int(l->images.size());
  HDC screen = GetDC(nullptr);
  HDC from = CreateCompatibleDC(screen);
  HDC to = CreateCompatibleDC(screen);
  HGDIOBJ oldFrom = SelectObject(from, image);
  for (int x = 0; x + l->cx <= bm.bmWidth; x += l->cx) {
    HBITMAP piece = CreateCompatibleBitmap(screen, l->cx, l->cy);
    HGDIOBJ old = SelectObject(to, piece);
    BitBlt(to, 0, 0, l->cx, l->cy, from, x, 0, SRCCOPY);
    // A bitmap can be selected into one DC at a time, so the piece is released here to be free for
    // ImageList_Draw later.
    SelectObject(to, old);
    l->images.push_back(piece);
    l->masks.push_back(mask);
  }
  SelectObject(from, oldFrom);
  DeleteDC(from);
  DeleteDC(to);
  ReleaseDC(nullptr, screen);
  return int(l->images.size()) > first ? first : -1;
}

int ImageList_GetImageCount(HIMAGELIST list) {
  ImageList* l = ImageListOf(list);
  return l ? int(l->images.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
  ImageList* l = ImageListOf(list);
  if (!l || !cx || !cy) return FALSE;
  *cx = l->cx;
  *cy = l->cy;
  return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT) {
  ImageList* l = ImageListOf(list);
  if (!l || index < 0 || index >= int(l->images.size()) || !dc) return FALSE;
  HDC from = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(from, l->images[std::size_t(index)]);
  const COLORREF mask = l->masks[std::size_t(index)];
  if (mask == CLR_NONE) {
    BitBlt(dc, x, y, l->cx, l->cy, from, 0, 0, SRCCOPY);
  } else {
    // The transparent colour lets what lies below show.
    for (int py = 0; py < l->cy; ++py)
      for (int px = 0; px < l->cx; ++px) {
        const COLORREF c = GetPixel(from, px, py);
        // Just an exact match of the colour is left out. A pixel that cannot be read is skipped as
        // well.
        if (c != mask && c != CLR_INVALID) SetPixelV(dc, x + px, y + py, c);
      }
  }
  SelectObject(from, old);
  DeleteDC(from);
  return TRUE;
}

HIMAGELIST ImageList_LoadImageW(HINSTANCE module, LPCWSTR name, int cx, int grow, COLORREF mask, UINT type, UINT) {
  if (type != IMAGE_BITMAP || cx <= 0) return nullptr;
  HRSRC found = FindResourceW(module, name, RT_BITMAP);
  const DWORD size = SizeofResource(module, found);
  const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
  // A resource that is not found comes through the calls above as null bytes and ends here. The
  // size must cover the header before it is copied; copying also avoids reading it at an address
  // that may not be aligned.
  if (!bytes || size < sizeof(BITMAPINFOHEADER)) return nullptr;
  BITMAPINFOHEADER header;
  std::memcpy(&header, bytes, sizeof header);
  if (header.biSize > size) return nullptr;
  const LONG width = header.biWidth, height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  // Only uncompressed true-colour bitmaps: their pixels follow the header.
  if (header.biSize < sizeof header || width <= 0 || height <= 0 || width > 0x4000 || height > 0x4000 ||
      (header.biBitCount != 24 && header.biBitCount != 32) || header.biCompression != 0)
    return nullptr;
  // Rows of a DIB are padded to a multiple of 4 bytes: 17 pixels of 24 bits take 51 bytes, and (51
  // + 3) with the low two bits cleared is 52.
  const std::size_t stride = (std::size_t(width) * header.biBitCount / 8 + 3) & ~std::size_t(3);
  // The header was checked against the size above, so the subtraction cannot go below zero, and
  // the limit on width and height keeps the product in range.
  if (size - header.biSize < stride * std::size_t(height)) return nullptr;
  std::vector<BYTE> info(sizeof(BITMAPINFO));
  std::memcpy(info.data(), &header, sizeof header);
  // The resource may have a longer header. Just the basic part is copied, so its size is corrected
  // to match, while the pixels are still found after the full length of the original.
  reinterpret_cast<BITMAPINFO*>(info.data())->bmiHeader.biSize = sizeof header;
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  const bool read = bitmap && SetDIBits(screen, bitmap, 0, UINT(height), bytes + header.biSize,
                                        reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS) == height;
  ReleaseDC(nullptr, screen);
  // The height of the bitmap is the height of the images, and the bitmap's width is cut into
  // pieces of `cx`.
  HIMAGELIST list = read ? ImageList_Create(cx, height, ILC_COLOR32 | ILC_MASK, 0, grow) : nullptr;
  if (list && ImageList_AddMasked(list, bitmap, mask) < 0) {
    ImageList_Destroy(list);
    list = nullptr;
  }
  // The list holds copies, so the strip is deleted whether or not the list was made.
  if (bitmap) DeleteObject(bitmap);
  return list;
}

BOOL ImageList_Remove(HIMAGELIST list, int index) {
  ImageList* l = ImageListOf(list);
  // An index of -1 empties the list and keeps it usable. Removing one image moves those after it
  // down by one, and indices stored elsewhere, as in list view items, are not adjusted.
  if (!l || index < -1 || index >= int(l->images.size())) return FALSE;
  if (index == -1) {
    for (HBITMAP b : l->images) DeleteObject(b);
    l->images.clear();
    l->masks.clear();
  } else {
    DeleteObject(l->images[std::size_t(index)]);
    l->images.erase(l->images.begin() + index);
    l->masks.erase(l->masks.begin() + index);
  }
  return TRUE;
}

// ---- dialog helpers ----

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND b = GetDlgItem(dialog, id);
  if (!b) return FALSE;
  SendMessageW(b, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) { return UINT(SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0)); }

BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
  if (!IsWindow(dialog)) return FALSE;
  // Takes the ids from `first` to `last`, both included, and passes over those that have no
  // control. If `check` is outside that range, the whole group ends up unchecked. BM_SETCHECK
  // tells the parent nothing.
  for (int id = first; id <= last; ++id)
    if (HWND b = GetDlgItem(dialog, id)) SendMessageW(b, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  return TRUE;
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  // Set to FALSE at once and to TRUE only at the very end. A failed reading answers 0, which is
  // also a valid number, so `translated` is the way to tell them apart.
  if (translated) *translated = FALSE;
  HWND c = GetDlgItem(dialog, id);
  if (!c) return 0;
  std::u16string s = TextOf(c);
  std::size_t i = 0;
  while (i < s.size() && s[i] == u' ') ++i;
  bool negative = false;
  if (isSigned && i < s.size() && s[i] == u'-') {
    negative = true;
    ++i;
  }
  if (i == s.size()) return 0;
  unsigned long long v = 0;
  for (; i < s.size() && s[i] != u' '; ++i) {
    if (s[i] < u'0' || s[i] > u'9') return 0;
    v = v * 10 + unsigned(s[i] - u'0');
    // Tested after each digit, so the sum cannot overflow however long the text is. In signed
    // reading 0x80000000 is let through here for the sake of the lowest negative number.
    if (v > (isSigned ? 0x80000000ull : 0xFFFFFFFFull)) return 0;
  }
  while (i < s.size() && s[i] == u' ') ++i;
  // Spaces may stand around the number but not inside: " -12 " gives -12, "12 3" fails. The value
  // 0x80000000 that the loop let through is refused here unless a minus came before it.
  if (i != s.size() || (isSigned && !negative && v > 0x7FFFFFFFull)) return 0;
  if (translated) *translated = TRUE;
  return negative ? UINT(-(long long)v) : UINT(v);
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  // The same bits read two ways: 0xFFFFFFFF is "-1" when signed and "4294967295" otherwise. The
  // characters are plain ASCII, so widening them one by one is correct.
  const std::string s = isSigned ? std::to_string(int(value)) : std::to_string(value);
  return SetDlgItemTextW(dialog, id, std::u16string(s.begin(), s.end()).c_str());
}

// Gathers the direct children that are tab stops, visible and enabled, and steps among them with
// wrapping. A control that is not one of them, or null, leads to the first stop, or to the last
// one going back.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> stops;
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if ((StyleOf(c) & WS_TABSTOP) && IsWindowVisible(c) && IsWindowEnabled(c)) stops.push_back(c);
  if (stops.empty()) return nullptr;
  const auto it = std::find(stops.begin(), stops.end(), control);
  if (it == stops.end()) return previous ? stops.back() : stops.front();
  const std::size_t at = std::size_t(it - stops.begin());
  // The size is added before 1 is taken away because the index is unsigned: from stop 0 of 3 the
  // way back is (0 + 3 - 1) % 3 = 2. With a single stop the answer is that stop itself.
  return previous ? stops[(at + stops.size() - 1) % stops.size()] : stops[(at + 1) % stops.size()];
}

HWND KvFindDlgControl(HWND dialog, int id) {
  if (!IsWindow(dialog)) return nullptr;
  // The dialog's own children come before those of its pages, so an id used in both places means
  // the one on the dialog. The search goes one level deep.
  if (HWND c = FindIn(dialog, id, false)) return c;
  // The pages of a sheet: a shown page first.
  HWND hidden = nullptr;
  for (HWND page = GetWindow(dialog, GW_CHILD); page; page = GetWindow(page, GW_HWNDNEXT)) {
    HWND c = FindIn(page, id, false);
    if (!c) continue;
    if (IsWindowVisible(page)) return c;
    // The first match on a hidden page is remembered and used if no shown page has the id. A
    // caller that plays actions then finds it invisible and can say so, instead of reporting an
    // unknown id.
    if (!hidden) hidden = c;
  }
  if (!hidden) SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return hidden;
}

BOOL KvPlayControlAction(HWND dialog, const KvControlAction& a) {
  if (!IsWindow(dialog)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Snapshots and keys name no control, so they are dealt with before the id is looked up. For a
  // snapshot `text` is the path of the picture.
  if (a.kind == KvActionKind::Snapshot) {
    if (KvSaveWindowTreePng(dialog, KvUtf16ToUtf8(a.text).c_str())) return TRUE;
    SetLastError(ERROR_CANNOT_MAKE);
    return FALSE;
  }
  if (a.kind == KvActionKind::Key) return PlayKey(dialog, a);
  HWND c = KvFindDlgControl(dialog, a.id);
  if (!c) return FALSE;  // ERROR_CONTROL_ID_NOT_FOUND
  if (!IsWindowVisible(c) || !IsWindowEnabled(c)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // The order of the tests decides the error: an unknown id, then a hidden or disabled control,
  // then an action the control does not take. None of them has moved the focus yet.
  if (!Takes(c, a)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // If moving the focus destroyed the control, the action counts as played, since a person's click
  // would have ended there too.
  if (a.kind != KvActionKind::Leave && !FocusFor(c, a)) return TRUE;
  if (IsWindow(dialog) && IsWindow(c)) {
    // To leave a control the focus has to be in it first; otherwise its handlers for losing the
    // focus would not run.
    if (a.kind == KvActionKind::Leave && GetFocus() != c) SetFocus(c);
    if (IsWindow(c)) PlayOn(dialog, c, a);
  }
  return TRUE;
}

BOOL KvSaveWindowTreePng(HWND hwnd, const char* path) {
  if (!IsWindow(hwnd) || !path) return FALSE;
  PaintNow(hwnd);
  RECT client;
  GetClientRect(hwnd, &client);
  // WS_CAPTION is made of two bits, one of which a window with a plain border has too, so the
  // whole value must match.
  const bool caption = (StyleOf(hwnd) & WS_CAPTION) == WS_CAPTION;
  const int top = caption ? GetSystemMetrics(SM_CYCAPTION) : 0;
  // A bitmap needs at least one pixel each way, so an empty client area still gives a picture. The
  // caption's height is added on top, and what is drawn below is moved down by `top`.
  const int w = std::max<LONG>(1, client.right), h = std::max<LONG>(1, client.bottom + top);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  if (caption) {
    RECT bar{0, 0, w, top};
    FillRect(dc, &bar, GetSysColorBrush(COLOR_ACTIVECAPTION));
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
    const std::u16string title = TextOf(hwnd);
    RECT text{6, 0, w - 6, top};
    DrawTextW(dc, title.c_str(), int(title.size()), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, oldFont);
  }
  cairo_surface_t* out = KvGetBitmapSurface(bitmap);
  BOOL ok = FALSE;
  if (out) {
    // The caption was drawn through GDI and the windows are put in with cairo, both on the same
    // pixels. The flush ends the first before the second starts, and marking the surface dirty
    // afterwards announces the change.
    cairo_surface_flush(out);
    cairo_t* cr = cairo_create(out);
    // The window itself even when hidden (a dialog being built); its
    // children as they show.
    if (cairo_surface_t* s = KvWindowSurface(hwnd)) {
      cairo_surface_flush(s);
      cairo_set_source_surface(cr, s, 0, top);
      cairo_paint(cr);
    }
    for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      POINT at{0, 0};
      MapWindowPoints(c, hwnd, &at, 1);
      Compose(cr, c, at.x, at.y + top);
    }
    // The cairo context is finished before the picture is written, so that its drawing is
    // complete.
    cairo_destroy(cr);
    cairo_surface_mark_dirty(out);
    ok = KvWriteSurfacePng(out, path) ? TRUE : FALSE;
  }
  // The bitmap leaves the DC before either is deleted, as `out` is no longer used by then.
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return ok;
}
