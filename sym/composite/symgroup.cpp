// SSymGroup: membership through the repository collection, the owner
// operations, deletion, duplication and the group's format.
#include "sym/composite/symgroup.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kvcore/sexception.h"
#include "kvrep/srepsession.h"
#include "kvrep/srepstream.h"
#include "sym/foundation/sympropmap.h"
#include "sym/links/symlinetext.h"
#include "sym/links/symlinkbase.h"
#include "sym/symbol/symactionrects.h"
#include "sym/symbol/symcopylinks.h"

namespace {
using RepObjWrap = SComWrap<ISRepObject, &IID_ISRepObject>;
using SymTable = SComTbl<ISSymbol, ISSymbol*>;

// The object's symbol face (counted), or empty. Never throws: the
// collection callbacks run inside the repository's own changes.
SComOut<ISSymbol> AsSymbol(ISRepObject* object) {
  SComOut<ISSymbol> symbol;
  if (!object || object->QueryInterface(IID_ISSymbol, symbol.Void()) != S_OK) symbol.Reset();
  return symbol;
}
}  // namespace

// ---- life -----------------------------------------------------------------------------------------
SSymGroup::SSymGroup(ISRepSession* session) : SRepFaces(session, CLSID_SSymGroup) {}

SSymGroup::SSymGroup(const SSymGroup& source) : SRepFaces(source) {}

SSymGroup::SSymGroup(const SSymCollection& members, ISRepSession* session)
    : SRepFaces(members, session, CLSID_SSymGroup) {}

SSymGroup::~SSymGroup() = default;

HRESULT SSymGroup::CreateFromCollection(const SSymCollection& members, ISRepSession* session, SSymGroup** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  for (ISSymbol* member : members.GetList()) {
    if (RepObjWrap(member).IsNull()) return E_INVALIDARG;
    // The new group sits where the member sits now, one level above it.
    SComOut<ISSymOwner> owner;
    SComWrap<ISSymbol> above;
    if (member->GetOwner(&owner) == S_OK && owner) above = SComWrap<ISSymbol>(owner.Get());
    if (const HRESULT hr = SSymCheckNesting(member, above.Get(), 1); FAILED(hr)) return hr;
  }
  SComOut<SSymGroup> group;
  HRESULT hr = S_OK;
  try {
    // The members are linked only once the group is held: a repository
    // object cannot take part in a link before somebody holds it.
    SSymGroup* made = new SSymGroup(members, session);
    made->AddRef();
    group = SComOut<SSymGroup>(made);
    if (session) {
      hr = group->SetSession(session);
      if (FAILED(hr)) throw SECOMException(__PRETTY_FUNCTION__, __FILE__, __LINE__, hr);
    }
    SRepCollection* symbols = group->Symbols();
    for (ISSymbol* member : SymTable(members.GetList())) {
      RepObjWrap obj(member);
      if (symbols->GetPos(obj) >= 0) continue;
      hr = symbols->Insert(obj, -1);
      if (FAILED(hr)) throw SECOMException(__PRETTY_FUNCTION__, __FILE__, __LINE__, hr);
    }
    *out = group.Detach();
    return S_OK;
  } catch (const SECOMException& e) {
    hr = e.GetResult();
  } catch (const SException&) {
    hr = E_FAIL;
  }
  if (group) {
    // Its members go back to no group; they are not deleted with it.
    group->ReleaseChildren();
    SRepCollection* symbols = group->Symbols();
    while (symbols->GetCount() > 0) symbols->Remove(symbols->GetCount() - 1);
    group->SSymBase::Delete();
  }
  return hr;
}

