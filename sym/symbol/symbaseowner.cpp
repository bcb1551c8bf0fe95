// Owners, diagram and view of a symbol, the face links attach to, and the
// functions over the owner tree. Every walk up a chain of owners is bounded,
// so that a cycle of owners ends the walk instead of looping.
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "kvcore/scascade.h"
#include "kvrep/srepsession.h"
#include "kvrep/srepstream.h"
#include "sym/symbol/symaction.h"
#include "sym/symbol/symbase.h"
#include "sym/symbol/symintfview.h"

namespace {
using RepObjWrap = SComWrap<ISRepObject, &IID_ISRepObject>;
// Walks up a chain of owners are loops, not recursion: the bound only ends
// a cycle a damaged repository may close, far past any real nest.
constexpr int kMaxDepth = 1 << 16;

// (The rectangle's own centre: its coordinates may lie far enough out that
// their sum leaves the range.)
SSymPoint Centre(const SSymRect& r) { return r.GetCenter(); }

bool Inside(const SSymPoint& p, const SSymRect& r) {
  return p.x >= r.GetMinX() && p.x <= r.GetMaxX() && p.y >= r.GetMinY() && p.y <= r.GetMaxY();
}

// The first member of an object's parent collection (empty for none). An
// object without one is not given an empty collection by the question: the
// close of a step that deleted a whole diagram asks every deleted symbol.
SComOut<ISRepObject> FirstParent(ISRepObject* obj) {
  SComOut<ISRepClassCol> col;
  SComOut<ISRepObject> first;
  if (!obj || obj->IsCollectionEmpty(SymAttr::ParentColl) == S_OK) return first;
  if (obj->GetCollection(SymAttr::ParentColl, &col) != S_OK || col.IsNull()) return first;
  if (col->GetCount() > 0) col->Item(0, &first);
  return first;
}

// The owner of a symbol queried for I (counted wrapper), empty for none.
template <class I>
SComWrap<I> OwnerAs(ISSymbol* symbol) {
  SComWrap<I> out;
  if (!symbol) return out;
  SComOut<ISSymOwner> o;
  if (symbol->GetOwner(&o) == S_OK && o) out = SComWrap<I>(o.Get());
  return out;
}
}  // namespace

ISRepObject* SSymGetRepObject(ISSymbol* symbol) {
  for (int depth = 0; symbol && depth < kMaxDepth; ++depth) {
    RepObjWrap obj(symbol);
    if (!obj.IsNull()) return obj.Get();  // the symbol keeps the object alive
    SComWrap<ISSymbol> next;
    if (symbol->IsSubObject()) {
      SComOut<ISSymbol> main;
      if (symbol->GetMainSymbol(&main) == S_OK && main) next = main.Get();
    } else {
      next = OwnerAs<ISSymbol>(symbol);
    }
    if (next.IsNull()) return nullptr;
    symbol = next.Get();  // held by its own owner or main symbol
  }
  return nullptr;
}

HRESULT SSymTakeFromOtherOwners(ISSymbol* symbol, ISRepObject* owner) {
  if (!symbol) return E_POINTER;
  RepObjWrap obj(symbol);
  SComOut<ISRepClassCol> col;
  if (obj.IsNull() || obj->GetCollection(SymAttr::ParentColl, &col) != S_OK || col.IsNull()) return S_OK;
  // A snapshot: each removal changes the collection.
  std::vector<RepObjWrap> others;
  for (LONG i = 0, n = col->GetCount(); i < n; ++i) {
    SComOut<ISRepObject> holder;
    if (col->Item(i, &holder) == S_OK && holder && !SRepAreSameObjects(holder.Get(), owner))
      others.emplace_back(holder.Get());
  }
  SComWrap<ISSymbol> hold(symbol);  // the former owner may hold the only reference
  {
    // In a lockout the symbol leaves its former owners in a step of its own,
    // which first makes what the lockout holds back: held back, the symbol
    // stayed in their collections, which refused it to the new owner, and
    // the lockout, applied, took it out of one owner and put it into none.
    std::optional<SRepCreateContext> step;
    if (!others.empty())
      if (const SRepObject* self = SRepObject::FromInterface(obj.Get()); self && self->InLockoutContext())
        step.emplace(obj.Get());
    for (const RepObjWrap& other : others) {
      SComWrap<ISSymOwner> former(other.Get());
      if (!former.IsNull()) former->Remove(symbol);
    }
  }
  for (LONG i = 0, n = col->GetCount(); i < n; ++i) {
    SComOut<ISRepObject> holder;
    if (col->Item(i, &holder) == S_OK && holder && !SRepAreSameObjects(holder.Get(), owner)) return E_INVALIDARG;
  }
  return S_OK;
}

