// The editing window as the source and the target of a drag of diagram
// data: the selection dragged out from the pointer tool, and the effect, the
// outline, the scrolling and the drop of data dragged over the window.
#include <optional>
#include <utility>
#include <vector>

#include "kvcore/scomwrap.h"
#include "kvcore/smodulestate.h"
#include "kvrep/srepobject.h"
#include "kvrep/srepsession.h"
#include "kvrep/sreptypelib.h"
#include "sym/edit/symdatasource.h"
#include "sym/edit/symviewedit.h"
#include "sym/symbol/symbase.h"
#include "sym/foundation/symclassid.h"
#include "sym/subobjects/symselsubsym.h"
#include "sym/symbol/symintfaction.h"
#include "sym/symbol/symintfhost.h"
#include "sym/symbol/symintfowner.h"
#include "win/winmenu.h"
#include "win/winuser.h"

namespace {

// The effect chosen with Shift and Alt, and the fifth choice of the drop menu.
constexpr DWORD kShiftAltEffect = 8;
constexpr DWORD kMenuFifthEffect = 256;
constexpr int kTreeLineType = 15;

// The repository library's drop menu: its second pop-up holds the choices
// for a diagram.
constexpr UINT kDropMenuId = 1007;
constexpr int kDiagramPopup = 1;
struct MenuChoice {
  UINT id;
  DWORD effect;
};
constexpr MenuChoice kMenuChoices[] = {
    {SSymViewEdit::CmdDropCopy, DROPEFFECT_COPY},   {SSymViewEdit::CmdDropMove, DROPEFFECT_MOVE},
    {SSymViewEdit::CmdDropLink, DROPEFFECT_LINK},   {SSymViewEdit::CmdDropShiftAlt, kShiftAltEffect},
    {SSymViewEdit::CmdDropFifth, kMenuFifthEffect},
};

// The repository data source and the symbols of the data, each null when
// the data does not answer it (not counted: the data object holds them
// while the call lasts).
struct DragData {
  ISRepDataSrc* rep = nullptr;
  ISSymDataSrc* symbols = nullptr;
  explicit DragData(SOleDataObject& data) {
    IDataObject* object = data.GetIDataObject(FALSE);
    if (!object) return;
    rep = QueryOrNull<ISRepDataSrc>(object, IID_ISRepDataSrc);
    symbols = QueryOrNull<ISSymDataSrc>(object, IID_ISSymDataSrc);
  }
  template <class I>
  static I* QueryOrNull(IUnknown* object, REFIID iid) {
    void* out = nullptr;
    const HRESULT hr = object->QueryInterface(iid, &out);
    if (hr == E_NOINTERFACE) return nullptr;
    if (FAILED(hr)) throw SECOMException(__func__, __FILE__, __LINE__, hr);
    auto* i = static_cast<I*>(out);
    if (i) i->Release();
    return i;
  }
  HWND Window() const {
    HWND w = nullptr;
    if (rep) rep->GetWindow(&w);
    return w;
  }
  int Count() const { return symbols ? symbols->GetSymbolCount() : 0; }
};

// The row object a compartment mark stands for (not counted); null for
// any other symbol.
ISRepObject* MarkedObject(ISSymbol* symbol) {
  if (!symbol || symbol->GetSymbolType() != SSymSelection::MarkType) return nullptr;
  auto* mark = dynamic_cast<SSymSelSubSym*>(SSymBase::FromInterface(symbol));
  return mark ? mark->GetObject() : nullptr;
}

// The model object a symbol shows (counted), or empty.
SComWrap<ISRepObject, &IID_ISRepObject> ModelObjectOf(ISSymbol* symbol) {
  SComWrap<ISSymObject> shown(symbol);
  SComOut<ISRepObject> model;
  if (shown.IsNull() || shown->GetModelObject(&model) != S_OK || !model) return {};
  return SComWrap<ISRepObject, &IID_ISRepObject>(model.Get());
}

// Whether the model object refuses objects of the object's class; an
// object whose class cannot be told, or a model that cannot be asked,
// refuses.
bool Refuses(ISRepObject* model, ISRepObject* object) {
  SRepObject* target = SRepObject::FromInterface(model);
  CLSID c{};
  if (!target || !object || object->GetCLSID(&c) != S_OK) return true;
  SString why;
  return target->CanCreateObject(-1, c, -1, &why) != S_OK;
}

bool SameSession(ISRepSession* a, ISRepSession* b) { return a && b && SRepAreSameObjects(a, b); }

bool Carries(ISSymDataSrc* symbols, ISSymbol* symbol) {
  for (int i = 0, n = symbols->GetSymbolCount(); i < n; ++i)
    if (SRepAreSameObjects(symbols->GetSymbolAt(i), symbol)) return true;
  return false;
}

}  // namespace

