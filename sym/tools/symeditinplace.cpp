#include "sym/tools/symeditinplace.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>

#include "kvcore/scomwrap.h"
#include "kvcore/swinapp.h"
#include "kvrep/srepattrtext.h"
#include "kvrep/srepobject.h"
#include "kvrep/srepregistry.h"
#include "sym/diagram/symview.h"
#include "sym/subobjects/symselsubsym.h"
#include "sym/subobjects/symsubgrid.h"
#include "sym/subobjects/symsubmulti.h"
#include "sym/subobjects/symsubs.h"
#include "sym/symbol/symbase.h"
#include "sym/symbol/symintfformat.h"
#include "sym/symbol/symintfhost.h"
#include "sym/symbol/symintfselection.h"
#include "sym/tools/symeditctrl.h"

int SSymEditInPlaceController::s_nNextResult = 0;
bool SSymEditInPlaceController::s_bFailNextCreate = false;
int SSymEditInPlaceController::s_nLive = 0;
SString SSymEditInPlaceController::s_lastText;
SSymRect SSymEditInPlaceController::s_lastRect;
SSymFont SSymEditInPlaceController::s_lastFont;
ISRepObject* SSymEditInPlaceController::s_lastObject = nullptr;
LONG SSymEditInPlaceController::s_lastAttr = 0;
SSymSize SSymEditInPlaceController::s_lastCtrlSize;
int SSymEditInPlaceController::s_lastInitStart = -1;
STable<LONG> SSymEditInPlaceController::s_lastInitIds;
int SSymEditInPlaceController::s_lastGroupStart = -1;
int SSymEditInPlaceController::s_lastGroupCount = 0;

ISSymInPlaceEditor* SSymEditorFace(SSymEditInPlaceController* controller) { return controller; }

namespace {
// The kinds of attribute editor (the first word of its description) and
// the editor window each takes; the other kinds are edited in dialogs.
enum class EditorWindow { None, Field, Combo, DropList, Completion };
EditorWindow WindowOfKind(int kind) {
  switch (kind) {
    case 0:
    case 10: return EditorWindow::Field;
    case 2:
    case 11: return EditorWindow::Combo;
    case 3:
    case 18: return EditorWindow::DropList;
    case 7:
    case 8: return EditorWindow::Completion;
    default: return EditorWindow::None;
  }
}

// Where the walk probes for the row after a row mark: this far inside its
// side and below (above) it; where the arrow keys probe below (above) the
// edited cell, and their longest step between probes (diagram units).
constexpr LONG kMarkProbe = 600, kArrowProbe = 450, kArrowStride = 972;

// The view's selection (the active one, when it is the view's), or null.
ISSymSelection* SelectionOf(SSymView* view) {
  ISSymSelection* selection = SSymGetActiveSelection();
  return selection && view && selection->GetView() == view ? selection : nullptr;
}

// The selected row mark (the selection's first member), or null.
SSymSelSubSym* SelectedMark(ISSymSelection* selection) {
  ISSymbol* first = selection && selection->GetCount() > 0 ? selection->GetAt(0) : nullptr;
  if (!first || first->GetSymbolType() != SSymSelSubSym::SymbolType) return nullptr;
  return dynamic_cast<SSymSelSubSym*>(SSymBase::FromInterface(first));
}

SSymSubGrid* AsGrid(SSymSubsFonts* sub) {
  return sub && sub->GetSymbolType() == SSymSubGrid::SymbolType ? dynamic_cast<SSymSubGrid*>(sub) : nullptr;
}

// The owner's compartments in display order, those of nested layouts in
// their place.
STable<SSymSubsFonts*> CompartmentsOf(ISSymbol* owner) {
  STable<SSymSubsFonts*> list;
  SComWrap<ISSymSubSym> subs(owner);
  if (!subs.IsNull()) subs->GetSubSymList(list, 1);
  return list;
}

// The row of a shown sub grid of the owner under the point (not counted),
// its data filled; null when no row lies there.
ISRepObject* RowAt(ISSymbol* owner, SSymView* view, SSymPoint pt, SSymSelSubSymData& data) {
  const STable<SSymSubsFonts*> list = CompartmentsOf(owner);
  for (int i = 0; i < list.GetCount(); ++i) {
    SSymSubGrid* grid = AsGrid(list[i]);
    if (!grid || grid->IsHidden()) continue;
    SSymSelSubSymData found;
    if (ISRepObject* row = grid->GetSubObjWithPt(view->GetCanvas(), pt, found)) {
      data = found;
      return row;
    }
  }
  return nullptr;
}

// A row mark on the row becomes the selection and edits the cell at the
// point (atPoint 1) or the first one: true when an editor started; the
// selection is left empty otherwise.
bool EditRow(ISSymSelection* selection, ISSymbol* owner, ISRepObject* row, const SSymSelSubSymData& data,
             SSymView* view, const SSymPoint& pt, int atPoint) {
  auto* mark = new SSymSelSubSym(row, owner, data);
  const SComWrap<ISSymbol> held(mark->Sym());
  selection->Clear(1);
  selection->Add(mark->Sym(), 1);
  if (mark->EditInPlace(view, pt, atPoint) == 0) return true;
  selection->Clear(1);
  return false;
}
}  // namespace

