// SSymComposite: the children, the rectangle over them, drawing, moving,
// transforming and the format faces acting on every child.
#include "sym/composite/symcomposite.h"

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <vector>

#include "kvcore/scascade.h"
#include "kvrep/srepaction.h"
#include "kvrep/srepsession.h"
#include "kvrep/srepstream.h"
#include "sym/foundation/sympropmap.h"
#include "sym/render/symcanv.h"
#include "sym/symbol/symactionrects.h"
#include "sym/symbol/symdepth.h"

namespace {
using RepObjWrap = SComWrap<ISRepObject, &IID_ISRepObject>;
using SymTable = SComTbl<ISSymbol, ISSymbol*>;

// While a group scales its members: the groups among them are kept by it.
thread_local int t_scalingGroups = 0;
class ScalingGroup {
 public:
  ScalingGroup() { ++t_scalingGroups; }
  ~ScalingGroup() { --t_scalingGroups; }
  ScalingGroup(const ScalingGroup&) = delete;
  ScalingGroup& operator=(const ScalingGroup&) = delete;
};

// The groups moving now: their links move by the offset after the group
// moved, so a fit of their rectangle on the way does not move them too.
thread_local std::vector<const SSymComposite*> t_movingGroups;
class MovingGroup {
 public:
  explicit MovingGroup(const SSymComposite* group) { t_movingGroups.push_back(group); }
  ~MovingGroup() { t_movingGroups.pop_back(); }
  MovingGroup(const MovingGroup&) = delete;
  MovingGroup& operator=(const MovingGroup&) = delete;
};
}  // namespace

// ---- life -----------------------------------------------------------------------------------------
SSymComposite::SSymComposite(ISRepSession* session, const CLSID& clsid) : SRepFaces(session, clsid) {}

SSymComposite::SSymComposite(const SSymCollection& children, ISRepSession* session, const CLSID& clsid)
    : SRepFaces(session, clsid), m_children(children) {
  // Not through RecomputeClipRect: nobody holds the object yet, and asking
  // for its owner would take and drop the first reference.
  PutRect(m_children.GetCount() > 0 ? m_children.GetClipRect() : SSymRect(0, 0, 0, 0));
}

SSymComposite::SSymComposite(const SSymComposite& source) : SRepFaces(source) {}

SSymComposite::~SSymComposite() = default;

const SSymBrush& SSymComposite::DefaultBrush() {
  static const SSymBrush brush;  // solid white, no picture, grey gradient end
  return brush;
}

const SSymFont& SSymComposite::DefaultFont() {
  static const SSymFont font(SGetArialString(), 8);
  return font;
}

void SSymComposite::ReleaseChildren() {
  // From the end: each removal releases one child, which may take others with it.
  while (m_children.GetCount() > 0) m_children.Remove(m_children.GetAt(m_children.GetCount() - 1));
}

SSymComposite* SSymComposite::Nested(ISSymbol* child) {
  return dynamic_cast<SSymComposite*>(SRepObject::FromInterface(child));
}

template <class I>
SComWrap<I> SSymComposite::FirstChildWith() {
  // Down the chain of first children in place: asking a nested composite
  // would ask its first child in turn, once per level of the nest.
  std::unordered_set<SSymComposite*> seen;
  for (SSymComposite* at = this; seen.insert(at).second;) {
    SComWrap<I> face;
    for (ISSymbol* child : at->m_children.GetList()) {
      face = SComWrap<I>(child);
      if (!face.IsNull()) break;
    }
    if (face.IsNull()) return face;
    SSymComposite* inner = Nested(SComWrap<ISSymbol>(face.Get()).Get());
    if (!inner) return face;
    at = inner;
  }
  return SComWrap<I>();  // a nest that holds itself has no value of its own
}