// ---- the source ------------------------------------------------------------------------------------

int SSymViewEdit::DragSelection(const SSymPoint& start) {
  if (!m_pSelection) return 0;
  const HWND hwnd = m_hWnd;
  // Held: the window may be destroyed by what the drag dispatches, and the
  // selection, the tools and the drop target must last until it returns.
  AddRef();
  int result = 0;
  try {
    result = m_pSelection->DoDragDrop(start);
  } catch (...) {
    Release();
    throw;
  }
  if (!::IsWindow(hwnd)) result = 0;
  Release();  // may delete this window object
  return result;
}

// ---- the target ------------------------------------------------------------------------------------

DWORD SSymViewEdit::DropEffectOfKeys(DWORD keys, bool ownWindow, bool over) const {
  const DWORD allowed = m_dwDropEffects;
  const bool shift = keys & MK_SHIFT, control = keys & MK_CONTROL, alt = keys & MK_ALT;
  const bool sub = m_bDropSubObject != 0;
  if (shift && alt) return over && sub ? DROPEFFECT_NONE : allowed & kShiftAltEffect;
  if (shift && control) return allowed & (sub ? DROPEFFECT_MOVE : DROPEFFECT_LINK);
  if (shift) return allowed & DROPEFFECT_MOVE;
  if (control) return allowed & DROPEFFECT_COPY;
  // A drag that starts in this window moves, one from elsewhere links; held
  // within what the window and the source allow, so that a drag never
  // links (or moves) where that was not offered.
  DWORD effect = DROPEFFECT_LINK;
  if (ownWindow)
    effect = DROPEFFECT_MOVE;
  else if (sub)
    effect = over ? DROPEFFECT_MOVE : DROPEFFECT_NONE;
  return allowed & effect;
}

bool SSymViewEdit::DropSymbolsAllowed(ISSymDataSrc* symbols) {
  m_bDropSubObject = 0;
  ISSymDiagram* own = GetDiagramPtr();
  for (int i = 0, n = symbols->GetSymbolCount(); i < n; ++i) {
    ISSymbol* s = symbols->GetSymbolAt(i);
    if (!s) continue;
    const int type = s->GetSymbolType();
    if (type == SSymSelection::MarkType) {
      m_bDropSubObject = 1;
      return true;
    }
    if (type != kTreeLineType) continue;
    // A tree line dragged to another diagram goes only with its parent.
    SComOut<ISSymDiagram> diagram;
    s->GetDiagram(&diagram);
    if (SRepAreSameObjects(diagram.Get(), own)) continue;
    ISSymbol* parent = SSymSelection::TreeLineParent(s);
    if (parent && !Carries(symbols, parent)) return false;
  }
  return true;
}

bool SSymViewEdit::DropObjectsInSessions(ISRepDataSrc* source) {
  SRepObjIterator it;
  if (FAILED(it.Init(source))) return false;
  for (ISRepObject* o = it.Next(); o; o = it.Next()) {
    bool held = false;
    for (int i = 0, n = g_sessionMng.GetCount(); i < n && !held; ++i)
      held = g_sessionMng.GetAt(i)->IsObjInSession(o) != FALSE;
    if (!held) return false;
  }
  return true;
}