HRESULT SSymCheckNesting(ISSymbol* symbol, ISSymbol* owner, int extra) {
  if (!symbol) return E_POINTER;
  // Owner levels above the place the symbol takes: the owner and its owners up to the diagram.
  int above = extra;
  for (SComWrap<ISSymbol> at(owner); !at.IsNull(); at = OwnerAs<ISSymbol>(at.Get()))
    if (++above > SSymMaxNesting) return E_INVALIDARG;
  // Levels of owners the symbol brings, level by level through the Symbols
  // collections (each object once: a damaged repository may hold a cycle).
  std::vector<SRepObject*> level, next;
  std::unordered_set<SRepObject*> seen;
  if (SRepObject* self = SRepObject::FromInterface(RepObjWrap(symbol).Get())) level.push_back(self);
  for (int depth = above; !level.empty(); ++depth) {
    next.clear();
    for (SRepObject* o : level) {
      SRepCollection* col = o->FindCollection(SymAttr::Symbols);
      if (!col) continue;
      for (SRepObject* member : col->Items())
        if (seen.insert(member).second) next.push_back(member);
    }
    if (!next.empty() && depth + 1 > SSymMaxNesting) return E_INVALIDARG;
    level.swap(next);
  }
  return S_OK;
}

// ---- owner lookups ------------------------------------------------------------------------------
HRESULT SSymBase::_GetOwner(void** out, REFIID iid) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (m_owner.IsNull() && !IsDeleted()) {
    if (SComOut<ISRepObject> first = FirstParent(Obj()); first) {
      HRESULT hr = first->QueryInterface(iid, out);
      m_owner = SComWrap<ISSymOwner>(first.Get());
      return hr;
    }
  }
  if (SRepObjectMem::InLockoutContext()) {
    if (SComOut<ISRepObject> first = FirstParent(Obj()); first) return first->QueryInterface(iid, out);
  }
  if (!m_owner.IsNull()) return m_owner->QueryInterface(iid, out);
  return E_FAIL;
}

int SSymBase::_HasOwner() {
  SComOut<ISSymOwner> o;
  return _GetOwner(o.Void(), IID_ISSymOwner) == S_OK && o ? 1 : 0;
}

namespace {
// The diagrams found while an SSymDiagramLookupScope lives (null outside one).
std::unordered_map<SSymBase*, ISRepObject*>*& DiagramMemo() {
  thread_local std::unordered_map<SSymBase*, ISRepObject*>* memo = nullptr;
  return memo;
}
}  // namespace

SSymDiagramLookupScope::SSymDiagramLookupScope() : m_outermost(DiagramMemo() == nullptr) {
  if (m_outermost) DiagramMemo() = new std::unordered_map<SSymBase*, ISRepObject*>();
}

SSymDiagramLookupScope::~SSymDiagramLookupScope() {
  if (!m_outermost) return;
  delete DiagramMemo();
  DiagramMemo() = nullptr;
}

ISRepObject* SSymBase::GetDiagramObject() {
  {
    SComWrap<ISSymDiagram> d(m_owner);
    if (!d.IsNull()) return RepObjWrap(d).Get();  // held by the owner cache
  }
  std::unordered_map<SSymBase*, ISRepObject*>* memo = DiagramMemo();
  std::vector<SSymBase*> climbed;
  auto found = [&](ISRepObject* d) {
    if (memo)
      for (SSymBase* s : climbed) (*memo)[s] = d;
    return d;
  };
  RepObjWrap current(Obj());
  climbed.push_back(this);
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    if (memo) {
      auto known = memo->find(climbed.back());
      if (known != memo->end()) return found(known->second);
    }
    SComOut<ISRepObject> parent = FirstParent(current);
    if (!parent) return found(nullptr);
    RepObjWrap held(parent.Get());
    if (!SComWrap<ISSymDiagram>(held).IsNull()) return found(held.Get());  // held by its child's collection
    SSymBase* sym = FromInterface(held);
    if (!sym) {
      SComWrap<ISSymbol> other(held);
      if (other.IsNull()) return found(nullptr);
      SComOut<ISSymDiagram> d;
      if (other->GetDiagram(&d) != S_OK || !d) return found(nullptr);
      return found(RepObjWrap(d.Get()).Get());  // held by the other symbol's owner tree
    }
    SComWrap<ISSymDiagram> cached(sym->m_owner);
    if (!cached.IsNull()) return found(RepObjWrap(cached).Get());
    current = held;
    if (memo) climbed.push_back(sym);
  }
  return nullptr;
}