template <class F>
auto SSymComposite::WithInnermost(F f) {
  bool nested = false;
  for (ISSymbol* child : m_children.GetList()) {
    SSymComposite* inner = Nested(child);
    if (inner && inner->m_children.GetCount() > 0) nested = true;
  }
  if (!nested) return f(m_children);
  // Every member of the nest, and every level between, has the same diagram.
  SSymDiagramLookupScope lookups;
  SSymCollection members(m_children.GetCount() + ChildrenInitial, ChildrenStep);
  WalkNest(
      [&](SSymComposite* c) {
        if (c->m_children.GetCount() > 0) return true;
        // A composite without children is a member of its own: it answers its defaults.
        members.Add(c->Sym());
        return false;
      },
      [&](ISSymbol* s) { members.Add(s); }, [](SSymComposite*) {});
  return f(members);
}

template <class Enter, class Member, class Leave>
bool SSymComposite::WalkNest(Enter enter, Member member, Leave leave) {
  if (!enter(this)) return false;
  // Each level walks a counted copy of its children: a member that leaves
  // while the walk goes on stays alive until the walk is past it.
  struct Level {
    SSymComposite* composite;
    SymTable children;
    int next;
  };
  std::vector<Level> stack;
  std::unordered_set<SSymComposite*> open{this};
  stack.push_back(Level{this, SymTable(m_children.GetList()), 0});
  try {
    while (!stack.empty()) {
      Level& level = stack.back();
      if (level.next >= level.children.GetCount()) {
        SSymComposite* done = level.composite;
        stack.pop_back();
        open.erase(done);
        leave(done);
        continue;
      }
      ISSymbol* child = level.children.GetAt(level.next++);
      SSymComposite* inner = Nested(child);
      if (!inner) {
        member(child);
      } else if (!open.count(inner) && enter(inner)) {
        open.insert(inner);
        stack.push_back(Level{inner, SymTable(inner->m_children.GetList()), 0});
      }
    }
  } catch (...) {
    // The composites still open are left as they were entered.
    while (!stack.empty()) {
      SSymComposite* c = stack.back().composite;
      stack.pop_back();
      leave(c);
    }
    throw;
  }
  return true;
}

SComWrap<ISSymBrush> SSymComposite::OnlyBrushChild() {
  SComWrap<ISSymBrush> only;
  for (ISSymbol* child : m_children.GetList()) {
    SComWrap<ISSymBrush> face(child);
    if (face.IsNull()) continue;
    if (!only.IsNull()) return SComWrap<ISSymBrush>();
    only = face;
  }
  return only;
}

template <class F>
HRESULT SSymComposite::Redrawn(int redraw, F change) {
  if (redraw) Redraw(nullptr);
  change();
  if (redraw) Redraw(nullptr);
  return S_OK;
}

// ---- repository object -------------------------------------------------------------------------
HRESULT SSymComposite::Delete() {
  // The children stay in the repository; only this composite's hold on them goes.
  if (!_IsDeletedOrInContext()) ReleaseChildren();
  return SSymBase::Delete();
}

HRESULT SSymComposite::SetAttribute(LONG id, const SRepVariant& value) {
  if (id != SymAttr::ClipRect || m_children.GetCount() == 0 || IsInUndoContext() || !g_IsCascadeAllowed() ||
      value.GetType() != SRepVT_RECT)
    return SSymBase::SetAttribute(id, value);
  // In a lockout the rectangle is held back as a pending record; when the
  // lockout makes it, the record comes back here and scales the children.
  if (SRepObjectMem::InLockoutContext()) return SSymBase::SetAttribute(id, value);
  const SSymRect to = RectOf(value);
  SSymRect from = m_rect;
  if (to == from) return S_OK;
  from.Normalize();
  if (from.Width() == 0 || from.Height() == 0) return SSymBase::SetAttribute(id, value);
  return TransformOnto(to, 1);
}

void SSymComposite::ForgetSession() {
  // Children cache their owner: the in-memory references would otherwise
  // keep both alive after the session let go of them.
  ReleaseChildren();
  SSymBase::ForgetSession();
}