DWORD SSymViewEdit::DropEnter(SOleDataObject& data, DWORD keys, POINT) {
  EndDropFeedback();
  m_bDropRightButton = keys & MK_RBUTTON ? 1 : 0;
  m_dwDropEffects = GetDropEffects(data) & m_dropTarget.GetSourceEffects();
  const DragData drag(data);
  // Pictures, text and objects of other programs show no outline here.
  if (!drag.rep) return DROPEFFECT_NONE;
  if (drag.symbols) {
    // Symbol data of no symbol is nothing to drop.
    if (drag.Count() <= 0 || !DropSymbolsAllowed(drag.symbols)) return DROPEFFECT_NONE;
    if (m_bDropSubObject) m_dwDropEffects &= ~DROPEFFECT_LINK;
  } else if (!DropObjectsInSessions(drag.rep)) {
    return DROPEFFECT_NONE;
  }
  if (m_dwDropEffects == DROPEFFECT_NONE) return DROPEFFECT_NONE;
  const DWORD effect = DropEffectOfKeys(keys, drag.Window() == m_hWnd, false);

  _SREPDATADESCRIPTOR d{};
  d.cbSize = sizeof d;
  if (FAILED(drag.rep->GetDescriptor(&d))) return DROPEFFECT_NONE;
  m_pDropLock = std::make_unique<LockCanvas>(this);
  m_bDropActive = 1;
  m_pDropTracker.reset(CreateTrackerMove(SnapToGrid(SSymPoint(d.x, d.y)), SSymRect(d.x1, d.y1, d.x2, d.y2)));
  if (m_pDropTracker) {
    if (drag.symbols) m_pDropTracker->SetDragData(drag.symbols);
    m_pDropTracker->Show();
  }
  return effect;
}

DWORD SSymViewEdit::DropOver(SOleDataObject& data, DWORD keys, POINT point) {
  if (!m_pDropTracker) return DROPEFFECT_NONE;
  m_pDropTracker->SetTargetView(this);
  const SSymPoint at = m_canvas.DPtoVP(point);
  m_pDropTracker->TrackTo(SnapToGrid(at), SMouseFlags(keys));
  const DragData drag(data);
  // The dragged symbols passed DropEnter's test and do not change during the
  // drag; compartments need a model object under the pointer to go into.
  if (m_bDropSubObject && drag.symbols && !DropTargetTakesSubObjects(drag.symbols, at)) return DROPEFFECT_NONE;
  return DropEffectOfKeys(keys, drag.Window() == m_hWnd, true);
}

bool SSymViewEdit::DropTargetTakesSubObjects(ISSymDataSrc* symbols, const SSymPoint& at) {
  const SComWrap<ISRepObject, &IID_ISRepObject> model = ModelObjectOf(HitTest(at, 0, nullptr));
  if (model.IsNull()) return false;
  // Every dragged row's object must be one the model object takes.
  for (int i = 0, n = symbols->GetSymbolCount(); i < n; ++i) {
    ISSymbol* s = symbols->GetSymbolAt(i);
    ISRepObject* object = s && s->GetSymbolType() == SSymSelection::MarkType ? MarkedObject(s) : SSymGetRepObject(s);
    if (!object || Refuses(model.Get(), object)) return false;
  }
  return true;
}

void SSymViewEdit::DropExit(SOleDataObject& data) {
  const DragData drag(data);
  if (drag.rep && drag.Window() == m_hWnd) drag.rep->ContainsData(nullptr);
  EndDropFeedback();
}

void SSymViewEdit::DropScroll(UINT horizontal, UINT vertical) {
  if (!m_pDropTracker) return;
  m_pDropTracker->Hide();
  if (horizontal != SB_ENDSCROLL) OnHScroll(horizontal, 0, GetScrollBarCtrl(SB_HORZ));
  if (vertical != SB_ENDSCROLL) OnVScroll(vertical, 0, GetScrollBarCtrl(SB_VERT));
  UpdateWindow();
  m_pDropTracker->Show();
}

void SSymViewEdit::EndDropFeedback() {
  if (m_pDropTracker) {
    m_pDropTracker->Hide();
    m_pDropTracker.reset();
  }
  m_pDropLock.reset();
  m_bDropActive = 0;
  m_dwDropEffects = 0;
  m_bDropRightButton = 0;
  m_bDropSubObject = 0;
}

