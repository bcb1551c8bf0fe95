// Tidying the selected symbols and links: symbols to the middle of their
// neighbours, links straight between their symbols, the ends of routed
// links onto the centres, labels back in place; and the automatic layout of
// the selection or of the whole diagram.
#include <algorithm>
#include <climits>

#include "kvrep/srepsession.h"
#include "kvrep/srepvariant.h"
#include "sym/edit/symseldispatch.h"
#include "sym/edit/symselection.h"
#include "sym/edit/symviewedit.h"
#include "sym/foundation/symclassid.h"
#include "sym/foundation/symlistpt.h"
#include "sym/layout/symautolayoutdlg.h"
#include "sym/symbol/symbase.h"
#include "sym/symbol/symintfformat.h"
#include "sym/symbol/symintflink.h"

namespace {
using i64 = long long;

LONG Saturated(i64 v) { return static_cast<LONG>(std::clamp<i64>(v, INT32_MIN, INT32_MAX)); }

// The centre of a symbol's clip rectangle, each sum halved toward zero.
SSymPoint CentreOf(ISSymbol* s) {
  const SSymRect r = s->GetClipRect(0, 0);
  return SSymPoint(static_cast<LONG>((static_cast<i64>(r.x1) + r.x2) / 2),
                   static_cast<LONG>((static_cast<i64>(r.y1) + r.y2) / 2));
}

SComWrap<ISSymbol> EndOf(ISSymLink* link, int end) {
  SComWrap<ISSymbol> s;
  link->GetAttachSym(end, &s);
  return s;
}

// A route whose source is a complex or slave symbol belongs to that symbol.
bool RouteBelongsToSource(ISSymbol* source) {
  return SSymSelection::Answers(source, IID_ISSymSlave) || SSymSelection::Answers(source, IID_ISSymComplex);
}

// The loop of a link from a symbol to itself: out to the right of the
// centre, round the symbol's size and back in above it.
SSymListPt SelfLoop(ISSymbol* s) {
  const SSymRect r = s->GetClipRect(0, 0);
  const i64 w = std::llabs(static_cast<i64>(r.x2) - r.x1) + 1, h = std::llabs(static_cast<i64>(r.y2) - r.y1) + 1;
  const SSymPoint c = CentreOf(s);
  const LONG right = Saturated(c.x + w), up = Saturated(c.y + h);
  return SSymListPt{SSymPoint(Saturated(c.x + i64(300)), c.y), SSymPoint(right, c.y), SSymPoint(right, up),
                    SSymPoint(c.x, up), SSymPoint(c.x, Saturated(c.y + i64(300)))};
}

// The selected links, each with its two end symbols (null for a free end).
struct LinkEnds {
  ISSymbol* link;
  SComWrap<ISSymPolyline> poly;
  SComWrap<ISSymbol> e0, e1;
  bool Joined() const { return !e0.IsNull() && !e1.IsNull(); }
};
}  // namespace

bool SSymSelection::AnyInSwimlane() const {
  return std::any_of(m_order.begin(), m_order.end(), [](ISSymbol* s) { return Answers(s, IID_ISSymInSwim); });
}

HRESULT SSymSelection::ArrangeSymbols() {
  if (const HRESULT hr = CheckChangeable(); hr != S_OK) return hr;
  if (AnyInSwimlane()) return S_FALSE;
  SComTable<ISSymbol> members;
  for (ISSymbol* s : m_order) members.Add(s);
  SRepCreateContext step(static_cast<ISRepObject*>(m_diagram.Get()), 1, 1, 0);
  GroupRectsKept groups(step, std::vector<ISSymbol*>(members.begin(), members.end()));
  bool moved = false;
  SComBag<ISSymbol> neighbours;
  for (ISSymbol* s : members) {
    if (Answers(s, IID_ISSymLink)) continue;
    SComWrap<ISSymLinkable> linkable(s);
    if (linkable.IsNull()) continue;
    neighbours.RemoveAll();
    for (ISSymLink* link : linkable->GetLinks()) {
      if (!link) continue;
      // The far end; a link from S to S makes S its own neighbour.
      SComWrap<ISSymbol> other = EndOf(link, 0);
      if (other.IsNull()) continue;
      if (SRepAreSameObjects(other.Get(), s)) other = EndOf(link, 1);
      if (!other.IsNull()) neighbours.Add(other.Get());
    }
    const int n = neighbours.GetCount();
    if (n < 2) continue;
    i64 sx = 0, sy = 0;
    for (ISSymbol* other : neighbours) {
      const SSymPoint c = CentreOf(other);
      sx += c.x;
      sy += c.y;
    }
    const SSymPoint own = CentreOf(s);
    const i64 dx = sx / n - own.x, dy = sy / n - own.y;
    // A symbol already in line with its neighbours on one axis stays.
    if (dx == 0 || dy == 0) continue;
    groups.Before();
    MoveAlone(step, s, SSymSize(Saturated(dx), Saturated(dy)));
    moved = true;
  }
  groups.Close();
  return moved ? S_OK : S_FALSE;
}

