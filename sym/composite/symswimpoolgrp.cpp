// SSymSwimLane: the pool's lane groups. Dissolving every group, gathering
// selected lanes under a user group, the nesting level and the collection of
// groups across the group tree.
#include <algorithm>
#include <map>
#include <vector>

#include "kvrep/srepsession.h"
#include "sym/composite/symswimgroup.h"
#include "sym/composite/symswimpool.h"
#include "sym/foundation/sympropmap.h"
#include "sym/foundation/symstrings.h"
#include "sym/render/symdeftcanv.h"
#include "sym/symbol/symcoll.h"
#include "sym/symbol/symintfdisppref.h"

namespace {
using RepObjWrap = SComWrap<ISRepObject, &IID_ISRepObject>;
// The name of a new user group in the library's string table.
constexpr UINT kIdsNewGroup = 1414;

SComOut<ISRepClassCol> SymbolsOf(ISRepObject* holder) {
  SComOut<ISRepClassCol> col;
  if (holder) holder->GetCollection(SymAttr::Symbols, &col);
  return col;
}

SComWrap<ISSymDiagram> DiagramOfPool(ISSymbol* pool) {
  SComWrap<ISSymDiagram> out;
  SComOut<ISSymDiagram> d;
  if (pool->GetDiagram(&d) == S_OK && d) out = d.Get();
  return out;
}

bool IsLaneOrGroup(ISSymbol* s) {
  return SSymSwimGroup::FromInterface(s) != nullptr || !SComWrap<ISSwimlane>(s).IsNull();
}

// The model object a lane shows; null when the host gives none.
RepObjWrap ModelOf(ISSymbol* s) {
  RepObjWrap out;
  SComWrap<ISSymObject> host(s);
  SComOut<ISRepObject> model;
  if (!host.IsNull() && host->GetModelObject(&model) == S_OK && model) out = RepObjWrap(model.Get());
  return out;
}

// The format of a new group that has none of its own: the display
// preferences' format for the class of the lane's model object (the
// default format when they keep none, or there is no object), with its
// fill marked as one to apply.
SSymFormatEx DefaultGroupFormat(ISSymDiagram* diagram, ISRepObject* model) {
  SSymFormat format;
  const ISSymDispPref* prefs = diagram ? SSymGetDispPrefPtr(diagram) : nullptr;
  CLSID clsid{};
  if (prefs && model && SUCCEEDED(model->GetCLSID(&clsid))) prefs->GetClassSymbolFormat(clsid, format);
  SSymFormatEx out(format);
  out.m_flags |= SSymFormatEx::FlagBrush;
  return out;
}
}  // namespace

int SSymSwimLane::GetGrpLevel() {
  int level = 0;
  for (const SComWrap<ISSymbol>& m : Members())
    if (SSymSwimGroup* group = SSymSwimGroup::FromInterface(m.Get())) level = std::max(level, group->GetGrpLevel());
  return level;
}

void SSymSwimLane::GetAllGrp(SUnsortedComBag<ISSymbol>& bag) {
  for (const SComWrap<ISSymbol>& m : Members()) {
    SSymSwimGroup* group = SSymSwimGroup::FromInterface(m.Get());
    if (!group || bag.Contains(m.Get())) continue;  // a group met twice is walked once
    bag.Add(m.Get());
    group->GetAllGrp(bag);
  }
}

