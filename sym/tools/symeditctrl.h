// The in-place editor windows: the child windows that open over a symbol's
// text on the diagram window while the user edits it in place.
//
//   SSymEditInPlaceAttrEdit            a rich-edit field: plain attribute values
//   SSymEditInPlaceTextCtrl            the free text of a text symbol (multi-line)
//   SSymEditInPlaceAttrAutoCompletion  a field that completes from the values
//   SSymEditInPlaceAttrCbx             an editable combo box with the values
//   SSymEditInPlaceAttrDpx             a drop-down list of the values
//
// Each is a window of the window layer (SSymEditInPlaceAttr<control>) and
// carries the control part SSymEditInPlaceAttrCtrl, which the in-place edit
// controller (symeditinplace.h) drives. An editor is made for one item,
// shows its value, holds the focus and the mouse capture while the user
// types, and writes the value back as one undo step when the user confirms
// (Enter, Tab, Shift+Tab, the arrows over a selected row, a click outside,
// the focus lost); Escape and the end of input (WM_CANCELMODE) close it
// without writing. Only one editor is open at a time. When its window is
// gone the editor tells its controller, which walks on after Tab and
// Shift+Tab; the window object then deletes itself. An editor is never
// reused.
#pragma once

#include "kvcore/sctrl.h"
#include "kvcore/sgdiobj.h"
#include "kvrep/srepautocompl.h"
#include "sym/foundation/symgeom.h"
#include "sym/foundation/symvalues.h"

class SSymEditInPlaceController;
class SSymView;
class SRepAttrEditor;
struct ISSymText;
struct ISSymbol;
struct ISRepObject;

class SSymEditInPlaceAttrCtrl {
 public:
  // The Name attribute: written through the attribute editor's renaming.
  static constexpr LONG NameAttr = 0x01000002;
  // The text of the dialog that reports an exception of the commit.
  static constexpr const char* CommitExceptionText = "Exception in Edit In Place commit%s";

  // What one editor edits: the controller that made it, the diagram window,
  // the item's rectangle (diagram units), the value as the symbol shows it,
  // the symbol's or sub-object's text face (counted; its style and, for
  // free text, its text), the model object (counted; null for free text)
  // with the attribute id, and the item's font.
  struct Item {
    SSymEditInPlaceController* controller = nullptr;
    SSymView* view = nullptr;
    SSymRect rect;
    SString text;
    ISSymText* textFace = nullptr;
    ISRepObject* object = nullptr;
    LONG attr = 0;
    SSymFont font;
  };

  explicit SSymEditInPlaceAttrCtrl(const Item& item);
  virtual ~SSymEditInPlaceAttrCtrl();
  SSymEditInPlaceAttrCtrl(const SSymEditInPlaceAttrCtrl&) = delete;
  SSymEditInPlaceAttrCtrl& operator=(const SSymEditInPlaceAttrCtrl&) = delete;

  // Reads the value and makes the control: 0 when it is shown; E_FAIL for
  // text too small to edit (below 6 points, or a rectangle below 6 by 9
  // pixels), an attribute the object does not let change, or a control that
  // cannot be made; E_POINTER without a model object; a failed read as is.
  virtual HRESULT StartEdit();
  // Makes the window over the editor rectangle showing `text` (at most
  // `limit` characters, 0 no limit), focused and holding the mouse
  // capture; FALSE when no window could be made.
  virtual BOOL CreateControl(const SString& text, int limit) = 0;
  virtual SWnd* GetControlWnd() = 0;
  // Confirms the editing as the editor's state says: writes the value (or
  // closes without writing when cancelled). 1 when the editor is closing, 0
  // when it stays open (a refused commit, a list that is still open).
  virtual int Commit() = 0;

  // Writes `text` as one undo step when it differs from the value shown
  // (after the attribute editor accepted it), then closes the editor. An
  // exception while writing is shown in the exception dialog and leaves
  // the model as it was.
  void CommitAndDestroy(const SString& text);
  // Hides the window and lets it close; the key that ended the editing
  // says what the controller does next.
  void Close();