SSymEditInPlaceController* SSymEditInPlaceController::Create() {
  if (s_bFailNextCreate) {
    s_bFailNextCreate = false;
    return nullptr;
  }
  return new (std::nothrow) SSymEditInPlaceController();
}

SSymEditInPlaceController::SSymEditInPlaceController() { ++s_nLive; }

SSymEditInPlaceController::SSymEditInPlaceController(SSymView* view, const SSymRect& rect,
                                                     const STable<SSymSubsFonts*>* subs, int current,
                                                     const STable<LONG>& ids)
    : SSymEditInPlaceController() {
  InitGroup(view, rect, subs ? *subs : STable<SSymSubsFonts*>(), current, ids);
}

SSymEditInPlaceController::~SSymEditInPlaceController() {
  DropActive();
  --s_nLive;
}

bool SSymEditInPlaceController::OnScreen() const { return m_pView && ::IsWindow(m_pView->GetSafeHwnd()); }

void SSymEditInPlaceController::SetActive(SSymEditInPlaceAttrCtrl* editor) {
  DropActive();
  m_pActive = editor;
}

void SSymEditInPlaceController::DropActive() {
  SSymEditInPlaceAttrCtrl* editor = m_pActive;
  if (!editor) return;
  m_pActive = nullptr;
  editor->DetachController();
  // A shown editor goes with its window (its window object deletes itself).
  if (HWND h = editor->GetEditorHwnd(); h && ::IsWindow(h)) ::DestroyWindow(h);
  else delete editor;
}

void SSymEditInPlaceController::EditorGone(SSymEditInPlaceAttrCtrl* editor) {
  if (m_pActive == editor) m_pActive = nullptr;
}

// ---- preparing ------------------------------------------------------------------------------------
void SSymEditInPlaceController::Init(SSymView* view, ISSymbol* symbol, const SString& text, const SSymRect& rect) {
  m_pView = view;
  m_pSymbol = symbol;
  m_text = text;
  m_rect = rect;
  s_lastText = text;
  s_lastRect = rect;
}

void SSymEditInPlaceController::CreateTextCtrl(SSymView* view, const SSymFont& font, const SString& text,
                                               ISSymText* target, const SSymRect& rect) {
  Init(view, nullptr, text, rect);
  m_pTarget = target;
  m_font = font;
  s_lastFont = font;
  if (!OnScreen()) return;
  SSymEditInPlaceAttrCtrl::Item item;
  item.controller = this;
  item.view = view;
  item.rect = rect;
  item.text = text;
  item.textFace = target;
  item.font = font;
  SetActive(new (std::nothrow) SSymEditInPlaceTextCtrl(item));
}