// ---- repository object -------------------------------------------------------------------------
namespace {
// Set while a group deletes the groups nested in it.
bool& DeletingNest() {
  thread_local bool on = false;
  return on;
}

// The groups nested in `top` at any depth, level by level (each once).
std::vector<RepObjWrap> NestedGroups(SSymGroup* top) {
  std::vector<RepObjWrap> out;
  std::unordered_set<SSymGroup*> seen{top};
  std::vector<SSymGroup*> level{top}, next;
  while (!level.empty()) {
    next.clear();
    for (SSymGroup* g : level)
      for (ISSymbol* member : g->GetListSym()->GetList()) {
        RepObjWrap obj(member);
        auto* inner = dynamic_cast<SSymGroup*>(SRepObject::FromInterface(obj.Get()));
        if (!inner || inner->IsDeleted() || !seen.insert(inner).second) continue;
        out.emplace_back(obj.Get());
        next.push_back(inner);
      }
    level.swap(next);
  }
  return out;
}

// The groups of a nest being deleted lose their members without fitting
// again (see OnCollectionRemove), and an undo brings the members back one
// at a time, each group fitting itself around what is back so far (a
// member link before its course is given back, a member before its
// neighbours), or around its members where a resize gave it a rectangle of
// its own. The step keeps the rectangles of the group and of every group
// nested in it in a record made before anything goes: an undo runs it once
// the whole nest is back.
void KeepNestRects(SSymGroup* top, const std::vector<RepObjWrap>& nested) {
  SRepSession* session = top->GetSessionImpl();
  SRepContext* ctx = session ? session->Current() : nullptr;
  if (!ctx || ctx->GetKind() != SRepContext::Kind::Create) return;
  std::vector<SComWrap<ISSymbol>> groups{SComWrap<ISSymbol>(top->Sym())};
  for (const RepObjWrap& g : nested) groups.emplace_back(g.Get());
  ctx->AddAction(std::make_unique<SSymActionRects>(SSymActionRects::Of(groups), true));
}

void FitAfterMembership(SSymGroup* g);
bool IsLink(ISSymbol* symbol);

// Ends a suspension of the group's fits, making the fit noted meanwhile.
void ResumeFitsOf(SSymGroup* g) {
  if (g->ResumeFits()) FitAfterMembership(g);
}

// The two ends of the membership changes of a nest that a step deletes, in
// the runs of that step: the first end to run suspends the fits of the
// groups, the second resumes them, so that each group fits once (the
// innermost first) instead of once per member an undo brings back or a redo
// takes away, each fit reading every member there is. A run that stops half
// way runs the first end again, which resumes them. The ends share one
// state; an end recorded without its partner (the deletion failed between)
// does nothing.
class SuspendedFitsAction final : public SRepActionBase {
 public:
  struct Ends {
    std::vector<SComWrap<ISSymbol>> groups;  // the top group first, then the nest level by level
    bool paired = false;
    bool suspended = false;
  };
  explicit SuspendedFitsAction(std::shared_ptr<Ends> ends) : m_ends(std::move(ends)) {}
  HRESULT Execute() override {
    Ends& e = *m_ends;
    if (!e.paired) return S_OK;
    e.suspended = !e.suspended;
    if (e.suspended) {
      for (const SComWrap<ISSymbol>& g : e.groups)
        if (auto* group = dynamic_cast<SSymGroup*>(SSymBase::FromInterface(g.Get()))) group->SuspendFits();
    } else {
      for (auto it = e.groups.rbegin(); it != e.groups.rend(); ++it)
        if (auto* group = dynamic_cast<SSymGroup*>(SSymBase::FromInterface(it->Get()))) ResumeFitsOf(group);
    }
    return S_OK;
  }