HRESULT SSymBase::GetDiagram(ISSymDiagram** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ISRepObject* d = GetDiagramObject();
  if (d) d->QueryInterface(IID_ISSymDiagram, reinterpret_cast<void**>(out));
  return S_OK;
}

HRESULT SSymBase::GetGroupOwner(ISSymGroup** out, int walk) {
  if (!out) return E_POINTER;
  *out = nullptr;
  SComWrap<ISSymGroup> group;
  {
    SComOut<ISSymGroup> g;
    if (_GetOwner(g.Void(), IID_ISSymGroup) == S_OK && g) group = g.Get();
  }
  if (!walk) {
    *out = group.Get();
    if (*out) (*out)->AddRef();
    return S_OK;
  }
  if (group.IsNull()) {
    // Not inside a group: the symbol itself when it is one.
    if (Sym()->QueryInterface(IID_ISSymGroup, reinterpret_cast<void**>(out)) != S_OK) *out = nullptr;
    return S_OK;
  }
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    RepObjWrap obj(group);
    SComOut<ISRepObject> parent;
    if (obj.IsNull() || obj->GetParent(&parent) != S_OK || !parent) break;
    SComWrap<ISSymGroup> up(parent.Get());
    if (up.IsNull()) break;
    group = up;
  }
  *out = group.Get();
  if (*out) (*out)->AddRef();
  return S_OK;
}

SSymView* SSymBase::GetView() {
  SComWrap<ISSymDiagram> d(GetDiagramObject());
  if (d.IsNull()) return nullptr;
  SSymView* last = nullptr;
  for (int i = 0, n = d->GetViewCount(); i < n; ++i) {
    last = d->GetView(i);
    if (last && SSymIsEditView(last)) return last;
  }
  return last;
}

SSymCanvasView* SSymBase::GetCanvasPtr() {
  SSymView* view = GetView();
  return view ? SSymGetViewCanvas(view) : nullptr;
}

SRep_Point SSymBase::GetRelPos() {
  SComOut<ISSymbol> o;
  if (_GetOwner(o.Void(), IID_ISSymbol) != S_OK || !o) return SRep_Point{0, 0};
  SComWrap<ISSymbol> owner(o.Get());
  SComWrap<ISSymCompSym> comp(owner);
  if (comp.IsNull()) {
    SComWrap<ISSymbolInit> init(owner);
    if (!init.IsNull()) init->InitReserved();
    comp = owner;
  }
  if (comp.IsNull()) return SRep_Point{0, 0};
  const SSymPoint oc = Centre(owner->GetClipRect(0, 0));
  const SSymPoint sc = Centre(GetClipRect(0, 0));
  return SRep_Point{oc.x - sc.x, oc.y - sc.y};
}

HRESULT SSymBase::SetRelPos(const SRep_Point& p) {
  // (Read from a stream, the rectangle read gives the place: see SetPos.)
  if (SRepReadScope::Reading()) return S_OK;
  SComOut<ISSymbol> o;
  if (_GetOwner(o.Void(), IID_ISSymbol) != S_OK || !o) return S_FALSE;
  SComWrap<ISSymbol> owner(o.Get());
  if (SComWrap<ISSymCompSym>(owner).IsNull()) return S_FALSE;
  // The move that makes GetRelPos answer p: owner centre - (centre + d) = p.
  const SSymPoint oc = Centre(owner->GetClipRect(0, 0));
  const SSymPoint sc = Centre(GetClipRect(0, 0));
  const SSymSize d(oc.x - p.x - sc.x, oc.y - p.y - sc.y);
  if (d.cx > -72 && d.cx < 72 && d.cy > -72 && d.cy < 72) return S_FALSE;
  return Sym()->MoveBy(d, 1);
}