DWORD SSymViewEdit::DropMenuEffect(POINT point) {
  HMENU menu = nullptr;
  {
    // The menu is a resource of the repository library.
    SSetModuleState repository(SRepGetModuleState());
    SModuleState* current = SGetCurrentModuleState();
    menu = LoadMenuW(current ? current->GetResourceHandle() : nullptr, MAKEINTRESOURCEW(kDropMenuId));
  }
  if (!menu) return DROPEFFECT_NONE;
  DWORD effect = DROPEFFECT_NONE;
  if (HMENU popup = GetSubMenu(menu, kDiagramPopup)) {
    for (const MenuChoice& c : kMenuChoices)
      if (!(m_dwDropEffects & c.effect)) DeleteMenu(popup, c.id, MF_BYCOMMAND);
    ClientToScreen(&point);
    const UINT id = UINT(TrackPopupMenu(popup, TPM_NONOTIFY | TPM_RETURNCMD, point.x, point.y, 0, m_hWnd, nullptr));
    // Only the entries kept count; anything else cancels.
    for (const MenuChoice& c : kMenuChoices)
      if (c.id == id && (m_dwDropEffects & c.effect)) effect = c.effect;
  }
  DestroyMenu(menu);
  return effect;
}

DWORD SSymViewEdit::DropEffectOfDrop(DWORD keys, bool ownWindow) const {
  const DWORD allowed = m_dwDropEffects;
  const bool shift = keys & MK_SHIFT, control = keys & MK_CONTROL, alt = keys & MK_ALT;
  DWORD effect = DROPEFFECT_LINK;
  if ((allowed & kShiftAltEffect) && shift && alt)
    effect = kShiftAltEffect;
  else if ((allowed & DROPEFFECT_LINK) && shift && control)
    effect = DROPEFFECT_LINK;
  else if (!(allowed & DROPEFFECT_MOVE) || ((allowed & DROPEFFECT_COPY) && control))
    effect = DROPEFFECT_COPY;
  else if (shift || ownWindow || m_bDropSubObject)
    effect = DROPEFFECT_MOVE;
  // Never an effect that was not offered.
  return effect & allowed;
}

DWORD SSymViewEdit::Drop(SOleDataObject& data, DWORD keys, POINT point) {
  const DragData drag(data);
  if (!drag.rep || !m_pDropTracker || (drag.symbols && (drag.Count() <= 0 || !drag.symbols->GetSymbolAt(0)))) {
    EndDropFeedback();
    return DROPEFFECT_NONE;
  }
  // Compartments travel as marks of their rows, the first entry tells.
  m_bDropSubObject = drag.symbols && drag.symbols->GetSymbolAt(0)->GetSymbolType() == SSymSelection::MarkType;
  const SSymRect outline = m_pDropTracker->GetRect();
  const SSymPoint at = m_pDropTracker->GetCurrentPoint();
  const bool ownWindow = drag.Window() == m_hWnd;
  DWORD effect = m_bDropRightButton ? DropMenuEffect(point) : DropEffectOfDrop(keys, ownWindow);
  if (effect == DROPEFFECT_NONE) {
    EndDropFeedback();
    return DROPEFFECT_NONE;
  }
  // The hooks read the effect while the drop lasts.
  struct EffectScope {
    DWORD& kept;
    ~EffectScope() { kept = DROPEFFECT_NONE; }
  } effectScope{m_dwDropEffect = effect};
  try {
    // The symbol under the point may take a copy or a move itself.
    if ((effect == DROPEFFECT_COPY || effect == DROPEFFECT_MOVE) && SymbolTakesDrop(data, drag.rep, at, effect)) {
      EndDropFeedback();
      return DROPEFFECT_NONE;
    }

    // What the drop changes is one step, kept only when the drop completes;
    // a move out of another session changes that one too, and its step
    // goes with this one.
    SComOut<ISRepSession> session, sourceSession;
    GetSession(&session);
    drag.rep->GetSession(&sourceSession);
    SContext step(session.Get());
    std::optional<SContext> sourceStep;
    if (effect == DROPEFFECT_MOVE && sourceSession && !SameSession(session.Get(), sourceSession.Get())) {
      sourceStep.emplace(sourceSession.Get());
      g_sessionMng.AddContextSync(step.GetContext(), sourceStep->GetContext());
    }
    auto keep = [&] {
      step.Commit();
      if (sourceStep) sourceStep->Commit();
    };

    if (m_bDropSubObject) {
      DropSubObjects(data, drag.symbols, at, effect);
      keep();
      EndDropFeedback();
      return DROPEFFECT_NONE;
    }
    if (!drag.symbols && effect == DROPEFFECT_MOVE && DropObjects(data, drag.rep, at) != 0) {
      keep();
      EndDropFeedback();
      return DROPEFFECT_NONE;
    }
    // Symbols dragged inside their own window are moved, as one undo step,
    // by the snapped offset from where the drag started.
    if (effect == DROPEFFECT_MOVE && ownWindow && drag.symbols) {
      MoveDroppedSymbols(data, drag.rep, at);
      keep();
      return DROPEFFECT_NONE;  // the window made the move: the source deletes nothing
    }

    // Everything else is pasted into the outline.
    m_pDropTracker->Hide();
    m_pDropTracker.reset();
    m_pDropLock.reset();
    int pasted = 0;
    if (UpdateDataSource(drag.rep) && drag.rep->ContainsData(nullptr) == S_OK) {
      SSymRect rect = outline;
      SSymPoint dropPoint = at;
      pasted = PasteAdvanced(data, rect, dropPoint, effect);
      if (!pasted) pasted = PasteDropped(data, rect, effect == DROPEFFECT_LINK);
      if (pasted && effect == DROPEFFECT_MOVE) {
        SComTable<ISSymbol> bag;
        OnDroppedSymbols(data, bag);
        // The originals of a move out of another editing window go in the
        // drop's own step (of their session): the source, finding its
        // selection empty, deletes nothing afterwards.
        if (auto* source = dynamic_cast<SSymViewEdit*>(SWnd::FromHandlePermanent(drag.Window()));
            source && source != this && source->GetSelection() && drag.symbols)
          source->GetSelection()->Delete(0);
      }
    }
    EndDropFeedback();
    // Only what was pasted tells the source to finish a move (or a link);
    // a drop that pasted nothing leaves its symbols where they are, and
    // nothing half-made stays.
    if (!pasted) return DROPEFFECT_NONE;
    keep();
    if (effect != DROPEFFECT_MOVE && m_pSelection->GetCount() > 0)
      ShowStatusBarText(m_pSelection->GetAt(m_pSelection->GetCount() - 1));
    return effect;
  } catch (...) {
    EndDropFeedback();
    throw;
  }
}