 private:
  std::shared_ptr<SuspendedFitsAction::Ends> m_ends;
};

// The first end of the suspended fits of a nest that the step deletes, or
// null outside a recording step. The nest's rectangles are kept for undo
// (KeepNestRects), so what its fits give on the way matters to nothing
// else: a link ending on a group of the nest follows its one fit at the
// end (and goes with it, or comes back with its own record), and the
// groups around the nest fit when that fit climbs to them.
std::shared_ptr<SuspendedFitsAction::Ends> SuspendFitsInRuns(SSymGroup* top, const std::vector<RepObjWrap>& nested) {
  SRepSession* session = top->GetSessionImpl();
  SRepContext* ctx = session ? session->Current() : nullptr;
  if (!ctx || ctx->GetKind() != SRepContext::Kind::Create) return nullptr;
  auto ends = std::make_shared<SuspendedFitsAction::Ends>();
  ends->groups.emplace_back(top->Sym());
  for (const RepObjWrap& g : nested) ends->groups.emplace_back(g.Get());
  for (const SComWrap<ISSymbol>& g : ends->groups)
    if (!SSymBase::FromInterface(g.Get())) return nullptr;
  ctx->AddAction(std::make_unique<SuspendedFitsAction>(ends));
  return ends;
}
}  // namespace

HRESULT SSymGroup::Delete() {
  // In a lockout, in a step of its own, after what the lockout holds back,
  // the members' deletions and the fits with it (see SSymBase::Delete).
  std::optional<AtOnceStep> step;
  if (!m_owner.IsNull() || HasPendingChanges()) step.emplace(*this);
  // Each level of the nest looks for its diagram (and view) as it goes.
  SSymDiagramLookupScope lookups;
  if (!_IsDeletedOrInContext()) {
    std::shared_ptr<SuspendedFitsAction::Ends> runs;
    if (!DeletingNest()) {
      // The nested groups go first, the innermost first, each deleting only
      // what it holds directly: deleting a nest of any depth recurses no
      // deeper than one group.
      const std::vector<RepObjWrap> nested = NestedGroups(this);
      KeepNestRects(this, nested);
      runs = SuspendFitsInRuns(this, nested);
      struct Flag {
        Flag() { DeletingNest() = true; }
        ~Flag() { DeletingNest() = false; }
      } flag;
      for (auto it = nested.rbegin(); it != nested.rend(); ++it)
        if (!(*it)->IsDeleted()) (*it)->Delete();
    }
    // From a snapshot: members that leave the group while they are deleted
    // do not disturb the walk. Where the fits can wait, the group fits once
    // the members are gone, not once per member; and the members other than
    // links (which go first, each by itself) go from the last, so that an
    // undo gives each back at the end of the members, where it is placed
    // without moving the others.
    const SymTable members(m_children.GetList());
    auto remove = [](ISSymbol* member) {
      RepObjWrap obj(member);
      if (!obj.IsNull() && !obj->IsDeleted()) obj->Delete();
    };
    if (runs) SuspendFits();
    try {
      if (!runs) {
        for (ISSymbol* member : members) remove(member);
      } else {
        for (ISSymbol* member : members)
          if (IsLink(member)) remove(member);
        for (int i = members.GetCount(); i-- > 0;)
          if (!IsLink(members.GetAt(i))) remove(members.GetAt(i));
      }
    } catch (...) {
      if (runs) ResumeFitsOf(this);
      throw;
    }
    if (runs) {
      ResumeFitsOf(this);
      runs->paired = true;
      if (SRepContext* ctx = GetSessionImpl() ? GetSessionImpl()->Current() : nullptr)
        ctx->AddAction(std::make_unique<SuspendedFitsAction>(runs));
    }
  }
  if (!_IsDeletedOrInContext()) ReleaseChildren();
  return SSymBase::Delete();
}

namespace {
// The children a group owns (those whose parent it is), in collection order,
// each with the collection that holds it.
std::vector<std::pair<LONG, SRepObject*>> OwnedChildren(SSymGroup* g) {
  std::vector<std::pair<LONG, SRepObject*>> out;
  for (LONG id : g->GetCollectionIds()) {
    if (!g->IsOwning(id)) continue;
    for (SRepObject* k : g->FindCollection(id)->Items()) {
      ISRepObject* p = nullptr;
      k->GetParent(&p);
      const bool mine = SRepObject::FromInterface(p) == g;
      if (p) p->Release();
      if (mine) out.emplace_back(id, k);
    }
  }
  return out;
}
}  // namespace