bool SSymComposite::GetIsManuallyResized() {
  // During a save every group of a nest is asked in turn: each answer worked
  // out on the way down is kept, so the nest is read once, not once a level.
  SRepSaveScope* const scope = SRepSaveScope::Current();
  const LONG id = SymAttr::IsManuallyResized;
  auto kept = [scope](SSymComposite* c) { return scope ? scope->Find(c, SymAttr::IsManuallyResized) : nullptr; };
  if (const LONG* answer = kept(this)) return *answer != 0;
  if (m_children.GetCount() == 0) return false;
  // A nested composite answers for its own members: they are read in place,
  // down the nest with a list of its own (one without members holds false).
  // A level is done at its first false, which every level above then holds.
  struct Level {
    SSymComposite* at;
    int next;
    bool all;
  };
  std::vector<Level> stack{{this, 0, true}};
  std::unordered_set<SSymComposite*> open{this};
  for (;;) {
    Level& level = stack.back();
    if (!level.all || level.next >= level.at->m_children.GetCount()) {
      const bool answer = level.all;
      if (scope) scope->Keep(level.at, id, answer ? 1 : 0);
      open.erase(level.at);
      stack.pop_back();
      if (stack.empty()) return answer;
      stack.back().all = answer;
      continue;
    }
    ISSymbol* child = level.at->m_children.GetAt(level.next++);
    if (SSymComposite* inner = Nested(child)) {
      if (const LONG* answer = kept(inner)) level.all = *answer != 0;
      else if (inner->m_children.GetCount() == 0) level.all = false;
      else if (open.insert(inner).second) stack.push_back(Level{inner, 0, true});
      continue;
    }
    RepObjWrap obj(child);
    if (obj.IsNull() || obj->HasAttribute(id) != S_OK) continue;
    SRepVariant v;
    if (obj->GetAttribute(id, &v) == S_OK && !v.GetLONG()) level.all = false;
  }
}

HRESULT SSymComposite::SetIsManuallyResized(bool resized) {
  if (m_children.GetCount() == 0 || !resized) return S_FALSE;
  SRepVariant yes, no;
  yes.SetBOOL(TRUE);
  no.SetBOOL(FALSE);
  SymTable members = WithInnermost([](SSymCollection& m) { return SymTable(m.GetList()); });
  for (ISSymbol* child : members) {
    RepObjWrap obj(child);
    if (obj.IsNull() || Nested(child)) continue;  // a composite without members has nothing to mark
    if (obj->HasAttribute(SymAttr::IsManuallyResized) == S_OK) {
      const HRESULT hr = obj->SetAttribute(SymAttr::IsManuallyResized, yes);
      if (FAILED(hr)) return hr;
    }
    if (obj->HasAttribute(SymAttr::IsAutoAdjusted) == S_OK) {
      const HRESULT hr = obj->SetAttribute(SymAttr::IsAutoAdjusted, no);
      if (FAILED(hr)) return hr;
    }
  }
  return S_OK;
}

// ---- drawing ---------------------------------------------------------------------------------------
HRESULT SSymComposite::Draw(SSymCanvas& canvas) {
  // Each composite of the nest carries the being-drawn mark while its
  // children draw: one reached again meanwhile is skipped.
  const bool drawn = WalkNest(
      [](SSymComposite* c) {
        if (c->IsHidden() || (c->m_state & StateNoRedraw)) return false;
        c->m_state |= StateNoRedraw;
        if (!(c->m_state & StateInitialized)) c->InitialSym(c->Sym());
        return true;
      },
      [&](ISSymbol* s) { s->Draw(canvas); },
      [](SSymComposite* c) { c->m_state &= ~static_cast<DWORD>(StateNoRedraw); });
  return drawn ? S_OK : 1;
}

HRESULT SSymComposite::Redraw(SSymCanvas* canvas) {
  SRepSession* session = GetSessionImpl();
  if ((session && session->IsBusy()) || (m_state & StateNoRedraw)) return S_OK;
  if (canvas) {
    canvas->InvalidateRectLP(GetActiveRect(*canvas, 1), 1);
    return S_OK;
  }
  SComOut<ISSymOwner> owner;
  if (_GetOwner(owner.Void(), IID_ISSymOwner) == S_OK && owner) {
    owner->SymRedraw(Sym());
    return S_OK;
  }
  // A composite made by a tool belongs to no owner: its children's diagram redraws it.
  if (m_children.GetCount() > 0) {
    SComOut<ISSymDiagram> diagram;
    if (m_children.GetAt(0)->GetDiagram(&diagram) == S_OK && diagram) {
      SComWrap<ISSymOwner> relay(diagram.Get());
      if (!relay.IsNull()) relay->SymRedraw(Sym());
    }
  }
  return S_OK;
}