bool SSymViewEdit::SymbolTakesDrop(SOleDataObject& data, ISRepDataSrc* source, const SSymPoint& at, DWORD& effect) {
  ISSymbol* hit = HitTest(at, 4, nullptr);
  if (!hit) return false;
  const SComWrap<ISSymbol> target(hit);  // held while it acts
  SComWrap<ISSymAction> action(target.Get());
  if (!action.IsNull() && action->DoDropAction(data, effect) != 1) return true;
  if (effect != DROPEFFECT_MOVE || SComWrap<ISSymTree>(target.Get()).IsNull()) return false;
  SComOut<ISRepSession> session, sourceSession;
  GetSession(&session);
  source->GetSession(&sourceSession);
  if (!SameSession(session.Get(), sourceSession.Get())) return false;
  SComTable<ISSymbol> bag;
  OnDroppedSymbols(data, bag);
  return true;
}

bool SSymViewEdit::DropSlotAt(ISSymbol* target, ISRepObject* model, const SSymPoint& at,
                              SRepClassColPtr& collection, LONG& position, ISRepObject** hit) {
  if (!target || !model) return false;
  SSymSelSubSymData row;
  ISRepObject* object = nullptr;
  {
    LockCanvas lock(this);
    object = SSymSubObjectAt(m_canvas, target, at, row);
  }
  if (!object) return false;
  collection = SSymListedCollection(model, row);
  const LONG pos = collection.GetPos(object);
  if (pos < 0) return false;
  // y grows upward: below the row's middle is after the row.
  position = at.y < (row.m_rect.y1 + row.m_rect.y2) / 2 ? pos + 1 : pos;
  *hit = object;
  return true;
}