HRESULT SSymGroup::Duplicate(ISRepObject** out, BOOL withChildren) {
  if (!out) return E_POINTER;
  if (!withChildren) return SSymComposite::Duplicate(out, FALSE);
  *out = nullptr;
  // One step of its own in a lockout, after what the lockout holds back
  // (see SRepObject::Duplicate): the members' copies join the group's copy
  // in it, where each copy's own step left them held back.
  const AtOnceStep step(*this);
  // The groups nested in this one are copied without their children first,
  // then filled from the innermost up, each taking copies made already: a
  // nest of any depth is copied without a call per level, and each copy
  // joins its owner whole (its rectangle settles once).
  std::vector<SSymGroup*> nest{this};
  std::unordered_map<SSymGroup*, std::size_t> at{{this, 0}};
  for (std::size_t i = 0; i < nest.size(); ++i)
    for (const auto& [id, k] : OwnedChildren(nest[i]))
      if (auto* inner = dynamic_cast<SSymGroup*>(k); inner && at.emplace(inner, nest.size()).second)
        nest.push_back(inner);
  std::vector<ISRepObject*> copies(nest.size(), nullptr);
  auto drop = [&copies] {
    for (ISRepObject* c : copies)
      if (c) c->Release();
  };
  for (std::size_t i = 0; i < nest.size(); ++i) {
    const HRESULT hr = nest[i]->SSymComposite::Duplicate(&copies[i], FALSE);
    if (FAILED(hr)) {
      drop();
      return hr;
    }
  }
  // Each member copied, with its copy: the copied links join the copies of
  // their ends once every member is in.
  SSymCopyMap copied;
  std::vector<SComWrap<ISSymbol>> held;  // the faces the map names
  for (std::size_t i = nest.size(); i-- > 0;) {
    auto* copy = dynamic_cast<SSymGroup*>(SRepObject::FromInterface(copies[i]));
    if (!copy) continue;
    for (const auto& [id, k] : OwnedChildren(nest[i])) {
      ISRepObject* kc = nullptr;
      auto inner = at.find(dynamic_cast<SSymGroup*>(k));
      if (inner != at.end() && inner->second > i) {
        kc = copies[inner->second];
        kc->AddRef();
      } else if (const HRESULT hr = k->Duplicate(&kc, TRUE); FAILED(hr)) {
        drop();
        return hr;
      }
      SComWrap<ISSymbol> from(static_cast<ISRepObject*>(k)), to(kc);
      if (!from.IsNull() && !to.IsNull()) {
        copied.emplace(from.Get(), to.Get());
        held.push_back(from);
        held.push_back(to);
      }
      copy->Collection(id)->Insert(kc, -1);
      kc->Release();
    }
    // The copies of the members joined the new group's repository collection;
    // its in-memory collection takes any that the callbacks did not bring.
    SRepObjIterator it(copies[i], SymAttr::Symbols);
    while (ISRepObject* member = it.Next()) {
      SComWrap<ISSymbol> symbol(member);
      if (!symbol.IsNull() && !copy->m_children.Contains(symbol)) copy->m_children.Add(symbol);
    }
  }
  // A link whose end lies outside the group is not copied with it.
  for (ISSymbol* orphan : SSymJoinCopiedLinks(copied))
    if (RepObjWrap o(orphan); !o.IsNull() && !o->IsDeleted()) o->Delete();
  *out = copies[0];
  copies[0] = nullptr;
  drop();
  return S_OK;
}