HRESULT SSymComposite::DrawShadow(SSymCanvas& canvas) {
  WalkNest([](SSymComposite* c) { return !c->IsHidden(); },
           [&](ISSymbol* s) {
             SComWrap<ISSymShadow> shadow(s);
             if (!shadow.IsNull()) shadow->DrawShadow(canvas);
           },
           [](SSymComposite*) {});
  return S_OK;
}

HRESULT SSymComposite::DrawSymbol(SSymCanvas& canvas) {
  WalkNest([](SSymComposite* c) { return !c->IsHidden(); },
           [&](ISSymbol* s) {
             SComWrap<ISSymShadow> shadow(s);
             if (!shadow.IsNull())
               shadow->DrawSymbol(canvas);
             else
               s->Draw(canvas);
           },
           [](SSymComposite*) {});
  return S_OK;
}

bool SSymComposite::VisibleInRect(SSymComposite* c, SSymCanvas& canvas, const SSymRect& rect) {
  // Only the composite asked is measured against the rectangle: a nested
  // one is not (its active rectangle reads the pen of every member under
  // it, once per level of the nest), its members each test themselves.
  return c == this ? IsVisibleInRect(canvas, rect) != 0 : !c->IsHidden();
}

HRESULT SSymComposite::DrawShadowInRect(SSymCanvas& canvas, const SSymRect& rect) {
  const bool drawn = WalkNest([&](SSymComposite* c) { return VisibleInRect(c, canvas, rect); },
                              [&](ISSymbol* s) {
                                SComWrap<ISSymShadow> shadow(s);
                                if (!shadow.IsNull()) shadow->DrawShadowInRect(canvas, rect);
                              },
                              [](SSymComposite*) {});
  return drawn ? S_OK : 1;
}

HRESULT SSymComposite::DrawSymbolInRect(SSymCanvas& canvas, const SSymRect& rect) {
  // The members that ask for a second pass get it once the rest of their
  // own composite is drawn.
  std::vector<SymTable> second;
  const bool drawn = WalkNest(
      [&](SSymComposite* c) {
        if (!VisibleInRect(c, canvas, rect)) return false;
        second.emplace_back(50, 100);
        return true;
      },
      [&](ISSymbol* s) {
        SComWrap<ISSymShadow> shadow(s);
        if (!shadow.IsNull()) {
          shadow->DrawSymbolInRect(canvas, rect);
          return;
        }
        int again = 0;
        s->DrawIfVisible(canvas, rect, &again);
        if (again) second.back().Add(s);
      },
      [&](SSymComposite*) {
        const SymTable pass = std::move(second.back());
        second.pop_back();
        for (ISSymbol* s : pass) s->DrawSecondPass(canvas);
      });
  return drawn ? S_OK : 1;
}