void SSymViewEdit::DropSubObjects(SOleDataObject& data, ISSymDataSrc* symbols, const SSymPoint& at, DWORD effect) {
  // The symbol the rows come from, when they all come from one.
  ISSymbol* owner = nullptr;
  for (int i = 0, n = symbols->GetSymbolCount(); i < n; ++i) {
    auto* mark = dynamic_cast<SSymSelSubSym*>(SSymBase::FromInterface(symbols->GetSymbolAt(i)));
    if (!mark) continue;
    if (i == 0) {
      owner = mark->GetOwnerSymbol();
    } else if (!SRepAreSameObjects(owner, mark->GetOwnerSymbol())) {
      owner = nullptr;
      break;
    }
  }
  if (effect == DROPEFFECT_LINK) effect = DROPEFFECT_MOVE;
  m_dwDropEffect = effect;
  ISSymbol* target = HitTest(at, 0, nullptr);
  const SComWrap<ISRepObject, &IID_ISRepObject> model = ModelObjectOf(target);
  if (effect == kShiftAltEffect) {
    OnDropSpecialEffect(model.Get(), data);
    return;
  }
  if (SComWrap<ISSymSubSym>(target).IsNull()) return;
  SRepClassColPtr collection;
  LONG position = 0;
  ISRepObject* hit = nullptr;
  if (!DropSlotAt(target, model.Get(), at, collection, position, &hit)) return;
  if (owner && SRepAreSameObjects(target, owner) && effect == DROPEFFECT_MOVE) {
    // Rows moved within their own symbol change places, keeping their order.
    CLSID listed{};
    hit->GetCLSID(&listed);
    for (int i = 0, n = symbols->GetSymbolCount(); i < n; ++i) {
      ISSymbol* s = symbols->GetSymbolAt(i);
      if (!s || s->GetSymbolType() != SSymSelection::MarkType) break;
      ISRepObject* object = MarkedObject(s);
      CLSID c{};
      if (!object || object->GetCLSID(&c) != S_OK || c != listed) continue;
      const LONG p = collection.GetPos(object);
      if (p < 0) continue;
      collection->Move(p, p < position ? position - 1 : position);
      if (p > position) ++position;
    }
  } else {
    OnDropIntoCollection(model.Get(), data, collection, position);
  }
  symbols->SetDropResult(1);
}

int SSymViewEdit::DropObjects(SOleDataObject& data, ISRepDataSrc* source, const SSymPoint& at) {
  ISSymbol* target = HitTest(at, 0, nullptr);
  const SComWrap<ISRepObject, &IID_ISRepObject> model = ModelObjectOf(target);
  if (model.IsNull()) return 0;
  SRepObjIterator it;
  if (FAILED(it.Init(source))) return -1;
  for (ISRepObject* o = it.Next(); o; o = it.Next())
    if (Refuses(model.Get(), o)) return -1;
  if (SComWrap<ISSymSubSym>(target).IsNull()) return 0;
  SRepClassColPtr collection;
  LONG position = 0;
  ISRepObject* hit = nullptr;
  if (!DropSlotAt(target, model.Get(), at, collection, position, &hit)) return -1;
  OnDropIntoCollection(model.Get(), data, collection, position);
  return 1;
}

void SSymViewEdit::MoveDroppedSymbols(SOleDataObject& data, ISRepDataSrc* rep, const SSymPoint& at) {
  _SREPDATADESCRIPTOR d{};
  d.cbSize = sizeof d;
  if (FAILED(rep->GetDescriptor(&d))) {
    EndDropFeedback();
    return;
  }
  // The outline goes before the symbols draw at their new place.
  m_pDropTracker->Hide();
  const SSymPoint to = SnapToGrid(at);
  const SSymPoint from = SnapToGrid(SSymPoint(d.x, d.y));
  const SSymSize offset(to.x - from.x, to.y - from.y);
  SComOut<ISRepSession> session;
  GetSession(&session);
  {
    // One undo step; the diagram's follow-up reads the outline and the drop
    // point from the window's move tracker meanwhile.
    SRepCreateContext step(session.Get(), 1, 1, 0);
    SComTable<ISSymbol> bag;
    if (CanMoveDropped(data, to.x, to.y, bag)) {
      SSymTrackerMover* former = std::exchange(m_pMoveTracker, m_pDropTracker.get());
      try {
        m_pSelection->MoveBy(offset, 1, 1);
      } catch (...) {
        m_pMoveTracker = former;
        m_pDropTracker.reset();
        EndDropFeedback();
        throw;
      }
      m_pMoveTracker = former;
      OnDroppedSymbols(data, bag);
    }
  }
  m_pDropTracker.reset();  // hidden already
  EndDropFeedback();
}

