// Grouping the selected symbols into a new group symbol (or lanes into a
// user group of their pool), and freeing the members of selected groups.
#include <algorithm>
#include <memory>
#include <vector>

#include "kvrep/srepsession.h"
#include "sym/composite/symgroup.h"
#include "sym/composite/symswimgroup.h"
#include "sym/composite/symswimpool.h"
#include "sym/edit/symselection.h"
#include "sym/foundation/symclassid.h"
#include "sym/symbol/symaction.h"
#include "sym/symbol/symbase.h"
#include "sym/symbol/symcoll.h"
#include "sym/symbol/symintfplace.h"
#include "sym/diagram/symview.h"

namespace {
constexpr int kSwimGroupType = 17;
using RepObjWrap = SComWrap<ISRepObject, &IID_ISRepObject>;

// Holds the view's canvas for drawing outside painting while it lives.
std::unique_ptr<SSymView::LockCanvas> LockViewCanvas(SSymView* view) {
  return view ? std::make_unique<SSymView::LockCanvas>(view) : nullptr;
}

// Whether the diagram holds the symbol directly (asked of the symbol: the
// diagram would search its whole order).
bool OwnedBy(ISSymbol* s, ISSymDiagram* diagram) {
  SComOut<ISSymOwner> owner;
  return s->GetOwner(&owner) == S_OK && owner && SRepAreSameObjects(owner.Get(), diagram);
}

// The member that a link end at `pt` follows when its group is taken
// apart: the member under the point (the topmost of several), else the
// nearest one; links are no ends for it. Null when the group holds only
// links.
ISSymbol* MemberAt(const SSymGroupData& record, const SSymPoint& pt) {
  ISSymbol* best = nullptr;
  long long bestDistance = 0;
  for (const SSymData& m : record.members) {
    ISSymbol* s = m.symbol.Get();
    if (!s || SSymSelection::Answers(s, IID_ISSymLink) || !SSymSelection::Answers(s, IID_ISSymLinkable)) continue;
    const SSymRect r = s->GetClipRect(0, 0);
    const long long left = std::min(r.x1, r.x2), right = std::max(r.x1, r.x2);
    const long long bottom = std::min(r.y1, r.y2), top = std::max(r.y1, r.y2);
    const long long dx = pt.x < left ? left - pt.x : pt.x > right ? pt.x - right : 0;
    const long long dy = pt.y < bottom ? bottom - pt.y : pt.y > top ? pt.y - top : 0;
    const long long distance = dx * dx + dy * dy;
    // Later members lie above earlier ones: they win a tie.
    if (!best || distance <= bestDistance) {
      best = s;
      bestDistance = distance;
    }
  }
  return best;
}

// A link attached to a group about to be taken apart leaves it (the group
// will no longer be in the diagram) for the member under its end, in the
// open step; a link with no member to go to is deleted, as a deleted end
// would take it along. Done before the groups go, so that an undo, which
// forms them again first, puts the links back on whole groups.
void MoveLinksToMembers(SRepCreateContext& step, const std::vector<SSymGroupData>& records) {
  for (const SSymGroupData& r : records) {
    SComWrap<ISSymLinkable> linkable(r.group.Get());
    if (linkable.IsNull()) continue;
    // The links are kept as they are first, so that the undo, which runs
    // this record last, gives them back their very points, labels and
    // rectangles however the new ends routed them.
    if (std::vector<SSymKeptLinks::State> kept = SSymKeptLinks::Of(SComWrap<ISSymbol>(r.group.Get()).Get());
        !kept.empty())
      step.AddRepAction(std::make_unique<SSymActionLinks>(std::move(kept)));
    const SUnsortedComBag<ISSymLink> links(linkable->GetLinks());
    for (int i = 0; i < links.GetCount(); ++i) {
      ISSymLink* link = links.GetAt(i);
      for (int end = 0; end < 2; ++end) {
        SComOut<ISSymbol> attached;
        if (FAILED(link->GetAttachSym(end, &attached)) || !attached || !SRepAreSameObjects(attached.Get(), r.group.Get()))
          continue;
        SSymPoint pt;
        link->GetAttachPoint(pt, end);
        if (ISSymbol* member = MemberAt(r, pt)) {
          link->AttachSym(end, SComWrap<ISSymLinkable>(member).Get(), pt);
        } else if (SComWrap<ISRepObject, &IID_ISRepObject> obj(link); !obj.IsNull() && !obj->IsDeleted()) {
          obj->Delete();
          break;
        }
      }
    }
  }
}

// The group record and its action run once at once, outside any recording
// (the record is the change), then go to the step for undo and redo.
void RunAndKeep(SRepCreateContext& step, ISRepSession* session, std::unique_ptr<SSymActionGroup> action) {
  {
    SCurrentContextChange outside(session, nullptr);
    action->Execute();
  }
  step.AddRepAction(std::move(action));
}
}  // namespace