// ---- geometry -------------------------------------------------------------------------------------
HRESULT SSymComposite::MoveBy(const SSymSize& offset, int redraw) {
  if (!CreateUndoMove(offset)) return S_OK;
  MovingGroup moving(this);
  if (redraw) Redraw(nullptr);
  const SSymRect was = m_rect;
  const bool empty = m_children.GetCount() == 0;
  const SSymRect fitBefore = empty ? SSymRect(0, 0, 0, 0) : m_children.GetClipRect();
  {
    MovingMembers members(Sym());
    m_children.MoveBy(offset, 1);
  }
  if (was == fitBefore) {
    // The rectangle follows the children; it is not shifted on its own.
    RecomputeClipRect(0);
  } else {
    // A rectangle a resize gave, which the children do not give, goes by
    // the offset itself: the children's extent may not follow the offset
    // (a member link's rectangle depends on where its outside end is at the
    // time), and a move and the move back must give the rectangle again.
    SSymRect to = was;
    to.OffsetRect(offset.cx, offset.cy);
    PutRect(to);
    SComOut<ISSymGroup> owner;
    if (IsHeld() && _GetOwner(owner.Void(), IID_ISSymGroup) == S_OK && owner) owner->RecomputeClipRect(0);
  }
  SetChanged();
  SetSessionModified();
  SUnsortedComBag<ISSymLink> links(m_links);
  for (int i = 0; i < links.GetCount(); ++i) links.GetAt(i)->MoveLinkPt(Linkable(), offset, redraw);
  if (redraw) Redraw(nullptr);
  return S_OK;
}

HRESULT SSymComposite::Transform(const SSymMatrix& matrix, int redraw) {
  if (!matrix.IsFinite()) return E_INVALIDARG;
  SSymRect from = InLockoutContext() ? GetClipRect(0, 0) : m_rect;
  from.Normalize();
  const SSymRect to = m_pExactTarget ? *m_pExactTarget : matrix.Transform(from);
  // The members scale with the rectangle, and the undo would scale them
  // back with rounding: the step keeps them (and the links attached to
  // them) as they are before and after, for the outermost group scaled.
  ISRepContext* ctx = OpenContext();
  const bool keep = ctx && ctx->IsRecording() && t_scalingGroups == 0;
  const std::vector<SComWrap<ISSymbol>> self{SComWrap<ISSymbol>(Sym())};
  if (keep) ctx->AddAction(std::make_unique<SSymActionShapes>(self, true));
  if (!CreateUndoSizeInfo(to, 0)) return S_OK;
  if (redraw) Redraw(nullptr);
  {
    ScalingGroup scaling;
    m_children.Transform(matrix, 0);
  }
  PutRect(to);
  // The links that end on the group itself follow its new rectangle within
  // the step, as those on a member follow the member: left where they were,
  // a later drawing would put their ends back on the group outside any step.
  {
    SUnsortedComBag<ISSymLink> attached(m_links);
    for (int i = 0; i < attached.GetCount(); ++i) attached.GetAt(i)->TransformLinkPt(Linkable(), matrix, redraw);
  }
  SetChanged();
  SetSessionModified();
  if (keep) ctx->AddAction(std::make_unique<SSymActionShapes>(self, false));
  if (redraw) Redraw(nullptr);
  return S_OK;
}

// The links that end on a group follow its rectangle when it is fitted to
// its members anew (a member cut, moved or resized), within the step that
// changed it, so that a later drawing finds no end outside the rectangle to
// put back on it outside any step. Their states are kept in a record made
// before they follow: an undo runs it after the records their following
// made (a link routed anew records its points on the way, with an end
// already moved), so that they get back exactly what they had. Within a
// move the move's own record keeps them. Not while a step runs back or
// forth (its records give the links their states), nor for a group moving
// or scaling now, whose links move with it.
class SSymComposite::LinksFollow {
 public:
  LinksFollow(SSymComposite& group, SSymRect from, SSymRect to) : m_group(group) {
    from.Normalize();
    to.Normalize();
    if (group.m_links.GetCount() == 0 || from == to || from.Width() == 0 || from.Height() == 0 || to.Width() == 0 ||
        to.Height() == 0)
      return;
    ISRepContext* ctx = group.OpenContext();
    if (!ctx || !ctx->IsRecording() || group.IsInUndoContext() || !g_IsCascadeAllowed() || t_scalingGroups > 0 ||
        std::find(t_movingGroups.begin(), t_movingGroups.end(), &group) != t_movingGroups.end())
      return;
    m_follow = true;
    m_matrix.SetTransform(from, to);
    if (auto* move = dynamic_cast<SSymActionMove*>(ctx->GetLastAction()); move && move->m_type == SSymAction_Move)
      move->KeepLinks(group.Sym());
    else
      ctx->AddAction(std::make_unique<SSymActionLinks>(SSymKeptLinks::Of(group.Sym())));
  }
  // Once the group has its new rectangle.
  void Follow() {
    if (!m_follow) return;
    SUnsortedComBag<ISSymLink> attached(m_group.m_links);
    for (int i = 0; i < attached.GetCount(); ++i) attached.GetAt(i)->TransformLinkPt(m_group.Linkable(), m_matrix, 1);
  }