void SSymSwimLane::DeleteAllGroup(GroupFormats* formats) {
  // The step keeps the rectangles and the heading bands before the groups
  // went and after the lanes are arranged.
  const SSymSwimArrangeStep kept(this, OpenContext());
  {
    SSymSwimGroupUpdate update;
    if (m_nGroupType == 1 && formats) {
      SUnsortedComBag<ISSymbol> groups;
      GetAllGrp(groups);
      for (int i = 0; i < groups.GetOrderCount(); ++i) {
        SSymSwimGroup* group = SSymSwimGroup::FromInterface(groups.GetOrderAt(i));
        ISRepObject* object = group ? group->GetObjectW() : nullptr;
        if (!object || formats->Find(object)) continue;
        SSymFormatEx format;
        group->Sym()->GetFormat(format);
        formats->SetAt(object, format);
      }
    }
    SComOut<ISRepClassCol> pool = SymbolsOf(Obj());
    if (pool) {
      LONG p = 0;
      for (const SComWrap<ISSymbol>& m : Members()) {
        SSymSwimGroup* group = SSymSwimGroup::FromInterface(m.Get());
        if (!group) {
          ++p;
          continue;
        }
        SUnsortedComBag<ISSymbol> lanes;
        group->GetAllLane(lanes, 1);
        for (int i = 0; i < lanes.GetOrderCount(); ++i) {
          SComWrap<ISSymbol> lane(lanes.GetOrderAt(i));  // kept while it changes holder
          SComOut<ISSymOwner> owner;
          if (lane->GetOwner(&owner) == S_OK && owner) owner->Remove(lane.Get());
          if (pool->Insert(RepObjWrap(lane).Get(), p) == S_OK) ++p;
        }
        // Nested groups go too, innermost first, so that none is left
        // behind without a pool.
        SUnsortedComBag<ISSymbol> nested;
        group->GetAllGrp(nested);
        for (int i = nested.GetOrderCount() - 1; i >= 0; --i) RepObjWrap(nested.GetOrderAt(i)).Get()->Delete();
        RepObjWrap(m).Get()->Delete();
      }
    }
  }
  // (Measures the heading band without the groups first.)
  ArrangeLanes(0);
}

HRESULT SSymSwimLane::CreateUserGroup(const SSymCollection& selection) {
  // Every check comes before the group is made, so that a refusal leaves
  // nothing behind.
  if (m_nGroupType != 0) return S_FALSE;
  SComWrap<ISSymDiagram> diagram = DiagramOfPool(Sym());
  if (diagram.IsNull() || !SSymGetDispPrefPtr(diagram.Get())) return S_FALSE;
  SComOut<ISRepClassCol> pool = SymbolsOf(Obj());
  if (!pool) return S_FALSE;
  // Only lanes and groups held directly by this pool, each once, ordered by
  // their position in it.
  std::map<LONG, SComWrap<ISSymbol>> byPos;
  for (int i = 0; i < selection.GetCount(); ++i) {
    ISSymbol* s = selection.GetAt(i);
    if (!s || !IsLaneOrGroup(s)) return E_INVALIDARG;
    const LONG pos = pool->GetPos(RepObjWrap(s).Get());
    if (pos < 0 || byPos.count(pos)) return E_INVALIDARG;
    byPos.emplace(pos, SComWrap<ISSymbol>(s));
  }
  if (byPos.size() < 2) return E_INVALIDARG;
  if (SComWrap<ISSwimlane>(byPos.begin()->second).IsNull()) return E_INVALIDARG;  // the first is a lane

  SRepSession* session = GetSessionImpl();
  if (!session) return E_FAIL;
  // The step keeps the rectangles and the heading bands before the group
  // and after the lanes are arranged under it.
  const SSymSwimArrangeStep kept(this, OpenContext());
  // The heading as it is before the group, so that the group's band moves
  // the heading edge: a pool never measured would take the new size as
  // the one its rectangle already has.
  if (m_nHeadSize == 0) MeasureHeadings();
  SComOut<ISRepObject> made;
  if (session->CreateObject(CLSID_SSymSwimGroup, IID_ISRepObject, made.Void()) != S_OK || !made)
    return E_FAIL;
  SSymSwimGroup* group = SSymSwimGroup::FromInterface(made.Get());
  SComOut<ISRepClassCol> into = SymbolsOf(made.Get());
  if (!group || !into) {
    made->Delete();
    return E_FAIL;
  }
  const LONG h = SSymSwimHeadingHeight(diagram.Get());
  // The group starts over the lanes it gathers, one heading band wider.
  SSymRect cover = byPos.begin()->second->GetClipRect(0, 0).Normalize();
  for (const auto& entry : byPos) cover |= entry.second->GetClipRect(0, 0).Normalize();
  if (m_bVertical) cover.y1 += h;
  else cover.x1 -= h;
  {
    SSymSwimGroupUpdate update;
    group->m_nHeadSize = h;
    group->PutRect(cover);
    group->SetFormat(DefaultGroupFormat(diagram.Get(), ModelOf(byPos.begin()->second.Get()).Get()));
    const LONG f = byPos.begin()->first;
    const SComWrap<ISSymbol> first = byPos.begin()->second;
    byPos.erase(byPos.begin());
    // From the highest position down, so that the lower ones stay valid;
    // each goes to the front of the group, which leaves them in pool order.
    for (auto it = byPos.rbegin(); it != byPos.rend(); ++it) {
      pool->Remove(it->first);
      into->Insert(RepObjWrap(it->second).Get(), 0);
    }
    // The group takes the first lane's place; the first lane leads it.
    pool->Insert(made.Get(), f);
    pool->Remove(f + 1);
    into->Insert(RepObjWrap(first).Get(), 0);
  }
  {
    SCurrentContextChange noContext(Obj(), nullptr);
    group->SetText(SSymLoadString(kIdsNewGroup), 0);
    // (Measures the heading band with the group's first.)
    ArrangeLanes(1);
  }
  return S_OK;
}