int SSymEditInPlaceController::CreateAttrCtrl(ISRepObject* object, LONG id, SSymView* view, const SSymFont& font,
                                              const SSymRect& rect, const SSymSize& size) {
  if (!object || !id) return 1;
  SRepRegistry* reg = SRepRegistry::FindFor(object);
  SRepAttrEditor* editor = reg ? reg->GetAttrEditor(id) : nullptr;
  if (!editor) return 1;
  const EditorWindow window = WindowOfKind(SRepAttrTextKind(editor));
  if (window == EditorWindow::None) return 1;
  SString text;
  editor->GetValueText(object, text);
  if (!m_pView) m_pView = view;
  s_lastText = text;
  s_lastRect = rect;
  m_font = font;
  m_nAttr = id;
  m_ctrlSize = size;
  s_lastFont = font;
  s_lastObject = object;
  s_lastAttr = id;
  s_lastCtrlSize = size;
  if (!view || !::IsWindow(view->GetSafeHwnd())) return 0;

  SSymEditInPlaceAttrCtrl::Item item;
  item.controller = this;
  item.view = view;
  item.rect = rect;
  item.text = text;
  item.textFace = CurrentTextFace();
  item.object = object;
  item.attr = id;
  item.font = font;
  SSymEditInPlaceAttrCtrl* made = nullptr;
  switch (window) {
    case EditorWindow::Field: made = new (std::nothrow) SSymEditInPlaceAttrEdit(item); break;
    case EditorWindow::Combo: made = new (std::nothrow) SSymEditInPlaceAttrCbx(item); break;
    case EditorWindow::DropList: made = new (std::nothrow) SSymEditInPlaceAttrDpx(item); break;
    case EditorWindow::Completion: made = new (std::nothrow) SSymEditInPlaceAttrAutoCompletion(item); break;
    case EditorWindow::None: break;
  }
  SetActive(made);
  return 0;
}

ISSymText* SSymEditInPlaceController::CurrentTextFace() const {
  const int count = m_members.GetCount();
  if (count == 0) return nullptr;
  const int i = m_nStart >= 0 && m_nStart < count ? m_nStart : 0;
  // A cell of a marked row is edited for the mark: the mark stays selected
  // after the commit.
  SSymSelSubSym* mark = m_pObject ? SelectedMark(SelectionOf(m_pView)) : nullptr;
  SSymSubsFonts* member = m_ids.GetCount() > 0 ? m_members[0] : m_members[i];
  ISSymText* text = nullptr;
  if (mark && mark->GetObject() == m_pObject) {
    if (FAILED(mark->Sym()->QueryInterface(IID_ISSymText, reinterpret_cast<void**>(&text)))) return nullptr;
  } else if (!member || FAILED(member->QueryInterface(IID_ISSymText, reinterpret_cast<void**>(&text)))) {
    return nullptr;
  }
  // The compartment outlives its editor; the editor counts its own reference.
  text->Release();
  return text;
}

void SSymEditInPlaceController::InitGroup(SSymView* view, const SSymRect& rect,
                                          const STable<SSymSubsFonts*>& members, int start,
                                          const STable<LONG>& ids) {
  m_pView = view;
  m_rect = rect;
  m_members.RemoveAll();
  for (int i = 0; i < members.GetCount(); ++i) m_members.Add(members[i]);
  m_ids.RemoveAll();
  for (int i = 0; i < ids.GetCount(); ++i) m_ids.Add(ids[i]);
  m_nStart = start;
  s_lastRect = rect;
  s_lastInitStart = start;
  s_lastInitIds = m_ids;
}