// ---- the linkable face ------------------------------------------------------------------------------
// A symbol keeps its links in the order they were attached: detaching one
// takes it out, attaching one puts it last. An undo gives a link back to a
// symbol as its records run, which attaches it again; so that the undo
// gives back the order before the step too, the step keeps where each link
// it took off a symbol stood (the link before it, and its index), and the
// undo puts the link back there, whether the link is back already when
// that record runs or comes back later in the same run. A link that stood
// last needs no record: the undo attaches it again where the step found
// the order, and last is where it goes.
namespace {
struct LinkPlace {
  SComWrap<ISSymbol> symbol;
  SComWrap<ISSymLink> link;
  SComWrap<ISSymLink> before;  // null for the first link
  int index = 0;
};

// Puts a link of the symbol where `place` says: after the link that stood
// before it, or at its index when that link is not there. (The bag makes a
// run of such moves in one pass over the order: an undo that gives a hub
// back its links moves each.)
void PutBack(SSymBase& symbol, const LinkPlace& place) {
  symbol.m_links.PlaceAfter(place.link.Get(), place.before.Get(), place.index);
}

// The places that a run of a step's records going on now is to give links
// that are not yet back on their symbols, looked up by symbol and link.
// What a run leaves is dropped when it ends.
class DuePlaces {
 public:
  void Add(LinkPlace place, SRepSession* session) {
    const Key key{SSymBase::FromInterface(place.symbol.Get()), place.link.Get()};
    if (!key.first) return;
    m_at[key] = m_due.size();
    m_due.push_back(Due{std::move(place), session});
  }
  // The place due for the link on the symbol, taken out; nullopt for none.
  std::optional<LinkPlace> Take(const SSymBase* symbol, ISSymLink* link) {
    if (m_at.empty()) return std::nullopt;
    const auto it = m_at.find(Key{symbol, link});
    if (it == m_at.end()) return std::nullopt;
    Due& due = m_due[it->second];
    m_at.erase(it);
    std::optional<LinkPlace> out(std::move(due.place));
    due.place = LinkPlace{};
    return out;
  }
  void Forget(const SRepSession* session) {
    std::vector<Due> kept;
    for (Due& d : m_due)
      if (d.session != session && !d.place.link.IsNull()) kept.push_back(std::move(d));
    m_due.swap(kept);
    m_at.clear();
    for (std::size_t i = 0; i < m_due.size(); ++i)
      m_at[Key{SSymBase::FromInterface(m_due[i].place.symbol.Get()), m_due[i].place.link.Get()}] = i;
  }

 private:
  using Key = std::pair<const SSymBase*, const ISSymLink*>;
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      const std::size_t a = std::hash<const void*>()(k.first), b = std::hash<const void*>()(k.second);
      return a ^ (b + 0x9E3779B97F4A7C15ull + (a << 6) + (a >> 2));
    }
  };
  struct Due {
    LinkPlace place;  // the link emptied once given
    SRepSession* session;
  };
  std::vector<Due> m_due;  // in the order they became due (holds the references)
  std::unordered_map<Key, std::size_t, KeyHash> m_at;
};

DuePlaces& Due() {
  static DuePlaces due;
  return due;
}

// The record of where a step took a link off a symbol. It acts when an
// undo runs it (first run) and does nothing when a redo does: the redo
// takes the link off again.
class LinkPlaceAction final : public SRepActionBase {
 public:
  explicit LinkPlaceAction(LinkPlace place) : m_place(std::move(place)) { m_type = SSymAction_Attach; }
  HRESULT Execute() override {
    if (m_undoNext)
      if (SSymBase* base = SSymBase::FromInterface(m_place.symbol.Get())) {
        if (base->m_links.Contains(m_place.link.Get())) PutBack(*base, m_place);
        else if (SRepSession* session = base->GetSessionImpl()) Due().Add(m_place, session);
      }
    m_undoNext = !m_undoNext;
    return S_OK;
  }
  SString GetMessageW() override { return SSymLoadString(1344); }
  void CollectObjects(SRepObjectBag& objects) override {
    SSymActionCollect(objects, m_place.symbol.Get());
    SSymActionCollect(objects, SComWrap<ISSymbol>(m_place.link).Get());
  }