 private:
  SSymComposite& m_group;
  bool m_follow = false;
  SSymMatrix m_matrix;
};

HRESULT SSymComposite::RecomputeClipRect(int redraw) {
  // In a lockout, a step of its own: the group takes its members' union
  // where the lockout's changes leave them, and the step keeps the
  // rectangle it had, which no record holds otherwise.
  const AtOnceStep step(*this);
  // Nested groups grow and shrink with their members: up the chain of
  // owners in place, as far as a rectangle changes (an owner over an
  // unchanged member keeps its own), so that a nest of any depth costs no
  // stack and a member added at the bottom of a long nest is paid for once.
  std::vector<SComWrap<ISSymGroup>> held;  // the owners reached stay alive
  std::unordered_set<SSymComposite*> seen;
  for (SSymComposite* at = this; at && seen.insert(at).second;) {
    if (redraw) at->Redraw(nullptr);
    const SSymRect was = at->m_rect;
    const SSymRect fit = at->m_children.GetCount() > 0 ? at->m_children.GetClipRect() : SSymRect(0, 0, 0, 0);
    LinksFollow follow(*at, was, fit);
    at->PutRect(fit);
    follow.Follow();
    if (redraw) at->Redraw(nullptr);
    SComOut<ISSymGroup> owner;
    if (!at->IsHeld() || at->_GetOwner(owner.Void(), IID_ISSymGroup) != S_OK || !owner) break;
    if (at != this && at->m_rect == was) break;
    SSymComposite* up = Nested(SComWrap<ISSymbol>(owner.Get()).Get());
    if (!up) {
      owner->RecomputeClipRect(redraw);  // a group of another kind answers for itself
      break;
    }
    if (up->FitsSuspended()) {
      up->OweFit();  // made once its suspension ends
      break;
    }
    held.emplace_back(owner.Get());
    at = up;
  }
  return S_OK;
}

bool SSymComposite::ResumeFits() {
  if (m_fitSuspends == 0 || --m_fitSuspends > 0 || !m_fitOwed) return false;
  m_fitOwed = false;
  return true;
}

// ---- members ---------------------------------------------------------------------------------------
HRESULT SSymComposite::Clear(int redraw) {
  // In a lockout, a step of its own: the collection empties from the front,
  // read as it stands after each removal, which a held-back removal leaves
  // as it was (every removal took the first member again).
  const AtOnceStep step(*this);
  if (redraw) Redraw(nullptr);
  // The repository collection empties from the front, once per child; the
  // in-memory children follow only through the collection callbacks.
  const int n = m_children.GetCount();
  for (int i = 0; i < n; ++i) {
    SRepCollection* symbols = FindCollection(SymAttr::Symbols);
    if (!symbols || symbols->GetCount() == 0) break;
    symbols->Remove(0);
  }
  RecomputeClipRect(0);
  return S_OK;
}

BOOL SSymComposite::Contains(ISSymbol* symbol, int deep) {
  SSymDepthGuard guard;
  if (!symbol || !guard.ok) return 0;
  if (m_children.Contains(symbol)) return 1;
  if (!deep) return 0;
  // Level by level through the nested composites, so that a deep nest costs
  // no stack; a group of another kind answers for itself.
  std::vector<SSymComposite*> level{this}, next;
  std::unordered_set<SSymComposite*> seen{this};
  while (!level.empty()) {
    next.clear();
    for (SSymComposite* c : level)
      for (ISSymbol* child : c->m_children.GetList()) {
        SComWrap<ISSymGroup> group(child);
        if (group.IsNull()) continue;
        auto* inner = dynamic_cast<SSymComposite*>(SSymBase::FromInterface(child));
        if (!inner) {
          if (group->Contains(symbol, 1)) return 1;
        } else if (seen.insert(inner).second) {
          if (inner->m_children.Contains(symbol)) return 1;
          next.push_back(inner);
        }
      }
    level.swap(next);
  }
  return 0;
}