namespace {
// A link leaves room for line bridges only in a diagram that shows them;
// one grouped outside its diagram takes that room when its group enters
// the diagram, as any later recomputation would give it, so that the step
// that brings the group in decides the rectangles, not a later undo or
// redo. The groups around a link that changed fit again, the innermost
// first; level by level, so a deep nest costs no stack, and each group once,
// so a nest that holds itself (a damaged file) ends.
void FitNestedLinks(SSymComposite* top) {
  std::vector<SSymComposite*> groups{top};
  std::unordered_set<SSymComposite*> seen{top};
  bool changed = false;
  for (std::size_t i = 0; i < groups.size(); ++i)
    for (ISSymbol* member : SymTable(groups[i]->GetListSym()->GetList())) {
      SSymBase* base = SSymBase::FromInterface(member);
      if (auto* inner = dynamic_cast<SSymComposite*>(base)) {
        if (seen.insert(inner).second) groups.push_back(inner);
      } else if (auto* link = dynamic_cast<SSymLinkBase*>(base)) {
        const SSymRect was = link->m_rect;
        link->RecomputeClipRect(0, 0);
        changed = changed || !(link->m_rect == was);
      }
    }
  if (changed)
    for (std::size_t i = groups.size(); i-- > 0;) groups[i]->RecomputeClipRect(0);
}

void PlaceNestedLabels(SSymComposite* top) {
  std::vector<SSymComposite*> groups{top};
  std::unordered_set<SSymComposite*> seen{top};
  for (std::size_t i = 0; i < groups.size(); ++i)
    for (ISSymbol* member : SymTable(groups[i]->GetListSym()->GetList())) {
      SSymBase* base = SSymBase::FromInterface(member);
      if (auto* inner = dynamic_cast<SSymComposite*>(base)) {
        if (seen.insert(inner).second) groups.push_back(inner);
      } else if (auto* line = dynamic_cast<SSymLineTextHelper*>(base)) {
        line->PlaceAutomaticLabels();
      }
    }
}
}  // namespace

namespace {
// A member came or went: the group fits its members again, and so do the
// groups around it. A group that a resize left otherwise than its members
// give loses that rectangle here; the step keeps the rectangles of the
// groups it changed, before and after, when it ends (the rectangle
// notifier's settling), and its undo gives them back.
void FitAfterMembership(SSymGroup* g) {
  if (g->FitsSuspended()) {
    g->OweFit();  // made when the suspension ends
    return;
  }
  SRepSession* session = g->GetSessionImpl();
  SRepContext* ctx = session ? session->Current() : nullptr;
  const bool recording = ctx && ctx->GetKind() == SRepContext::Kind::Create && g->IsHeld();
  // A record over many members (a shadow record, a group record) leaves
  // the group to whoever runs it: the step's end, or the end of the run.
  if (!recording && SSymGroupFitsHeld::IsHeld()) return;
  g->RecomputeClipRect(1);
}
}  // namespace

namespace {
bool IsLink(ISSymbol* symbol) {
  SComOut<ISSymLink> link;
  return symbol->QueryInterface(IID_ISSymLink, link.Void()) == S_OK && link;
}

// The member's position in Symbols, or -1.
int PlaceIn(const SRepCollection& symbols, ISSymbol* member) {
  const SRepObject* object = SRepObject::FromInterface(member);
  return object ? symbols.IndexOf(object) : -1;
}
}  // namespace