 private:
  LinkPlace m_place;
  bool m_undoNext = true;
};
}  // namespace

void SSymForgetLinkPlaces(const SRepSession* session) { Due().Forget(session); }

HRESULT SSymBase::AttachLink(ISSymLink* link) {
  if (!link) return E_POINTER;
  if (SRepAreSameObjects(RepObjWrap(link).Get(), Obj())) return E_INVALIDARG;  // a link does not end on itself
  if (m_links.Add(link))
    if (SRepSession* session = GetSessionImpl(); session && session->Applying())
      if (std::optional<LinkPlace> place = Due().Take(this, link)) PutBack(*this, *place);
  SetChanged();
  SetSessionModified();
  return S_OK;
}

HRESULT SSymBase::DetachLink(ISSymLink* link) {
  const int at = link ? m_links.IndexOf(link) : -1;
  if (at < 0) return S_OK;
  if (at + 1 < m_links.GetCount())
    if (SRepSession* session = GetSessionImpl())
      if (SRepContext* ctx = session->Current(); ctx && ctx->GetKind() != SRepContext::Kind::Applying)
        ctx->AddDone(std::make_unique<LinkPlaceAction>(
            LinkPlace{SComWrap<ISSymbol>(Sym()), SComWrap<ISSymLink>(link),
                      SComWrap<ISSymLink>(at > 0 ? m_links.GetAt(at - 1) : nullptr), at}));
  m_links.Remove(link);
  SetChanged();
  SetSessionModified();
  return S_OK;
}

int SSymBase::HasLinkBetween(ISSymLinkable* other) {
  for (int i = 0; i < m_links.GetCount(); ++i) {
    ISSymLink* link = m_links.GetAt(i);
    SComOut<ISSymbol> a, b;
    link->GetAttachSym(0, &a);
    link->GetAttachSym(1, &b);
    const bool joins = (SRepAreSameObjects(a, Sym()) && b && SRepAreSameObjects(b, other)) ||
                       (SRepAreSameObjects(b, Sym()) && a && SRepAreSameObjects(a, other));
    if (joins) return 1;
  }
  return 0;
}

bool SSymBase::AcceptsPoint(const SSymPoint& pt, const SSymRect& rect) { return Inside(pt, rect); }

BOOL SSymBase::GetIntersection(const SSymSegment& segment, SSymPoint* out) {
  if (ISSymbol* hider = SSymGetPrntCompHideChild(Sym(), nullptr)) {
    SComWrap<ISSymLinkable> l(hider);
    if (!l.IsNull() && l.Get() != Linkable()) return l->GetIntersection(segment, out);
  }
  SSymRect r = GetClipRectWithBorder();
  SComWrap<ISSymbol> up(Sym());
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    SComWrap<ISSymCompSym> comp = OwnerAs<ISSymCompSym>(up);
    if (comp.IsNull()) break;
    SComWrap<ISSymbol> cs(comp);
    if (cs.IsNull() || !SComWrap<ISSwimlane>(cs).IsNull()) break;
    SSymRect cr = cs->GetClipRect(0, 0);
    cr.Normalize();
    r = Intersect(r, cr);
    up = cs;
  }
  SSymPoint p;
  if (!Intersects(segment, r, &p)) return 0;
  if (out) *out = p;
  return 1;
}