namespace {
// The first object of an object's collection id: its parent through that
// collection; null when there is none.
RepObjWrap FirstInCollection(ISRepObject* object, LONG id) {
  RepObjWrap out;
  if (!object || id == 0) return out;
  SComOut<ISRepClassCol> col;
  if (object->GetCollection(id, &col) != S_OK || !col || col->GetCount() == 0) return out;
  SComOut<ISRepObject> first;
  if (col->Item(0, &first) == S_OK && first) out = RepObjWrap(first.Get());
  return out;
}

// The nearest object up both parent chains; null when the chains do not
// meet. A cycle ends a walk.
RepObjWrap CommonAncestor(ISRepObject* a, ISRepObject* b, LONG id) {
  RepObjWrap none;
  if (!a || !b) return none;
  std::vector<ISRepObject*> seen;
  for (RepObjWrap at(a); !at.IsNull(); at = FirstInCollection(at.Get(), id)) {
    if (at.Get() == b) return at;
    if (std::find(seen.begin(), seen.end(), at.Get()) != seen.end()) break;
    seen.push_back(at.Get());
  }
  std::vector<ISRepObject*> again;
  for (RepObjWrap at(b); !at.IsNull(); at = FirstInCollection(at.Get(), id)) {
    if (std::find(seen.begin(), seen.end(), at.Get()) != seen.end()) return at;
    if (std::find(again.begin(), again.end(), at.Get()) != again.end()) break;
    again.push_back(at.Get());
  }
  return none;
}
}  // namespace