HRESULT SSymComposite::GetListSym(SComTable<ISSymbol>& out) {
  for (ISSymbol* child : m_children.GetList()) out.Add(child);
  return S_OK;
}

// ---- pen and line ---------------------------------------------------------------------------------
SSymPen SSymComposite::GetPen() {
  SSymPen pen(1, 0, SSymColor(0));
  if (m_children.GetCount() > 0) WithInnermost([&](SSymCollection& m) { m.GetPen(pen); });
  return pen;
}

HRESULT SSymComposite::SetPen(const SSymPen& pen, int redraw) {
  // The links on the composite meet its outline, which its members' pen
  // widens: their arrowheads, and so their rectangles, follow, as they do
  // on any symbol, and the step or the lockout keeps their state from
  // before as a change made (the undo gives the members their pens back
  // through their own setters, which do not refit the composite's links).
  // (A glow shadow widens the members' rectangles, and the composite's with
  // them, which refits the links already.)
  const LONG width = GetPen().m_width;
  std::unique_ptr<SSymActionLinks> kept;
  SRepContext* ctx = m_links.GetCount() > 0 && !IsInUndoContext() && GetSessionImpl() ? GetSessionImpl()->Current()
                                                                                       : nullptr;
  if (ctx && ctx->GetKind() != SRepContext::Kind::Applying)
    kept = std::make_unique<SSymActionLinks>(SSymKeptLinks::Of(Sym()));
  const HRESULT hr = Redrawn(redraw, [&] { WithInnermost([&](SSymCollection& m) { m.SetPen(pen, 0); }); });
  if (GetPen().m_width == width) return hr;
  RefitLinksOnOutline(true);
  if (kept) ctx->AddDone(std::move(kept));
  return hr;
}

LONG SSymComposite::GetLineStyle() {
  return WithInnermost([](SSymCollection& m) { return m.GetLineStyle(); });
}

HRESULT SSymComposite::SetLineStyle(LONG style, int redraw) {
  return Redrawn(redraw, [&] { WithInnermost([&](SSymCollection& m) { m.SetLineStyle(style, 0); }); });
}

// ---- shadow -----------------------------------------------------------------------------------------
const SSymBrush& SSymComposite::GetShadow() {
  SComWrap<ISSymShadow> first = FirstChildWith<ISSymShadow>();
  return first.IsNull() ? DefaultBrush() : first->GetShadow();  // the child lives in m_children
}

HRESULT SSymComposite::SetShadow(const SSymBrush& brush, int redraw) {
  WithInnermost([&](SSymCollection& m) { m.SetShadow(brush, 0); });
  if (redraw) Redraw(nullptr);
  return S_OK;
}

SHORT SSymComposite::GetShadowStyle() {
  return static_cast<SHORT>(WithInnermost([](SSymCollection& m) { return m.GetShadowStyle(); }));
}

HRESULT SSymComposite::SetShadowStyle(SHORT style, int redraw) {
  return Redrawn(redraw, [&] { WithInnermost([&](SSymCollection& m) { m.SetShadowStyle(style, 0); }); });
}

// ---- brush ------------------------------------------------------------------------------------------
const SSymBrush& SSymComposite::GetBrush() {
  SComWrap<ISSymBrush> first = FirstChildWith<ISSymBrush>();
  return first.IsNull() ? DefaultBrush() : first->GetBrush();  // the child lives in m_children
}

HRESULT SSymComposite::SetBrush(const SSymBrush& brush, int redraw) {
  WithInnermost([&](SSymCollection& m) { m.SetBrush(brush, 0); });
  if (redraw) Redraw(nullptr);
  return S_OK;
}