BOOL SSymBase::GetDefAttachPt(ISSymLink* link, int, SSymPoint& pt) {
  if (!link) return 0;
  SComWrap<ISSymbol> linkSym(link);
  SSymRect rect = m_rect;
  rect.Normalize();
  if (g_IsDefaultAllowed()) {
    SComOut<ISSymbol> a0, a1;
    link->GetAttachSym(0, &a0);
    link->GetAttachSym(1, &a1);
    // The objects behind the faces, each face asked once for the walk over
    // the links (this symbol is a repository object: a face that is none is
    // another). Every face met stays held by a link of this symbol.
    struct Seen {
      IUnknown* face;
      const SRepObject* object;
    };
    std::array<Seen, 8> seen{};
    std::size_t seenCount = 0;
    const SRepObject* self = this;
    seen[seenCount++] = {Sym(), self};
    auto objectOf = [&seen, &seenCount](IUnknown* face) -> const SRepObject* {
      if (!face) return nullptr;
      for (std::size_t i = 0; i < seenCount; ++i)
        if (seen[i].face == face) return seen[i].object;
      const SRepObject* o = SRepObject::FromInterface(face);
      if (seenCount < seen.size()) seen[seenCount++] = {face, o};
      return o;
    };
    auto isSelf = [self, &objectOf](IUnknown* face) { return face && objectOf(face) == self; };
    ISSymbol* far = isSelf(a0) ? a1 : a0;
    const SRepObject* farObj = objectOf(far);
    auto isFar = [far, farObj, &objectOf](IUnknown* face) {
      return farObj ? face && objectOf(face) == farObj : SRepAreSameObjects(face, far);
    };
    const SRepObject* linkObj = objectOf(link);
    std::vector<SSymPoint> taken;
    for (int i = 0; i < m_links.GetCount(); ++i) {
      ISSymLink* other = m_links.GetAt(i);
      if (linkObj ? objectOf(other) == linkObj : SRepAreSameObjects(other, link)) continue;
      SComOut<ISSymbol> b0, b1;
      other->GetAttachSym(0, &b0);
      other->GetAttachSym(1, &b1);
      SSymPoint q;
      if (isSelf(b0) && far && isFar(b1)) {
        other->GetAttachPoint(q, 0);
        taken.push_back(q);
      } else if (isSelf(b1) && far && isFar(b0)) {
        other->GetAttachPoint(q, 1);
        taken.push_back(q);
      }
    }
    for (std::size_t guard = 0; guard <= taken.size(); ++guard) {
      bool clash = false;
      for (const SSymPoint& q : taken) clash = clash || q == pt;
      if (!clash) break;
      pt.x += 150;
      pt.y += 150;
    }
    if (!AcceptsPoint(pt, rect)) {
      bool ok = false;
      if (ISSymbol* hider = SSymGetPrntCompHideChild(Sym(), nullptr)) {
        SSymRect hr = hider->GetClipRect(0, 0);
        hr.Normalize();
        ok = Inside(pt, hr);
      }
      if (!ok) pt = Centre(rect);
    }
    GetCompDefAttachPt(pt, linkSym, nullptr);
    return 1;
  }
  if (AcceptsPoint(pt, rect)) return 0;
  SComWrap<ISSymSubSym> sub(Sym());
  if (!sub.IsNull() && sub->IsSubSymReady() == 0) sub->PrepareSubSym();
  SSymRect cr = GetClipRect(0, 0);
  cr.Normalize();
  if (!Inside(pt, cr)) pt = Centre(cr);
  int moved = 0;
  GetCompDefAttachPt(pt, linkSym, &moved);
  return 0;
}

int SSymBase::GetCompDefAttachPt(SSymPoint& pt, ISSymbol* symbol, int* moved) {
  // Without a place for the answer the point stays as it is: the walk up
  // the owners is not made for nothing.
  if (!moved) return 0;
  ISSymbol* hider = SSymGetPrntCompHideChild(Sym(), symbol);
  if (!hider) return 0;
  SSymRect r = hider->GetClipRect(0, 0);
  r.Normalize();
  if (!Inside(pt, r)) {
    pt = Centre(r);
    *moved = 1;
  } else {
    *moved = 0;
  }
  return 1;
}

// ---- functions over the owner tree -------------------------------------------------------------------
ISSymOwner* SGetCommonOwnerSym(ISSymbol* a, ISSymbol* b) {
  if (!a || !b) return nullptr;
  auto chain = [](ISSymbol* s) {
    std::vector<SComWrap<ISSymOwner>> owners;
    SComWrap<ISSymbol> at(s);
    for (int depth = 0; depth < kMaxDepth && !at.IsNull(); ++depth) {
      SComWrap<ISSymOwner> o = OwnerAs<ISSymOwner>(at);
      if (o.IsNull() || !SComWrap<ISSymDiagram>(o).IsNull()) break;
      owners.push_back(o);
      at = SComWrap<ISSymbol>(o);
    }
    return owners;
  };
  if (!SComWrap<ISSymDiagram>(OwnerAs<ISSymOwner>(b)).IsNull()) return nullptr;
  const auto ob = chain(b);
  for (const auto& o : chain(a))
    for (const auto& p : ob)
      if (SRepAreSameObjects(o, p)) return o.Get();  // held by the owner tree
  return nullptr;
}