HRESULT SSymSelection::Group() {
  if (const HRESULT hr = CheckChangeable(); hr != S_OK) return hr;
  if (StartsWithMark()) return S_FALSE;
  // The members: symbols of the diagram itself, and lanes; children of
  // other symbols stay where they are.
  SSymCollection members;
  for (ISSymbol* s : m_order)
    if (!members.Contains(s) && (OwnedBy(s, m_diagram.Get()) || Answers(s, IID_ISSwimlane))) members.Add(s);
  if (members.GetCount() < 2) return S_FALSE;
  SComOut<ISRepSession> session;
  m_diagram->GetSession(&session);
  auto lock = LockViewCanvas(m_pView);
  ISSymbol* first = members.GetAt(0);
  if (SComWrap<ISSwimlane> lane(first); !lane.IsNull()) {
    SSymSwimLane* pool = SSymSwimLane::FromInterface(lane->GetPoolSym());
    if (!pool) return S_FALSE;
    SRepCreateContext step(session.Get(), 1, 1, 0);
    const HRESULT hr = pool->CreateUserGroup(members);
    return FAILED(hr) ? hr : S_OK;
  }
  // A group one level above its members must not nest too deep.
  for (ISSymbol* s : members.GetList())
    if (const HRESULT hr = SSymCheckNesting(s, nullptr, 1); FAILED(hr)) return hr;
  SRepCreateContext step(session.Get(), 0, 1, 0);
  // The group starts empty, made within the step (so that undo takes it
  // away again): the group record moves the members in.
  SSymGroup* made = nullptr;
  if (FAILED(SSymGroup::CreateFromCollection(SSymCollection(), session.Get(), &made)) || !made) return E_FAIL;
  SComWrap<ISSymGroup> group(made->Sym());
  made->Release();
  SSymActionGroup::Record record;
  record.group = group;
  for (ISSymbol* s : members.GetList()) record.members.Add(SSymData(-1, s));
  auto action = std::make_unique<SSymActionGroup>(SSymActionGroup::Group, m_diagram.Get(), *this);
  action->m_records.Add(record);
  RunAndKeep(step, session.Get(), std::move(action));
  // A selection without a view is not the action's to change.
  if (!m_pView) {
    Clear(0);
    Add(SComWrap<ISSymbol>(group).Get(), 0);
  }
  return S_OK;
}

HRESULT SSymSelection::Ungroup() {
  if (const HRESULT hr = CheckChangeable(); hr != S_OK) return hr;
  if (StartsWithMark()) return S_FALSE;
  if (m_order.size() == 1 && m_order.front()->GetSymbolType() == kSwimGroupType) {
    SSymSwimGroup* swim = SSymSwimGroup::FromInterface(m_order.front());
    if (!swim) return S_FALSE;
    SRepCreateContext step(static_cast<ISRepObject*>(m_diagram.Get()), 1, 1, 0);
    swim->Ungroup();
    return S_OK;
  }
  std::unique_ptr<SSymActionGroup> action;
  for (ISSymbol* s : m_order) {
    SComWrap<ISSymGroup> group(s);
    if (group.IsNull()) continue;
    SSymActionGroup::Record record;
    record.group = group;
    // The members in the order the group keeps them (its links, drawn
    // beneath, are listed otherwise in memory): the undo puts them back in
    // this order, which must be theirs.
    RepObjWrap obj(group.Get());
    SComOut<ISRepClassCol> inside;
    if (obj.IsNull() || obj->GetCollection(SymAttr::Symbols, &inside) != S_OK || !inside) continue;
    for (LONG i = 0, n = inside->GetCount(); i < n; ++i) {
      SComOut<ISRepObject> o;
      if (inside->Item(i, &o) != S_OK || !o) continue;
      SComWrap<ISSymbol> m(o.Get());
      if (!m.IsNull()) record.members.Add(SSymData(-1, m.Get()));
    }
    if (!action) action = std::make_unique<SSymActionGroup>(SSymActionGroup::Ungroup, m_diagram.Get(), *this);
    action->m_records.Add(record);
  }
  if (!action) return S_FALSE;
  SComOut<ISRepSession> session;
  m_diagram->GetSession(&session);
  auto lock = LockViewCanvas(m_pView);
  SRepCreateContext step(static_cast<ISRepObject*>(m_diagram.Get()), 0, 1, 0);
  const std::vector<SSymGroupData> records(action->m_records.begin(), action->m_records.end());
  if (!m_pView) {
    // The freed members become the selection, as the action makes them in a view.
    SComTable<ISSymbol> freed;
    for (const SSymActionGroup::Record& r : action->m_records)
      for (const SSymData& m : r.members) freed.Add(m.symbol.Get());
    MoveLinksToMembers(step, records);
    RunAndKeep(step, session.Get(), std::move(action));
    Clear(0);
    for (ISSymbol* m : freed) Add(m, 0);
    return S_OK;
  }
  MoveLinksToMembers(step, records);
  RunAndKeep(step, session.Get(), std::move(action));
  return S_OK;
}