HRESULT SSymComposite::SetFillMode(int transparent) {
  MakeHeldBackChanges();
  if (transparent & 1)
    Flags |= FlagTransparent;
  else
    Flags &= ~static_cast<DWORD>(FlagTransparent);
  return S_OK;
}

GUID SSymComposite::GetBackgroundPictureID() {
  SComWrap<ISSymBrush> only = OnlyBrushChild();
  return only.IsNull() ? GUID_NULL : only->GetBackgroundPictureID();
}

HRESULT SSymComposite::SetBackgroundPictureID(const GUID& id) {
  for (ISSymbol* child : SymTable(m_children.GetList())) {
    SComWrap<ISSymBrush> brush(child);
    if (!brush.IsNull()) brush->SetBackgroundPictureID(id);
  }
  return S_OK;
}

SPictureInfo* SSymComposite::GetBackgroundPicture() {
  SComWrap<ISSymBrush> only = OnlyBrushChild();
  return only.IsNull() ? nullptr : only->GetBackgroundPicture();
}

BOOL SSymComposite::SetBackgroundPicture(SPictureInfo* picture) {
  for (ISSymbol* child : SymTable(m_children.GetList())) {
    SComWrap<ISSymBrush> brush(child);
    if (!brush.IsNull()) brush->SetBackgroundPicture(picture);
  }
  return TRUE;
}

SString SSymComposite::GetBackgroundPictureFile() {
  SComWrap<ISSymBrush> only = OnlyBrushChild();
  return only.IsNull() ? SString() : only->GetBackgroundPictureFile();
}

HRESULT SSymComposite::SetBackgroundPictureFile(const SString& file) {
  for (ISSymbol* child : SymTable(m_children.GetList())) {
    SComWrap<ISSymBrush> brush(child);
    if (!brush.IsNull()) brush->SetBackgroundPictureFile(file);
  }
  return S_OK;
}

// ---- font ---------------------------------------------------------------------------------------------
const SSymFont& SSymComposite::GetFont() {
  SComWrap<ISSymFont> first = FirstChildWith<ISSymFont>();
  return first.IsNull() ? DefaultFont() : first->GetFont();  // the child lives in m_children
}

HRESULT SSymComposite::SetFont(const SSymFont& font, int redraw) {
  return Redrawn(redraw, [&] { WithInnermost([&](SSymCollection& m) { m.SetFont(font, 0); }); });
}

SSymColor SSymComposite::GetFontColor() {
  return SSymColor(WithInnermost([](SSymCollection& m) { return m.GetFontColor(); }));
}

HRESULT SSymComposite::SetFontColor(SSymColor color, int redraw) {
  WithInnermost([&](SSymCollection& m) { m.SetFontColor(color.GetColor(), 0); });
  if (redraw) Redraw(nullptr);
  return S_OK;
}

LONG SSymComposite::GetFontStyle() {
  return WithInnermost([](SSymCollection& m) { return m.GetFontStyle(); });
}

HRESULT SSymComposite::SetFontStyle(LONG style, int redraw) {
  return Redrawn(redraw, [&] { WithInnermost([&](SSymCollection& m) { m.SetFontStyle(style, 0); }); });
}

LONG SSymComposite::GetTextStyle() {
  return WithInnermost([](SSymCollection& m) { return m.GetTextStyle(); });
}

HRESULT SSymComposite::SetTextStyle(LONG style, int redraw) {
  return Redrawn(redraw, [&] { WithInnermost([&](SSymCollection& m) { m.SetTextStyle(style, 0); }); });
}

// ---- class ------------------------------------------------------------------------------------------
KV_SYM_ACCESSORS(SSymComposite) { KV_SYM_GETSET(IsManuallyResized, GetIsManuallyResized, SetIsManuallyResized); };
KV_SYM_DEFINE_CLASS_TABLES(SSymComposite)
KV_SYM_IMPLEMENT_POOL(SSymComposite, g_symClasses[SYMCLS_SSymComposite].poolBlocks);
// The repository cannot make a plain composite: tools build them from a collection.
KV_SYM_REGISTER(SSymComposite, nullptr);