// ---- running --------------------------------------------------------------------------------------
int SSymEditInPlaceController::Execute(int group) {
  if (group) {
    ExecuteGroup();
    return 0;
  }
  if (s_nNextResult != 0) {
    const int forced = s_nNextResult;
    s_nNextResult = 0;
    if (forced < 0) DropActive();
    return forced;
  }
  if (!OnScreen()) return 0;
  if (!m_pActive && m_ids.GetCount() > 0 && m_nLoopDepth == 0) {
    // The walking form: the first attribute that accepts opens the editing.
    m_bStarted = false;
    ExecuteGroup();
    return m_bStarted ? 0 : E_FAIL;
  }
  SSymEditInPlaceAttrCtrl* editor = m_pActive;
  if (!editor) return E_FAIL;
  const HRESULT started = editor->StartEdit();
  if (started < 0) {
    DropActive();
    return E_FAIL;
  }
  if (m_pActive != editor || !::IsWindow(editor->GetEditorHwnd())) {
    // Nothing shown (a text too small to edit): nothing to run.
    if (m_pActive == editor) DropActive();
    return 0;
  }
  m_bStarted = true;
  // Called back from the walk of a running editing: the loop goes on.
  if (m_nLoopDepth > 0) return 0;
  RunLoop();
  return 0;
}

void SSymEditInPlaceController::RunLoop() {
  ++m_nLoopDepth;
  while (m_pActive) {
    HWND editor = m_pActive->GetEditorHwnd();
    if (!::IsWindow(editor)) break;
    MSG msg{};
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got == -1) break;
    if (got == 0) {
      // The application is quitting: the outer loop must see it too.
      ::PostQuitMessage(int(msg.wParam));
      break;
    }
    // Keys for the editor go through its own table; they never reach the
    // host's accelerators.
    BOOL taken = FALSE;
    if (msg.hwnd && (msg.hwnd == editor || ::IsChild(editor, msg.hwnd))) {
      if (SWnd* wnd = SWnd::FromHandlePermanent(editor)) taken = wnd->PreTranslateMessage(&msg);
    } else if (SWinApp* app = SGetApp()) {
      taken = app->PreTranslateMessage(&msg);
    }
    if (!taken) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    // The end of input reaches whoever holds the capture or the focus; an
    // editor that holds neither ends with it as well.
    if (msg.message == WM_CANCELMODE && m_pActive && msg.hwnd != m_pActive->GetEditorHwnd() &&
        ::IsWindow(m_pActive->GetEditorHwnd()))
      ::SendMessageW(m_pActive->GetEditorHwnd(), WM_CANCELMODE, 0, 0);
  }
  --m_nLoopDepth;
  DropActive();
}

int SSymEditInPlaceController::ExecuteGroup() {
  s_lastGroupStart = m_nStart;
  s_lastGroupCount = m_members.GetCount();
  if (!m_pView || m_members.GetCount() == 0) return 1;
  if (s_nNextResult != 0 || !OnScreen()) {
    const int forced = s_nNextResult;
    s_nNextResult = 0;
    return forced;
  }
  const int start = m_nStart < 0 ? 0 : m_nStart;
  const bool byId = m_ids.GetCount() > 0;
  const int count = byId ? m_ids.GetCount() : m_members.GetCount();
  auto offer = [&](int i) -> bool {
    if (byId) {
      SSymSubsFonts* first = m_members[0];
      return first && first->EditInPlace(this, m_pView, m_ids[i]) != 1;
    }
    SSymSubsFonts* member = m_members[i];
    return member && member->EditInPlace(this, m_pView, SSymPoint(0, 0)) != 1;
  };
  for (int i = start; i < count; ++i) {
    if (offer(i)) {
      m_nStart = i;
      return 0;
    }
  }
  // The item just before the start is not offered again.
  for (int i = 0; i < start - 1; ++i) {
    if (offer(i)) {
      m_nStart = i;
      return 0;
    }
  }
  return 0;
}

