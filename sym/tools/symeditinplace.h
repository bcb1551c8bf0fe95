// SSymEditInPlaceController: drives the in-place editing of one symbol's
// items. It knows the diagram window, the edit rectangle, the items that can
// be edited in turn (the symbol's text compartments, or the attribute ids of
// one compartment) and which one is current; it makes the editor window of
// one item (symeditctrl.h) and, when that editor closes with Tab or
// Shift+Tab, finds the next (or previous) item that accepts editing.
//
// The symbol core makes it through ISSymInPlaceEditor's factory, installed
// when the library loads, and owns it: Execute runs the whole editing before
// it answers, in a message loop of its own (as a mouse capture does) that
// ends when no editor of this controller is left open, so the caller may
// delete the controller as soon as Execute returns. An item's EditInPlace
// called back during that editing (the walk after Tab) reuses the running
// loop. A view without a window (one that draws off screen) has no place for
// an editor: the controller keeps what it was handed and Execute answers
// without editing.
#pragma once

#include "kvcore/sstring.h"
#include "sym/foundation/symgeom.h"
#include "sym/foundation/symvalues.h"
#include "sym/symbol/symintfeditor.h"

class SSymEditInPlaceAttrCtrl;

class SSymEditInPlaceController : public ISSymInPlaceEditor {
 public:
  SSymEditInPlaceController();
  // The walking form: the view, the edit rectangle, the items (pointers
  // copied, not counted), the current index and the attribute ids.
  SSymEditInPlaceController(SSymView* view, const SSymRect& rect, const STable<SSymSubsFonts*>* subs, int current,
                            const STable<LONG>& ids);
  // An editor still open is closed without writing.
  ~SSymEditInPlaceController() override;
  SSymEditInPlaceController(const SSymEditInPlaceController&) = delete;
  SSymEditInPlaceController& operator=(const SSymEditInPlaceController&) = delete;

  // ---- ISSymInPlaceEditor
  void Init(SSymView* view, ISSymbol* symbol, const SString& text, const SSymRect& rect) override;
  // The editor of a text symbol's free text.
  void CreateTextCtrl(SSymView* view, const SSymFont& font, const SString& text, ISSymText* target,
                      const SSymRect& rect) override;
  // The editor chosen by the attribute editor's kind: 0 when one was made
  // (or could not be allocated, which leaves none), 1 when the attribute
  // has no in-place editor (no object, no registry entry or attribute
  // editor, or a kind edited elsewhere).
  int CreateAttrCtrl(ISRepObject* object, LONG id, SSymView* view, const SSymFont& font, const SSymRect& rect,
                     const SSymSize& size) override;
  // Runs the editing to its end: 0 when an editor ran; E_FAIL (and the
  // editor deleted) when there is none or it refused to start. With `group`
  // non-zero the walk of ExecuteGroup runs instead.
  int Execute(int group) override;
  void InitGroup(SSymView* view, const SSymRect& rect, const STable<SSymSubsFonts*>& members, int start,
                 const STable<LONG>& ids) override;
  // Offers the items from the current one on (then from the first up to the
  // one before it) until one edits: 1 without a view or an item, else 0.
  int ExecuteGroup() override;
  SSymEditInPlaceController* GetController() override { return this; }
  ISRepObject* GetEditObject() const override { return m_pObject; }
  void SetEditObject(ISRepObject* object) override { m_pObject = object; }
  SSymRect GetEditRect() const override { return m_rect; }
  void SetStartIndex(int start) override { m_nStart = start; }

  // ---- the walk (Tab and Shift+Tab)
  // 1 when editing goes on with another item, 0 when there is nothing to
  // move to; *out becomes 2 when another controller took the next item over
  // (this one is then no longer needed).
  virtual int MoveNext(int* out);
  virtual int MovePrevious(int* out);
  // Whether Tab stays on one item: at most one item can edit and the
  // editing was not started from a row mark.
  bool IsSingleItem();
  int GetCurrentIndex() const { return m_nStart; }
  // The arrow keys over a row of a sub grid (the editor of a cell closed
  // with Down, step 1, or Up, -1): the row mark moves to the row below (or
  // above) the cell `from` (diagram units) within the owning symbol, and its
  // cell in the same column edits. True when editing moved.
  bool MoveMarkByArrow(const SSymRect& from, int step);

  // ---- the editor
  SSymEditInPlaceAttrCtrl* GetActiveEditor() const { return m_pActive; }
  // The editor's window is gone: it is no longer the active one.
  void EditorGone(SSymEditInPlaceAttrCtrl* editor);
  SSymView* GetView() const { return m_pView; }

  SSymView* m_pView = nullptr;
  ISSymbol* m_pSymbol = nullptr;
  ISSymText* m_pTarget = nullptr;
  SString m_text;
  SSymFont m_font;
  SSymRect m_rect;
  ISRepObject* m_pObject = nullptr;  // the row mark's object, not counted
  LONG m_nAttr = 0;
  SSymSize m_ctrlSize;
  STable<SSymSubsFonts*> m_members;
  STable<LONG> m_ids;
  int m_nStart = -1;

  // Test seams: a forced answer of the next Execute (0: none), whether the
  // next creation fails, the controllers alive and what the last one was
  // handed (its font once a control was made).
  static int s_nNextResult;
  static bool s_bFailNextCreate;
  static int s_nLive;
  static SString s_lastText;
  static SSymRect s_lastRect;
  static SSymFont s_lastFont;
  // The last attribute control made: its object, attribute and size.
  static ISRepObject* s_lastObject;
  static LONG s_lastAttr;
  static SSymSize s_lastCtrlSize;
  // The last group prepared: its start and attribute ids.
  static int s_lastInitStart;
  static STable<LONG> s_lastInitIds;
  // The last group edit run: its start, member count and rectangle.
  static int s_lastGroupStart;
  static int s_lastGroupCount;
  // A new controller, or null when it cannot be made.
  static SSymEditInPlaceController* Create();

 private:
  // Whether editor windows can be shown: the view has a window.
  bool OnScreen() const;
  // Takes `editor` as the active one (any earlier one is dropped).
  void SetActive(SSymEditInPlaceAttrCtrl* editor);
  // Deletes the active editor; one with a window is destroyed with it.
  void DropActive();
  // The message loop of one editing; ends when no editor is left.
  void RunLoop();
  // The text face of the current item (for its style), null when none.
  ISSymText* CurrentTextFace() const;
  // Offers item i (a compartment) an editor: true when it opened one, or
  // when a sub grid there took the editing over (*out 2), entered at its
  // start (step 1) or its end (-1).
  bool TryMember(int i, int step, int* out);
  // Offers attribute id i of the first compartment: true when it opened one.
  bool TryAttr(int i);
  int Walk(int step, int* out);
  // Moves the row mark being edited to the row below (step 1) or above (-1)
  // and edits it there; past the grid's rows (or on no row), the owning
  // symbol's other compartments after (before) the grid are offered in
  // turn, wrapping: a text opens an editor of its own, a sub grid is
  // entered. 1 when editing moved (*out 2), else 0.
  int MoveMark(int step, int* out);
  // Hands a sub grid the editing: a row mark on its first row (its last
  // with step -1) becomes the selection and edits its first cell (its last
  // one). True when an editor started there.
  bool EnterGrid(SSymSubsFonts* grid, int step);

  SSymEditInPlaceAttrCtrl* m_pActive = nullptr;
  int m_nLoopDepth = 0;
  bool m_bStarted = false;  // an editor started since the last Execute
};
