/*
 * Takes a snapshot of symbols, of the members they hold at any depth and of the links meeting
 * them, and puts it back in one direction of undo and redo. The constructor reads the geometry at
 * once, so a record must be built at the moment whose state it is to give. Execute then counts its
 * runs by a flag and acts on every second one. SSymWithGroupsAround widens a list of symbols by
 * the groups above them, so that these can be kept too.
 */
#include "sym/symbol/symactionrects.h"

#include <algorithm>
#include <unordered_set>

#include "sym/symbol/symcoll.h"
#include "sym/symbol/symintfowner.h"

SSymActionShapes::SSymActionShapes(const std::vector<SComWrap<ISSymbol>>& symbols, bool onUndo) : m_onUndo(onUndo) {
  m_type = SSymAction_Size;
  SSymKeptLinks links;
  std::unordered_set<const SSymBase*> seen;
  // Depth first through the members; a member met twice (or a loop) is
  // kept once.
  std::vector<ISSymbol*> due;
  for (const SComWrap<ISSymbol>& s : symbols) due.push_back(s.Get());
  while (!due.empty()) {
    ISSymbol* s = due.back();
    due.pop_back();
    SSymBase* base = SSymBase::FromInterface(s);
    if (!base || !seen.insert(base).second) continue;
    links.Add(s);
    // A link gets no shape of its own: Add has just kept its points and rectangle among the links.
    if (SComWrap<ISSymLink>(s).IsNull()) {
      Shape shape{SComWrap<ISSymbol>(s), base->m_rect, std::nullopt};
      if (SComWrap<ISSymPolyline> line(s); !line.IsNull()) shape.points = SSymPointsAccess::Get(line.Get());
      m_shapes.push_back(std::move(shape));
    }
    if (SComWrap<ISSymGroup> group(s); !group.IsNull())
      if (const SSymCollection* members = group->GetListSym())
        for (int i = 0; i < members->GetCount(); ++i) due.push_back(members->GetAt(i));
  }
  m_links = links.Now();
}

HRESULT SSymActionShapes::Execute() {
  // The flag starts true and flips on each run, acting or not: with m_onUndo set, runs 1, 3 and 5
  // act, otherwise 2, 4 and 6.
  if (m_undoNext == m_onUndo) {
    for (const Shape& s : m_shapes) {
      SSymBase* base = SSymBase::FromInterface(s.symbol.Get());
      if (!base || base->IsDeleted()) continue;
      if (s.points)
        if (SComWrap<ISSymPolyline> line(s.symbol); !line.IsNull()) SSymPointsAccess::Set(line.Get(), *s.points);
      // After the points, so that the kept rectangle is the one that stands.
      base->PutRect(s.rect);
    }
    // The kept states are given every time this direction runs: a copy
    // takes the states the links have now in their place.
    SSymKeptLinks links;
    links.Set(m_links);
    links.Give(links.Now());
  }
  m_undoNext = !m_undoNext;
  return S_OK;
}

void SSymActionShapes::CollectObjects(SRepObjectBag& objects) {
  for (const Shape& s : m_shapes) SSymActionCollect(objects, s.symbol.Get());
  for (const SSymKeptLinks::State& l : m_links) SSymActionCollect(objects, l.link.Get());
}

std::vector<SComWrap<ISSymbol>> SSymWithGroupsAround(const SComTable<ISSymbol>& symbols) {
  std::vector<SComWrap<ISSymbol>> out;
  for (ISSymbol* start : symbols) {
    for (ISSymbol* s = start; s;) {
      SComOut<ISSymOwner> owner;
      if (s->GetOwner(&owner) != S_OK || !owner) break;
      SComWrap<ISSymGroup> group(owner.Get());
      SComWrap<ISSymbol> above(owner.Get());
      if (group.IsNull() || above.IsNull()) break;
      // (The groups above one met already are met already too.)
      if (std::find_if(out.begin(), out.end(), [&](const SComWrap<ISSymbol>& g) { return g.Get() == above.Get(); }) !=
          out.end())
        break;
      // Inner before outer: for a symbol in G, itself in H, the result is G, H, symbol.
      out.push_back(above);
      s = above.Get();
    }
  }
  for (ISSymbol* s : symbols) out.emplace_back(s);
  return out;
}