void SSymSwimLane::CreatePrntGroup(GroupFormats* formats) {
  if (m_nGroupType != 1) return;
  SComWrap<ISSymDiagram> diagram = DiagramOfPool(Sym());
  SRepSession* session = GetSessionImpl();
  SComOut<ISRepClassCol> pool = SymbolsOf(Obj());
  if (diagram.IsNull() || !session || !pool) return;
  const LONG h = SSymSwimHeadingHeight(diagram.Get());
  // The step keeps the rectangles and the heading bands before the groups
  // and after the lanes are arranged under them.
  const SSymSwimArrangeStep kept(this, OpenContext());
  if (m_nHeadSize == 0) MeasureHeadings();  // known before the groups come, as for a user group
  {
    SSymSwimGroupUpdate update;
    // First pass: the lanes with model objects, their parent collection and
    // the common ancestor of all their parents.
    LONG parentCol = 0;
    RepObjWrap ancestor;
    SSymFormatEx fallback = DefaultGroupFormat(nullptr, nullptr);
    std::vector<SComWrap<ISSymbol>> lanes;
    for (const SComWrap<ISSymbol>& m : Members()) {
      if (SComWrap<ISSymObject>(m).IsNull()) return;  // a member the host does not know: nothing is grouped
      RepObjWrap object = ModelOf(m.Get());
      if (object.IsNull()) continue;
      if (parentCol == 0) {
        SComWrap<ISSwimlane> lane(m);
        parentCol = lane.IsNull() ? 0 : lane->GetParentCollectionId();
        ancestor = FirstInCollection(object.Get(), parentCol);
        fallback = DefaultGroupFormat(diagram.Get(), object.Get());
      } else if (!ancestor.IsNull()) {
        RepObjWrap parent = FirstInCollection(object.Get(), parentCol);
        ancestor = parent.IsNull() ? RepObjWrap() : CommonAncestor(ancestor.Get(), parent.Get(), parentCol);
      }
      lanes.push_back(m);
    }
    // Second pass: each lane's chain of parents below the common ancestor
    // becomes a chain of nested groups, innermost first. A lane joins only
    // the groups over the previous lane: the same parent further back gets a
    // group of its own, so a group always covers adjacent lanes.
    LONG p = 0;
    SComWrap<ISSymbol> previous;
    for (const SComWrap<ISSymbol>& s : lanes) {
      std::vector<std::pair<ISRepObject*, SSymSwimGroup*>> found;
      auto foundFor = [&found](ISRepObject* o) -> SSymSwimGroup* {
        for (auto& [obj, g] : found)
          if (obj == o) return g;
        return nullptr;
      };
      RepObjWrap object = ModelOf(s.Get());
      RepObjWrap parent = FirstInCollection(object.Get(), parentCol);
      if (parent.IsNull()) {
        ++p;
        previous = SComWrap<ISSymbol>();
        continue;
      }
      SSymRect r = s->GetClipRect(0, 0);
      bool joined = false;
      if (!previous.IsNull()) {
        SComOut<ISSymOwner> owner;
        SComWrap<ISSymbol> up;
        if (previous->GetOwner(&owner) == S_OK && owner) up = SComWrap<ISSymbol>(owner.Get());
        for (int depth = 0; !up.IsNull() && depth < 64; ++depth) {
          SSymSwimGroup* group = SSymSwimGroup::FromInterface(up.Get());
          if (!group) break;
          ISRepObject* groupObject = group->GetGroupObject();
          if (!foundFor(groupObject)) found.emplace_back(groupObject, group);
          if (groupObject == parent.Get()) {
            pool->Remove(p);
            group->Add(s.Get());
            SSymRect gr = group->GetClipRect(0, 0);
            if (m_bVertical) gr.x2 = r.x2;
            else gr.y1 = r.y1;
            group->PutRect(gr);
            joined = true;
            break;
          }
          SComOut<ISSymOwner> next;
          up = SComWrap<ISSymbol>();
          if (group->Sym()->GetOwner(&next) == S_OK && next) up = SComWrap<ISSymbol>(next.Get());
        }
      }
      if (joined) continue;
      previous = s;
      SComWrap<ISSymbol> child;
      std::vector<ISRepObject*> chain{object.Get()};
      RepObjWrap q = parent;
      bool attached = false;
      while (!q.IsNull() && q.Get() != ancestor.Get()) {
        chain.push_back(q.Get());
        if (SSymSwimGroup* existing = foundFor(q.Get())) {
          if (child.IsNull()) {
            pool->Remove(p);
            existing->Add(s.Get());
          } else {
            existing->Add(child.Get());
          }
          attached = true;
          break;
        }
        SComOut<ISSymbol> made;
        if (session->CreateObject(CLSID_SSymSwimGroup, IID_ISSymbol, made.Void()) != S_OK || !made) break;
        SSymSwimGroup* group = SSymSwimGroup::FromInterface(made.Get());
        if (!group) {
          RepObjWrap(made.Get()).Get()->Delete();
          break;
        }
        if (m_bVertical) r.y1 += h;
        else r.x1 -= h;
        group->m_nHeadSize = h;
        group->PutRect(r);
        group->SetObject(q.Get());
        const SSymFormatEx* saved = formats ? formats->Find(q.Get()) : nullptr;
        group->SetFormat(saved ? *saved : fallback);
        if (child.IsNull()) {
          pool->Remove(p);
          group->Add(s.Get());
        } else {
          group->Add(child.Get());
        }
        child = SComWrap<ISSymbol>(made.Get());
        q = FirstInCollection(q.Get(), parentCol);
        const bool cycle = !q.IsNull() && std::find(chain.begin(), chain.end(), q.Get()) != chain.end();
        if (q.Get() == ancestor.Get() || lanes.size() == 1 || cycle) pool->Insert(RepObjWrap(child).Get(), p);
        if (cycle) break;
      }
      if (!attached) ++p;
    }
  }
  // (Measures the heading band with the groups first.)
  ArrangeLanes(1);
}