int SSymIsEditable(ISSymbol* symbol, ISRepObject* object, ISSymDiagram* diagram) {
  if (!symbol) return 0;
  SComWrap<ISRepObject, &IID_ISRepObject> self(symbol);
  if (!self.IsNull() && self->HasAttribute(0x02001494) == S_OK) {
    SRepVariant v;
    if (self->GetAttribute(0x02001494, &v) == S_OK && v.GetLONG() == 2) return 0;
  }
  SComWrap<ISRepObject, &IID_ISRepObject> model(object);
  if (model.IsNull()) {
    SComWrap<ISSymObject> so(symbol);
    SComOut<ISRepObject> m;
    if (!so.IsNull() && so->GetModelObject(&m) == S_OK && m) model = m.Get();
    if (model.IsNull()) return 0;
  }
  SComWrap<ISSymDiagram> d(diagram);
  if (d.IsNull()) {
    SComOut<ISSymDiagram> dd;
    if (symbol->GetDiagram(&dd) == S_OK && dd) d = dd.Get();
    if (d.IsNull()) return 0;
  }
  return d->IsSymEditable(symbol, model) ? 1 : 0;
}

ISSymbol* SSymGetPrntCompHideChild(ISSymbol* symbol, ISSymbol* other) {
  if (!symbol || !SComWrap<ISSymPort>(symbol).IsNull()) return nullptr;
  // The diagram is looked up only once a composite owner is met: most
  // symbols have none.
  SComWrap<ISSymDiagram> diagram;
  bool diagramFound = false;
  ISSymbol* candidate = nullptr;
  SComWrap<ISSymbol> at(symbol);
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    SComWrap<ISSymCompSym> comp = OwnerAs<ISSymCompSym>(at);
    if (comp.IsNull()) break;
    if (other && comp->Contains(other, 0)) return nullptr;
    SComWrap<ISSymbol> cs(comp);
    if (cs.IsNull()) break;
    if (!diagramFound) {
      diagramFound = true;
      SComOut<ISSymDiagram> d;
      if (symbol->GetDiagram(&d) == S_OK && d) diagram = d.Get();
    }
    if (!SSymIsEditable(cs, nullptr, diagram)) candidate = cs.Get();  // held by the owner tree
    at = cs;
  }
  return candidate;
}

void SSymGetDefAttachPtInComp(ISSymCompSym* composite) {
  if (!composite) return;
  SComTable<ISSymbol> children;
  composite->GetAllChildren(children, 1);
  auto isChild = [&](ISSymbol* s) {
    for (int i = 0; i < children.GetCount(); ++i)
      if (SRepAreSameObjects(children.GetAt(i), s)) return true;
    return false;
  };
  SComBag<ISSymLink> handled;
  for (int i = 0; i < children.GetCount(); ++i) {
    SComWrap<ISSymLinkable> child(children.GetAt(i));
    if (child.IsNull()) continue;
    SUnsortedComBag<ISSymLink> links(child->GetLinks());
    for (int k = 0; k < links.GetCount(); ++k) {
      ISSymLink* link = links.GetAt(k);
      if (handled.Contains(link)) continue;
      SComOut<ISSymbol> a0, a1;
      link->GetAttachSym(0, &a0);
      link->GetAttachSym(1, &a1);
      const int end = SRepAreSameObjects(a0, children.GetAt(i)) ? 0 : 1;
      ISSymbol* far = end == 0 ? a1 : a0;
      const bool farInside = far && isChild(far);
      if (farInside) continue;
      SSymPoint pt;
      link->GetAttachPoint(pt, end);
      if (child->GetDefAttachPt(link, 0, pt)) link->AttachSym(end, child, pt);
      handled.Add(link);
    }
  }
}

ISSymbol* PostOleInCast(ISRepObject* object) {
  if (!object) return nullptr;
  SComOut<ISSymbol> s;
  if (object->QueryInterface(IID_ISSymbol, s.Void()) != S_OK || !s) return nullptr;
  return s.Get();  // the object keeps the face alive
}