  // ---- state, read by the controller and by tests
  SSymEditInPlaceController* GetController() const { return m_pController; }
  // The controller is going away without the editor: it closes alone.
  void DetachController() { m_pController = nullptr; }
  HWND GetEditorHwnd() const;
  ISRepObject* GetObject() const { return m_pObject; }
  LONG GetAttr() const { return m_nAttr; }
  const SString& GetInitialText() const { return m_initialText; }
  // The editor rectangle in device units of the view, the editor font and
  // one line's height in pixels.
  const RECT& GetEditRect() const { return m_rcEdit; }
  HFONT GetFont() const { return m_font; }
  int GetLineHeight() const { return m_nLineHeight; }
  bool IsRefused() const { return m_bRefused; }
  bool IsCancelled() const { return m_bCancelled; }

  // The one editor open in the process, or null.
  static SSymEditInPlaceAttrCtrl* GetCurrent();
  // Whether a key was pressed inside an editor since the last one was made.
  static bool KeyDownSeen();

 protected:
  // The editor rectangle, the font and the line height from the item.
  void ComputeGeometry(const SString& text);
  // The size rule of StartEdit: S_OK, or `tooSmall` when the text or the
  // rectangle is too small to edit in place.
  HRESULT CheckSize(HRESULT tooSmall) const;
  // The attribute's value as text for the editor (E_FAIL for an attribute
  // that may not change).
  HRESULT ReadValue(SString& text) const;
  // Closes any other editor, becomes the current one, sets the font and
  // shows the window `lines` lines high; focus and capture taken.
  void ShowControl(int lines);
  // Takes the mouse capture while the window lives and does not hold it.
  void TakeCapture();
  // The view's selected row mark (a sub-object mark), or null.
  ISSymbol* SelectedMark() const;
  // The window styles of a field: one line or wrapping, aligned as the text.
  DWORD FieldStyle() const;
  bool IsWrapping() const;

  // The messages every editor window filters before its control sees
  // them: mouse input outside the editor, the focus lost, the end of
  // input. TRUE when the message was taken.
  BOOL FilterMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // The keys of the table: TRUE when the message was handled (it is then
  // not dispatched again).
  enum class Keys { Field, Text, Completion, Combo };
  BOOL TranslateKey(MSG* msg, Keys keys);
  // A notification of the control to itself; true when taken.
  virtual bool OnReflect(UINT code) = 0;
  // The control's own pre-translation of a typed character (the completion
  // field completes it); TRUE when it took the character.
  virtual BOOL TranslateTyped(MSG*) { return FALSE; }
  // After the window is gone (PostNcDestroy): the mark's move, the
  // controller's walk after Tab, or the end of the editing.
  void WindowGone();

  // The text of the control.
  SString ControlText() const;
  // The commit of the fields: nothing after a refusal, closing when
  // cancelled, else the control's text written.
  int CommitField();
  // EN_KILLFOCUS of a field commits it.
  bool ReflectField(UINT code);

  SSymEditInPlaceController* m_pController = nullptr;
  SSymView* m_pView = nullptr;
  ISSymText* m_pText = nullptr;
  ISRepObject* m_pObject = nullptr;
  LONG m_nAttr = 0;
  SRepAttrEditor* m_pEditor = nullptr;
  SSymFont m_itemFont;
  SFont m_font;
  RECT m_rcEdit{0, 0, 0, 0};
  int m_nLineHeight = 0;
  SSymRect m_itemRect;
  SString m_initialText;
  bool m_bNext = false;
  bool m_bPrevious = false;
  bool m_bRefused = false;
  bool m_bCancelled = false;
  bool m_bClosing = false;
  int m_nMarkMove = 0;  // 1 below, -1 above, 3 add after, -3 insert before
  HWND m_hCaptureBefore = nullptr;
  bool m_bCaptured = false;
};