int SSymGroup::ChildPlace(bool link, int pos) {
  // Links come first, drawn beneath the other members, the one joined last
  // first; the other members follow in the order of Symbols. A member that
  // comes back in the middle of Symbols (an undo or a redo puts it back
  // where it was) takes its place again beside the nearest member of its
  // kind that follows it there.
  SRepCollection* symbols = FindCollection(SymAttr::Symbols);
  if (!ChildOrderKnown(symbols)) m_childOrder = InRuleOrder(symbols) ? ChildOrder::Ruled : ChildOrder::Other;
  if (m_childOrder == ChildOrder::Ruled) {
    // The table is in the rule's order (each member in Symbols, the links
    // first with their places there falling, then the others with theirs
    // rising): the nearest member of the kind that follows `pos` is found
    // by halving, where walking Symbols from `pos` would ask every item
    // after it what it is, and where it sits in the table. First the ends:
    // an undo gives the members back in the order of Symbols, each after
    // every member of its kind already back.
    const int n = m_children.GetCount();
    if (n == 0) return 0;
    if (link) {
      ISSymbol* top = m_children.GetAt(0);  // the link that sits last in Symbols
      if (!IsLink(top) || PlaceIn(*symbols, top) < pos) return 0;
    } else {
      ISSymbol* last = m_children.GetAt(n - 1);
      if (IsLink(last) || PlaceIn(*symbols, last) < pos) return n;
    }
    auto firstWhere = [this](int lo, int hi, auto&& pred) {
      while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (pred(m_children.GetAt(mid)))
          hi = mid;
        else
          lo = mid + 1;
      }
      return lo;
    };
    const int links = firstWhere(0, n, [](ISSymbol* m) { return !IsLink(m); });
    // Links: those that follow `pos` in Symbols open the table; the new one
    // goes after the last of them (the nearest), or first when there is none.
    if (link) return firstWhere(0, links, [&](ISSymbol* m) { return PlaceIn(*symbols, m) <= pos; });
    // Others: the new one goes before the first that follows it, or last.
    return firstWhere(links, n, [&](ISSymbol* m) { return PlaceIn(*symbols, m) > pos; });
  }
  const int count = symbols ? static_cast<int>(symbols->Items().size()) : 0;
  for (int i = std::max(pos, -1) + 1; i < count; ++i) {
    SComOut<ISSymbol> next;
    if (symbols->GetAt(i)->QueryInterface(IID_ISSymbol, next.Void()) != S_OK || !next || IsLink(next.Get()) != link)
      continue;
    const int at = m_children.IndexOf(next.Get());
    if (at >= 0) return link ? at + 1 : at;
  }
  return link ? 0 : m_children.GetCount();
}

bool SSymGroup::InRuleOrder(const SRepCollection* symbols) {
  const int n = m_children.GetCount();
  if (n == 0) return true;
  if (!symbols) return false;
  int links = 0;
  while (links < n && IsLink(m_children.GetAt(links))) ++links;
  int last = -1;
  for (int i = 0; i < n; ++i) {
    ISSymbol* member = m_children.GetAt(i);
    if (i > links && IsLink(member)) return false;
    const int at = PlaceIn(*symbols, member);
    if (at < 0) return false;
    if (i > 0 && i != links && (i < links ? at >= last : at <= last)) return false;
    last = at;
  }
  return true;
}

bool SSymGroup::ChildOrderKnown(const SRepCollection* symbols) const {
  return m_childOrder != ChildOrder::Unknown && symbols && symbols == m_orderSymbols &&
         symbols->Items().Changes() == m_orderSymbolsChanges + 1 && m_children.Changes() == m_orderChildrenChanges;
}

void SSymGroup::NoteChildOrder(const SRepCollection* symbols) {
  m_orderSymbols = symbols;
  m_orderSymbolsChanges = symbols ? symbols->Items().Changes() : 0;
  m_orderChildrenChanges = m_children.Changes();
}