// ---- the walk -------------------------------------------------------------------------------------
bool SSymEditInPlaceController::IsSingleItem() {
  int editable = 0;
  if (m_ids.GetCount() > 0 && m_members.GetCount() == 1) {
    SSymSubsFonts* only = m_members[0];
    for (int i = 0; i < m_ids.GetCount() && editable < 2; ++i) {
      HRESULT answer = 1;
      if (auto* multi = dynamic_cast<SSymSubObjTextMulti*>(only)) answer = multi->IsEditableInPlace(this, m_pView, m_ids[i]);
      else if (auto* grid = dynamic_cast<SSymSubGrid*>(only)) answer = grid->IsEditableInPlace(this, m_pView, m_ids[i]);
      if (answer != 1) ++editable;
    }
  } else {
    for (int i = 0; i < m_members.GetCount() && editable < 2; ++i) {
      SSymSubsFonts* member = m_members[i];
      if (member && !member->IsHidden() && !member->IsEmpty()) ++editable;
    }
  }
  return editable <= 1 && !m_pObject;
}

bool SSymEditInPlaceController::TryMember(int i, int step, int* out) {
  SSymSubsFonts* member = m_members[i];
  if (!member) return false;
  // A table takes its cells over with a row mark and an editing of its
  // own: this walk is then done.
  if (member->GetSymbolType() == SSymSubGrid::SymbolType) {
    if (member->IsHidden() || !EnterGrid(member, step)) return false;
    if (out) *out = 2;
    return true;
  }
  return member->EditInPlace(this, m_pView, SSymPoint(0, 0)) == 0;
}

bool SSymEditInPlaceController::EnterGrid(SSymSubsFonts* member, int step) {
  SSymSubGrid* grid = AsGrid(member);
  ISSymSelection* selection = SelectionOf(m_pView);
  ISSymbol* owner = grid ? grid->GetParentSymbol() : nullptr;
  if (!owner || !selection) return false;
  SSymSelSubSymData data;
  ISRepObject* row = grid->GetNeighbourRowObject(step > 0 ? -1 : 1, nullptr, data);
  if (!row) return false;
  // Forward the first cell of the first row; backward the last cell of the
  // last row (a point right of every column picks the last one).
  if (step > 0) return EditRow(selection, owner, row, data, m_pView, SSymPoint(0, 0), 0);
  return EditRow(selection, owner, row, data, m_pView, SSymPoint(std::numeric_limits<LONG>::max(), 0), 1);
}

bool SSymEditInPlaceController::TryAttr(int i) {
  SSymSubsFonts* first = m_members[0];
  return first && first->EditInPlace(this, m_pView, m_ids[i]) == 0;
}

int SSymEditInPlaceController::MoveMark(int step, int* out) {
  ISSymSelection* selection = SelectionOf(m_pView);
  SSymSelSubSym* mark = SelectedMark(selection);
  ISSymbol* owner = mark ? mark->GetOwnerSymbol() : nullptr;
  if (!owner || mark->GetObject() != m_pObject) return 0;
  const SComWrap<ISSymbol> was(mark->Sym());  // put back when nothing takes over
  SSymSubGrid* grid = mark->GetSubGrid();
  SSymRect band = mark->GetClipRect(0, 0);
  band.Normalize();
  SSymRect area = owner->GetClipRect(0, 0);
  area.Normalize();
  // The row just below (above) the mark, probed inside its left (right) side.
  const SSymPoint probe = step > 0 ? SSymPoint(band.x1 + kMarkProbe, band.y2 - kMarkProbe)
                                   : SSymPoint(band.x2 - kMarkProbe, band.y1 + kMarkProbe);
  if (probe.y <= area.y1 && probe.y >= area.y2) {
    SSymSelSubSymData data;
    ISRepObject* row = RowAt(owner, m_pView, probe, data);
    if (row && row != m_pObject && EditRow(selection, owner, row, data, m_pView, probe, step > 0 ? 0 : 1)) {
      if (out) *out = 2;
      return 1;
    }
  }
  // Past the grid's rows: the owner's other compartments after (before) the
  // grid, wrapping; a text opens its own editing, a sub grid is entered.
  const STable<SSymSubsFonts*> list = CompartmentsOf(owner);
  const int n = list.GetCount();
  const int at = list.Find(grid);
  selection->Clear(1);
  for (int k = at < 0 ? 0 : 1; k < n; ++k) {
    const int i = at < 0 ? (step > 0 ? k : n - 1 - k) : ((at + step * k) % n + n) % n;
    SSymSubsFonts* sub = list[i];
    if (!sub || sub->IsHidden()) continue;
    const bool edits =
        AsGrid(sub) ? EnterGrid(sub, step)
                    : sub->EditInPlace(static_cast<SSymEditInPlaceController*>(nullptr), m_pView, SSymPoint(0, 0)) == 0;
    if (edits) {
      if (out) *out = 2;
      return 1;
    }
  }
  selection->Clear(1);
  selection->Add(was.Get(), 1);
  return 0;
}