namespace {
// The selected links that answer ISSymLink, with their ends.
template <class Members>
std::vector<LinkEnds> SelectedLinks(const Members& members) {
  std::vector<LinkEnds> out;
  for (ISSymbol* s : members) {
    SComWrap<ISSymLink> link(s);
    if (link.IsNull()) continue;
    out.push_back(LinkEnds{s, SComWrap<ISSymPolyline>(s), EndOf(link.Get(), 0), EndOf(link.Get(), 1)});
  }
  return out;
}
}  // namespace

HRESULT SSymSelection::ArrangeLinks() {
  if (const HRESULT hr = CheckChangeable(); hr != S_OK) return hr;
  const std::vector<LinkEnds> links = SelectedLinks(m_order);
  SRepCreateContext step(static_cast<ISRepObject*>(m_diagram.Get()), 1, 1, 0);
  bool changed = false;
  for (const LinkEnds& l : links) {
    if (!l.Joined() || l.poly.IsNull() || RouteBelongsToSource(l.e0.Get())) continue;
    const SSymListPt path = SRepAreSameObjects(l.e0.Get(), l.e1.Get())
                                ? SelfLoop(l.e0.Get())
                                : SSymListPt{CentreOf(l.e0.Get()), CentreOf(l.e1.Get())};
    SSymListPt now;
    l.poly->GetListPt(now);
    if (now == path) continue;
    // The link records its former points in the step itself.
    l.poly->SetListPt(path, 1, 0);
    changed = true;
  }
  return changed ? S_OK : S_FALSE;
}

HRESULT SSymSelection::ArrangePoints() {
  if (const HRESULT hr = CheckChangeable(); hr != S_OK) return hr;
  const std::vector<LinkEnds> links = SelectedLinks(m_order);
  SRepCreateContext step(static_cast<ISRepObject*>(m_diagram.Get()), 1, 1, 0);
  bool changed = false;
  for (const LinkEnds& l : links) {
    if (!l.Joined() || l.poly.IsNull() || SRepAreSameObjects(l.e0.Get(), l.e1.Get())) continue;
    SSymListPt pts;
    l.poly->GetListPt(pts);
    if (pts.GetCount() < 2) continue;
    const SSymPoint c0 = CentreOf(l.e0.Get()), c1 = CentreOf(l.e1.Get());
    const int last = pts.GetCount() - 1;
    if (pts.GetAt(0) == c0 && pts.GetAt(last) == c1) continue;
    if (RouteBelongsToSource(l.e0.Get())) continue;
    pts[0] = c0;
    pts[last] = c1;
    l.poly->SetListPt(pts, 1, 0);
    changed = true;
  }
  return changed ? S_OK : S_FALSE;
}

HRESULT SSymSelection::ArrangeTexts() {
  if (const HRESULT hr = CheckChangeable(); hr != S_OK) return hr;
  const std::vector<LinkEnds> links = SelectedLinks(m_order);
  // A link without a point list is refused before anything changes.
  for (const LinkEnds& l : links)
    if (l.poly.IsNull()) return E_POINTER;
  if (links.empty()) return S_FALSE;
  SRepCreateContext step(static_cast<ISRepObject*>(m_diagram.Get()), 1, 1, 0);
  SRepVariant origin;
  origin.SetPOINT(SRep_Point{0, 0});
  for (const LinkEnds& l : links) {
    SSymListPt pts;
    l.poly->GetListPt(pts);
    if (ISRepObject* o = SSymGetRepObject(l.link))
      for (LONG id : {SymAttr::CtrTxtOffset, SymAttr::SrcTxtOffset, SymAttr::DstTxtOffset})
        if (o->HasAttribute(id) == S_OK) o->SetAttribute(id, origin);
    // The same path again: the link places its labels anew.
    l.poly->SetListPt(pts, 1, 1);
  }
  return S_OK;
}

SComTable<ISSymbol> SSymSelection::RepSymbols() const {
  // The counts, kept per change of the selection, tell when every member
  // has its repository object: then none needs asking again.
  const bool allRep = CountRepObjects() == static_cast<int>(m_order.size());
  SComTable<ISSymbol> out(std::max(5, static_cast<int>(m_order.size())), 5);
  for (ISSymbol* s : m_order)
    if (s->GetSymbolType() != MarkType && (allRep || SSymGetRepObject(s))) out.Add(s);
  return out;
}

HRESULT SSymSelection::AutoLayout() {
  if (m_diagram.IsNull()) return E_POINTER;
  if (m_diagram->IsDeleted()) return CO_E_OBJNOTCONNECTED;
  SComOut<ISRepSession> session;
  m_diagram->GetSession(&session);
  if (SRepIsSessionReadOnly(session.Get())) return SREP_E_READONLY;
  const SComTable<ISSymbol> selected = RepSymbols();
  for (ISSymbol* s : selected)
    if (SSymGetRepObject(s)->IsDeleted()) return CO_E_OBJNOTCONNECTED;
  return SSymAutoLayoutCommand(m_diagram.Get(), selected);
}