void SSymGroup::OnCollectionInsert(LONG id, ISRepObject* other, int pos) {
  if (id == SymAttr::Symbols && !InLockoutContext()) {
    SRepCollection* symbols = FindCollection(SymAttr::Symbols);
    SComOut<ISSymbol> symbol = AsSymbol(other);
    if (symbol && !m_children.Contains(symbol.Get())) {
      const int at = ChildPlace(IsLink(symbol.Get()), pos);
      if (at >= m_children.GetCount())
        m_children.Add(symbol.Get());
      else
        m_children.Insert(at, symbol.Get());
      // The rule keeps its own order.
      NoteChildOrder(symbols);
      // Read from a stream, the group and its members come with the
      // rectangles the file holds: fitted again here, they would follow
      // whatever the session reading them measures.
      if (!SRepReadScope::Reading()) FitAfterMembership(this);
    } else {
      // Another object changes nothing the rule reads; a member that was
      // missing from Symbols may have put the table in order.
      if (symbol || !ChildOrderKnown(symbols)) m_childOrder = ChildOrder::Unknown;
      NoteChildOrder(symbols);
    }
  }
  SSymComposite::OnCollectionInsert(id, other, pos);
  // Only on entering a diagram: a group joining a group outside any diagram
  // leaves its links as they are, so that a nest made from the bottom up
  // does not walk everything below each level it adds.
  if (id == SymAttr::ParentColl && !InLockoutContext() && !SRepReadScope::Reading() && GetDiagramObject())
    FitNestedLinks(this);
  // Read from a stream, a line's automatic labels are placed again when it
  // joins its owner, under the diagram's label constraint only when the
  // owner is already in the diagram: a group read with its members before
  // it joins the diagram places its lines' labels on joining it.
  if (id == SymAttr::ParentColl && !InLockoutContext() && SRepReadScope::Reading() && GetDiagramObject())
    PlaceNestedLabels(this);
}

void SSymGroup::OnCollectionRemove(LONG id, ISRepObject* other) {
  if (id == SymAttr::Symbols && !InLockoutContext()) {
    const SRepCollection* symbols = FindCollection(SymAttr::Symbols);
    const bool known = ChildOrderKnown(symbols);
    if (SComOut<ISSymbol> symbol = AsSymbol(other)) m_children.Remove(symbol.Get());
    // A member that leaves both keeps the rule's order, and may put right
    // a table out of it.
    if (!known || m_childOrder != ChildOrder::Ruled) m_childOrder = ChildOrder::Unknown;
    NoteChildOrder(symbols);
    // Also when the last member left: an empty group takes the all-zero
    // rectangle instead of keeping one over an area where nothing shows.
    // Not for the groups of a nest being deleted: the group at its top
    // redraws the whole area once, where each level would climb the nest.
    if (!DeletingNest()) FitAfterMembership(this);
  }
  // The base drops the cached owner when the group leaves its own owner.
  SSymComposite::OnCollectionRemove(id, other);
}

// ---- ISSymbol ------------------------------------------------------------------------------------
HRESULT SSymGroup::Show(int show) {
  SSymBase::Show(show);
  for (ISSymbol* member : SymTable(m_children.GetList())) member->Show(show);
  return S_OK;
}

HRESULT SSymGroup::GetFormat(SSymFormatEx& format) {
  // No keep or auto bits: the base's part is not asked.
  format.m_brush = GetBrush();
  format.m_flags |= SSymFormatEx::FlagBrush;
  format.m_pen = GetPen();
  format.m_flags |= SSymFormatEx::FlagPen;
  SSymFonts font;
  font.m_font = GetFont();
  format.m_fonts.Add(font);
  format.m_shadowColor = GetShadow().m_color;
  format.m_flags |= SSymFormatEx::FlagShadowColor;
  format.m_shadowStyle = GetShadowStyle();
  format.m_flags |= SSymFormatEx::FlagShadowStyle;
  const SSymRect r = GetClipRect(0, 0);
  format.m_size = SSymSize(std::abs(r.x2 - r.x1) + 1, std::abs(r.y1 - r.y2) + 1);
  return S_OK;
}