bool SSymEditInPlaceController::MoveMarkByArrow(const SSymRect& from, int step) {
  ISSymSelection* selection = SelectionOf(m_pView);
  SSymSubGrid* grid = m_members.GetCount() > 0 ? AsGrid(m_members[0]) : nullptr;
  ISSymbol* owner = grid ? grid->GetParentSymbol() : nullptr;
  if (!selection || !owner || (step != 1 && step != -1)) return false;
  SSymRect cell = from;
  cell.Normalize();
  SSymRect area = owner->GetClipRect(0, 0);
  area.Normalize();
  const LONG stride = std::min<LONG>(std::labs(cell.y1 - cell.y2) + 1, kArrowStride);
  // Down (up) from just below (above) the cell, in the cell's column, while
  // inside the owner: the first other row met takes the mark.
  for (SSymPoint p(cell.x1 + kMarkProbe, step > 0 ? cell.y2 - kArrowProbe : cell.y1 + kArrowProbe);
       p.y <= area.y1 && p.y >= area.y2; p.y -= step * stride) {
    SSymSelSubSymData data;
    ISRepObject* row = RowAt(owner, m_pView, p, data);
    if (row && row != m_pObject) return EditRow(selection, owner, row, data, m_pView, p, 1);
  }
  return false;
}

int SSymEditInPlaceController::Walk(int step, int* out) {
  if (!m_pView || m_members.GetCount() == 0 || IsSingleItem()) return 0;
  if (m_nStart < 0) m_nStart = 0;
  const int p = m_nStart;
  const bool byId = m_ids.GetCount() > 0 && m_members.GetCount() == 1;
  const int count = byId ? m_ids.GetCount() : m_members.GetCount();
  const bool mark = byId && m_pObject != nullptr;
  auto tryAt = [&](int i) { return byId ? TryAttr(i) : TryMember(i, step, out); };
  m_nStart = p + step;
  if (m_nStart >= count || m_nStart < 0) {
    if (mark) return MoveMark(step, out);
    m_nStart = step > 0 ? 0 : count - 1;
  }
  // From the new index to the end in the walk's direction, stopping at the
  // item just left (a full circle: nothing else edits).
  for (int i = m_nStart; i >= 0 && i < count; i += step) {
    if (i == p) {
      m_nStart = p;
      return 0;
    }
    if (tryAt(i)) {
      m_nStart = i;
      return 1;
    }
  }
  if (mark) {
    m_nStart = p;
    return MoveMark(step, out);
  }
  // Then round from the other end up to the item just left.
  for (int i = step > 0 ? 0 : count - 1; i != p && i >= 0 && i < count; i += step) {
    if (tryAt(i)) {
      m_nStart = i;
      return 1;
    }
  }
  m_nStart = p;
  return 0;
}

int SSymEditInPlaceController::MoveNext(int* out) { return Walk(1, out); }

int SSymEditInPlaceController::MovePrevious(int* out) { return Walk(-1, out); }

namespace {
ISSymInPlaceEditor* CreateEditor() { return SSymEditInPlaceController::Create(); }
struct EditorInstaller {
  EditorInstaller() { SSymSetInPlaceEditorFactory(&CreateEditor); }
  ~EditorInstaller() { SSymSetInPlaceEditorFactory(nullptr); }
} g_editorInstaller;
}  // namespace