int SSymViewEdit::PasteDropped(SOleDataObject& data, const SSymRect& outline, int link) {
  SSymRect rect = outline;
  if (Paste(data, link, &rect)) return 1;
  // Symbols of this session are copied onto the outline; the source of a
  // move then deletes its originals. Data of another session that the
  // window's merge did not take pastes nothing, and the drop answers no
  // effect.
  const DragData drag(data);
  rect = outline;
  return drag.rep && drag.symbols && PasteSymbols(SComWrap<ISRepDataSrc, &IID_ISRepDataSrc>(drag.rep), rect, link);
}

// ---- the carried data, before it is pasted ---------------------------------------------------------------

int SSymViewEdit::UpdateDataSource(ISRepDataSrc* source) {
  if (!source) return 0;
  SComOut<ISRepSession> session;
  source->GetSession(&session);
  // The carried collection is the data's own: its changes are no step.
  SCurrentContextChange outside(session.Get(), nullptr);
  SComOut<ISRepObject> rootObject;
  source->GetRoot(&rootObject);
  SComWrap<ISRepRootObject, &IID_ISRepRootObject> root(rootObject.Get());
  if (root.IsNull()) throw SECOMException(__func__, __FILE__, __LINE__, E_POINTER);
  SComOut<ISRepClassCol> carriedCol;
  if (FAILED(root->GetCarried(&carriedCol)) || !carriedCol) throw SECOMException(__func__, __FILE__, __LINE__, E_POINTER);
  ISRepClassCol* carried = carriedCol.Get();
  LONG n = carried->GetCount();
  if (n < 0) throw SECOMException(__func__, __FILE__, __LINE__, n);
  if (n == 0) return 0;

  // The carried symbols of the first one's diagram go last, in that
  // diagram's stacking order.
  SComOut<ISRepObject> first;
  carried->Item(0, &first);
  SComWrap<ISSymbol> firstSymbol(first.Get());
  if (firstSymbol.IsNull()) return 1;
  SComOut<ISSymDiagram> diagram;
  firstSymbol->GetDiagram(&diagram);
  if (!diagram) return 1;
  std::vector<ISRepObject*> found;  // counted
  ISRepClassCol* stacking = nullptr;
  if (SUCCEEDED(diagram->GetSymbols(&stacking)) && stacking) {
    for (LONG i = 0, count = stacking->GetCount(); i < count && n > 0; ++i) {
      SComOut<ISRepObject> o;
      if (FAILED(stacking->Item(i, &o)) || !o) continue;
      const LONG p = carried->GetPos(o.Get());
      if (p < 0) continue;
      carried->Remove(p);
      found.push_back(o.Get());
      o->AddRef();
      --n;
    }
    stacking->Release();
  }
  for (ISRepObject* o : found) {
    carried->Insert(o, -1);
    o->Release();
  }

  // Tree lines go, and so does a tree symbol whose owner, at any depth, is
  // carried: the owner brings it along.
  LONG m = carried->GetCount();
  for (LONG i = 0; i < m;) {
    SComOut<ISRepObject> o;
    carried->Item(i, &o);
    if (!o) throw SECOMException(__func__, __FILE__, __LINE__, E_POINTER);
    CLSID c{};
    bool out = o->GetCLSID(&c) == S_OK && c == CLSID_SSymTreeLine;
    if (!out && !SComWrap<ISSymTree>(o.Get()).IsNull()) {
      for (SComWrap<ISSymbol> current(o.Get()); !current.IsNull();) {
        ISRepObject* object = SSymGetRepObject(current.Get());
        if (!object) throw SECOMException(__func__, __FILE__, __LINE__, E_POINTER);
        SComOut<ISRepObject> parent;
        if (object->GetParent(&parent) != S_OK || !parent) break;
        SComWrap<ISSymbol> owner(parent.Get());
        if (owner.IsNull()) break;
        if (carried->GetPos(parent.Get()) >= 0) {
          out = true;
          break;
        }
        current = owner;
      }
    }
    if (out) {
      carried->Remove(i);
      --m;
    } else {
      ++i;
    }
  }
  return 1;
}