HRESULT SSymGroup::SetFormat(const SSymFormatEx& format) {
  const AtOnceStep step(*this);
  if (m_children.GetCount() == 0) return S_OK;
  if (format.m_flags & SSymFormatEx::FlagBrush) SetBrush(format.m_brush, 1);
  if (format.m_flags & SSymFormatEx::FlagPen) SetPen(format.m_pen, 1);
  if (format.m_fonts.GetCount() > 0) SetFont(format.m_fonts.GetAt(0).m_font, 1);
  if (format.m_flags & SSymFormatEx::FlagShadowColor) {
    const SSymBrush& shadow = GetShadow();
    if (shadow.m_color.GetColor() != format.m_shadowColor.GetColor()) {
      SSymBrush changed(shadow);
      changed.m_color = format.m_shadowColor;
      SetShadow(changed, 1);
    }
  }
  if (format.m_flags & SSymFormatEx::FlagShadowStyle) SetShadowStyle(static_cast<SHORT>(format.m_shadowStyle), 1);
  return S_OK;
}

// ---- ISSymOwner ------------------------------------------------------------------------------------
HRESULT SSymGroup::Add(ISSymbol* symbol) {
  if (!symbol) return E_POINTER;
  // A symbol that leaves another owner for the group leaves it at once in a
  // lockout (the diagram takes its symbols out so): the whole entry is then
  // a step of its own, which first makes what the lockout holds back, so
  // that the group fits itself and the links on it as the entry given
  // directly does. A symbol of no owner enters held back.
  std::optional<AtOnceStep> step;
  if (SComOut<ISSymOwner> from; symbol->GetOwner(&from) == S_OK && from) step.emplace(*this);
  RepObjWrap obj(symbol);
  if (obj.IsNull() || SRepAreSameObjects(obj, Obj())) return E_INVALIDARG;
  // A group that holds this one cannot become its member: the nesting would close a cycle.
  SComWrap<ISSymGroup> group(symbol);
  if (!group.IsNull() && group->Contains(Sym(), 1)) return E_INVALIDARG;
  SRepCollection* symbols = Symbols();
  if (symbols->GetPos(obj) >= 0) return S_FALSE;
  if (const HRESULT hr = SSymTakeFromOtherOwners(symbol, Obj()); FAILED(hr)) return hr;
  if (const HRESULT hr = SSymCheckNesting(symbol, Sym()); FAILED(hr)) return hr;
  return symbols->Insert(obj, -1);
}

HRESULT SSymGroup::Remove(ISSymbol* symbol) {
  if (!symbol) return E_POINTER;
  // Held back in a lockout as a call: whether the group is left empty, and
  // deletes itself, is read from what it stores, which a held-back removal
  // leaves as it was until the lockout makes it.
  KV_SYM_SETTER_CALL(Remove(symbol));
  HRESULT hr = S_FALSE;
  RepObjWrap obj(symbol);
  if (SRepCollection* symbols = FindCollection(SymAttr::Symbols); symbols && !obj.IsNull()) {
    const LONG at = symbols->GetPos(obj);
    if (at >= 0) hr = symbols->Remove(at);
  }
  if (m_children.GetCount() == 0 && !IsDeleted() && !IsDeleting()) {
    // The caller's reference keeps the object while it deletes itself.
    const HRESULT deleted = Obj()->Delete();
    if (FAILED(deleted)) return deleted;
  }
  return hr;
}

HRESULT SSymGroup::SymResize(ISSymbol* symbol) {
  RecomputeClipRect(0);
  return SymRedraw(symbol);
}

HRESULT SSymGroup::SymRedraw(ISSymbol* symbol) {
  ISSymOwner* top = nullptr;
  GetTopOwner(&top);
  if (!top) return S_OK;
  SComOut<ISSymOwner> held(top);  // GetTopOwner handed over a reference
  return held->SymRedraw(symbol);
}

// ---- class ------------------------------------------------------------------------------------------
KV_SYM_DEFINE_CLASS_TABLES(SSymGroup)
KV_SYM_IMPLEMENT_POOL(SSymGroup, g_symClasses[SYMCLS_SSymGroup].poolBlocks);
KV_SYM_REGISTER(SSymGroup, &SSymCreateStd<SSymGroup>);