// The window part: a control class of the window layer with the control
// part as its second base.
template <class Base>
class SSymEditInPlaceAttr : public Base, public SSymEditInPlaceAttrCtrl {
 public:
  explicit SSymEditInPlaceAttr(const Item& item) : SSymEditInPlaceAttrCtrl(item) {}
  SWnd* GetControlWnd() override { return this; }
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (message == WM_COMMAND && OnReflect(HIWORD(wParam))) {
      if (result) *result = 0;
      return TRUE;
    }
    return Base::OnChildNotify(message, wParam, lParam, result);
  }

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (FilterMessage(message, wParam, lParam, result)) return TRUE;
    return Base::OnWndMsg(message, wParam, lParam, result);
  }
  void PostNcDestroy() override {
    WindowGone();
    delete this;
  }
};

class SSymEditInPlaceAttrEdit : public SSymEditInPlaceAttr<SRichEditCtrl> {
 public:
  KV_DECLARE_CLASSINFO()

  using SSymEditInPlaceAttr::SSymEditInPlaceAttr;
  BOOL CreateControl(const SString& text, int limit) override;
  int Commit() override;
  BOOL PreTranslateMessage(MSG* msg) override { return TranslateKey(msg, Keys::Field); }

 protected:
  bool OnReflect(UINT code) override;
  BOOL MakeField(DWORD style, const SString& text, int limit);
};

class SSymEditInPlaceTextCtrl : public SSymEditInPlaceAttrEdit {
 public:
  KV_DECLARE_CLASSINFO()

  using SSymEditInPlaceAttrEdit::SSymEditInPlaceAttrEdit;
  // Needs the text face (E_POINTER); too small a text answers 1: no
  // editor, and no failure either.
  HRESULT StartEdit() override;
  BOOL CreateControl(const SString& text, int limit) override;
  BOOL PreTranslateMessage(MSG* msg) override { return TranslateKey(msg, Keys::Text); }
};

class SSymEditInPlaceAttrAutoCompletion : public SSymEditInPlaceAttr<SRepAutoComplEditFieldEx> {
 public:
  KV_DECLARE_CLASSINFO()

  explicit SSymEditInPlaceAttrAutoCompletion(const Item& item);
  BOOL CreateControl(const SString& text, int limit) override;
  int Commit() override;
  BOOL PreTranslateMessage(MSG* msg) override { return TranslateKey(msg, Keys::Completion); }

 protected:
  bool OnReflect(UINT code) override;
  BOOL TranslateTyped(MSG* msg) override { return SRepAutoComplEditFieldEx::PreTranslateMessage(msg); }
};

class SSymEditInPlaceAttrCbx : public SSymEditInPlaceAttr<SComboBoxCtrl> {
 public:
  KV_DECLARE_CLASSINFO()

  using SSymEditInPlaceAttr::SSymEditInPlaceAttr;
  BOOL CreateControl(const SString& text, int limit) override;
  int Commit() override;
  BOOL PreTranslateMessage(MSG* msg) override { return TranslateKey(msg, Keys::Combo); }
  // The list closed: the capture is taken back and the choice committed
  // when there is one; otherwise the editor stays open.
  virtual void OnListClosed();
  bool IsDropped() const { return m_bDropped; }

 protected:
  bool OnReflect(UINT code) override;
  // Fills the list and the field; `dropList` for the list without a field.
  BOOL MakeCombo(DWORD style, const SString& text, int limit, bool dropList);
  SString SelectedEntry() const;
  // The guards of the combos' commits: the answer, or -1 to go on.
  int ComboGuard();
  bool m_bDropped = false;
  bool m_bChanged = false;
};

class SSymEditInPlaceAttrDpx : public SSymEditInPlaceAttrCbx {
 public:
  KV_DECLARE_CLASSINFO()

  using SSymEditInPlaceAttrCbx::SSymEditInPlaceAttrCbx;
  BOOL CreateControl(const SString& text, int limit) override;
  int Commit() override;
  void OnListClosed() override;
};
