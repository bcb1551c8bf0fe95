// Moving the selection: the single road of every move of the selected
// symbols (the arrow keys, a drop inside the window, moving all symbols,
// placing merged symbols). The window trims the selection for the move
// first; pools and lanes stay consistent, orthogonal links whose ends moved
// are routed again, the diagram follows the move, and the selection is
// rebuilt from what was selected before.
#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "kvcore/sexception.h"
#include "kvrep/srepsession.h"
#include "sym/diagram/symdiagram.h"
#include "sym/edit/symselection.h"
#include "sym/edit/symviewedit.h"
#include "sym/symbol/symaction.h"
#include "sym/symbol/symactionrects.h"
#include "sym/symbol/symbase.h"
#include "sym/symbol/symintflink.h"
#include "sym/symbol/symintfplace.h"
#include "sym/symbol/symupdatebatch.h"

namespace {
constexpr int kPlainGroupType = 9;
constexpr int kSwimGroupType = 17;

// The same selection's view as an editing window, or null.
SSymViewEdit* EditView(SSymView* view) { return dynamic_cast<SSymViewEdit*>(view); }

// A move record for the step: the offset that takes the move back when the
// step is undone.
std::unique_ptr<SSymActionMove> MoveRecord(SSymSelection& selection, SRepCreateContext& step,
                                           const SSymSize& offset) {
  auto move = std::make_unique<SSymActionMove>(&selection);
  ISRepContext* ctx = step.GetContext();
  if (!ctx) throw SECOMException("SSymSelection::MoveBy", __FILE__, __LINE__, E_POINTER);
  move->m_offset = ctx->IsRecording() ? SSymSize(-offset.cx, -offset.cy) : offset;
  return move;
}

// Records the move of the one member left after the trim: a composite is
// taken back as a whole with its members, a sub-object by itself; any other
// symbol records its own move.
void RecordSingleMove(SSymSelection& selection, SRepCreateContext& step, ISSymbol* member,
                      const SSymSize& offset) {
  SComWrap<ISSymGroup> group(member);
  if (!group.IsNull() && member->GetSymbolType() != kPlainGroupType) {
    auto move = MoveRecord(selection, step, offset);
    move->m_group = group;
    move->m_bGroup = 1;
    SComTable<ISSymbol> members;
    group->GetListSym(members);
    for (ISSymbol* m : members) move->AddSymbol(m);
    step.AddRepAction(std::move(move));
  } else if (member->IsSubObject()) {
    auto move = MoveRecord(selection, step, offset);
    move->AddSymbol(member);
    step.AddRepAction(std::move(move));
  }
}

// Whether an owner above the symbol is selected too: the symbol then moves
// with that owner. Owner chains are short; a longer one is a loop.
bool OwnerSelected(ISSymbol* symbol, const SSymSelection& selection) {
  SComWrap<ISSymbol> at(symbol);
  for (int depth = 0; depth < 256; ++depth) {
    SComOut<ISSymOwner> owner;
    if (FAILED(at->GetOwner(&owner)) || !owner) return false;
    SComWrap<ISSymbol> up(owner.Get());
    if (up.IsNull()) return false;  // the diagram
    if (selection.Contains(up.Get())) return true;
    at = up;
  }
  return false;
}

// A group and the groups around it, innermost first, each once: the
// rectangles a group's fitting to its members may change.
std::vector<SComWrap<ISSymbol>> GroupChain(ISSymbol* group) {
  std::vector<SComWrap<ISSymbol>> out;
  for (SComWrap<ISSymbol> at(group); !at.IsNull() && !SComWrap<ISSymGroup>(at.Get()).IsNull();) {
    if (std::any_of(out.begin(), out.end(), [&at](const SComWrap<ISSymbol>& g) { return g.Get() == at.Get(); })) break;
    out.push_back(at);
    SComOut<ISSymOwner> owner;
    if (FAILED(at->GetOwner(&owner)) || !owner) break;
    at = SComWrap<ISSymbol>(owner.Get());
  }
  return out;
}

// The groups whose rectangles a move of the symbols may change: a moved
// group and the groups around it, the groups around a moved symbol, and
// the groups around the links attached to a moved symbol (a link inside a
// group refits it when its end moves), each once.
std::vector<SComWrap<ISSymbol>> GroupsAround(const std::vector<ISSymbol*>& symbols) {
  std::vector<SComWrap<ISSymbol>> out;
  std::unordered_set<ISSymbol*> seen;
  auto chain = [&](ISSymbol* from) {
    if (!from) return;
    SComWrap<ISSymbol> at(from);
    if (SComWrap<ISSymGroup>(at.Get()).IsNull()) {
      SComOut<ISSymOwner> owner;
      if (FAILED(at->GetOwner(&owner)) || !owner) return;
      at = SComWrap<ISSymbol>(owner.Get());
    }
    for (const SComWrap<ISSymbol>& g : GroupChain(at.Get()))
      if (seen.insert(g.Get()).second) out.push_back(g);
  };
  // The groups nested in a moved group refit as their members move, and
  // an undo refits them before the move's record gives its links back.
  auto nested = [&](ISSymbol* from) {
    std::vector<ISSymbol*> todo{from};
    for (std::size_t next = 0; next < todo.size(); ++next) {
      SComWrap<ISSymGroup> g(todo[next]);
      if (g.IsNull()) continue;
      if (next > 0 && seen.insert(todo[next]).second) out.emplace_back(todo[next]);
      SComTable<ISSymbol> members;
      g->GetListSym(members);
      for (ISSymbol* m : members)
        if (!SComWrap<ISSymGroup>(m).IsNull() && !seen.count(m)) todo.push_back(m);
    }
  };
  for (ISSymbol* s : symbols) {
    if (!s) continue;
    chain(s);
    nested(s);
    SComWrap<ISSymLinkable> linkable(s);
    if (linkable.IsNull()) continue;
    const SUnsortedComBag<ISSymLink>& links = linkable->GetLinks();
    for (int i = 0; i < links.GetCount(); ++i) chain(SComWrap<ISSymbol>(links.GetAt(i)).Get());
  }
  return out;
}

// Whether a link runs orthogonally (line styles 1 and 2): its route depends
// on where its ends are.
bool RunsOrthogonally(ISSymbol* link) {
  SComWrap<ISSymPolyline> line(link);
  if (line.IsNull()) return false;
  const LONG style = line->GetLineStyle();
  return style == 1 || style == 2;
}
}  // namespace

SSymSelection::GroupRectsKept::GroupRectsKept(SRepCreateContext& step, const std::vector<ISSymbol*>& symbols)
    : m_step(step) {
  // A deferred step makes its changes when it is applied: nothing to keep.
  if (ISRepContext* ctx = step.GetContext(); ctx && ctx->IsRecording()) m_groups = GroupsAround(symbols);
}

void SSymSelection::GroupRectsKept::Before() {
  if (m_kept || m_groups.empty()) return;
  m_kept = true;
  m_step.AddRepAction(std::make_unique<SSymActionRects>(SSymActionRects::Of(m_groups), true));
}

void SSymSelection::GroupRectsKept::Close() {
  if (!m_kept) return;
  m_kept = false;
  m_step.AddRepAction(std::make_unique<SSymActionRects>(SSymActionRects::Of(m_groups), false));
}

HRESULT SSymSelection::MoveBy(const SSymSize& offset, int moveFlag, int undo) {
  // A selection without a window (a host moving symbols of its own) moves
  // what it holds, untrimmed.
  if (offset.cx == 0 && offset.cy == 0) return S_OK;
  SSymViewEdit* view = EditView(m_pView);
  SSymSelChangeNotifyOff quiet;

  const std::vector<SComWrap<ISSymbol>> snapshot(m_order.begin(), m_order.end());
  if (view) view->UpdateSelection(*this, SSymViewEdit::OpMove);
  if (m_order.empty() || m_order.front()->GetSymbolType() == MarkType) return S_OK;

  // The windows are invalidated, and the moved symbols' keys taken, once
  // for the whole move.
  SSymUpdateBatch batch;
  SComOut<ISRepSession> session;
  if (!m_diagram.IsNull()) m_diagram->GetSession(&session);
  // The move is one step of the session, joining the step a caller holds
  // open; only with `undo` does the move add its own records and mark the
  // session modified (the symbols record their own moves either way).
  std::unique_ptr<SRepCreateContext> step;
  if (session || undo) {
    step = std::make_unique<SRepCreateContext>(session.Get(), 1, 1, 0);
  } else if (ISRepObject* first = SSymGetRepObject(GetAt(0))) {
    // A selection without a diagram: the session of the symbols it holds.
    step = std::make_unique<SRepCreateContext>(first, 1, 1, 0);
  }

  // A group fits its members again as they move (and one moved alone once
  // the move is done, which drops a rectangle a resize gave it), at times
  // when some of its members or their links have moved and others not yet:
  // the step keeps the rectangles of every group the move may refit on
  // both sides, first and last, so that its undo and redo give each back.
  std::vector<SComWrap<ISSymbol>> fitted;
  if (step) {
    std::vector<ISSymbol*> moving(m_order.begin(), m_order.end());
    for (const SComWrap<ISSymbol>& s : snapshot) moving.push_back(s.Get());
    fitted = GroupsAround(moving);
    step->AddRepAction(std::make_unique<SSymActionRects>(SSymActionRects::Of(fitted), true));
  }

  // Puts back what was selected before, but the pool left where it was.
  auto rebuild = [this, &snapshot](ISSymbol* dropped) {
    Clear(0);
    for (const SComWrap<ISSymbol>& s : snapshot)
      if (s.Get() != dropped) Add(s.Get(), 0);
  };

  ISSymbol* droppedPool = nullptr;
  try {
    const int count = GetCount();
    // Without a window nothing was trimmed: a symbol whose owner is selected
    // moves with it only, and links move after the symbols they attach to.
    std::vector<ISSymbol*> order(m_order.begin(), m_order.end());
    if (!view) {
      order.clear();
      for (int pass = 0; pass < 2; ++pass)
        for (ISSymbol* s : m_order)
          if (SComWrap<ISSymLink>(s).IsNull() == (pass == 0) && !OwnerSelected(s, *this)) order.push_back(s);
    }
    std::vector<ISSymbol*> links;
    // While the window moves its selection, whether a symbol lies in it is
    // worked out once per symbol for the whole loop.
    std::optional<SSymMovingAnswers> answers;
    if (view && view->IsMovingSelection()) answers.emplace();
    for (ISSymbol* s : order) {
      // A pool moves its lane groups and lanes.
      if (!s || s->GetSymbolType() == kSwimGroupType || !SComWrap<ISSwimlane>(s).IsNull()) continue;
      if (count == 1 && undo && step) RecordSingleMove(*this, *step, s, offset);
      if (count != 1 && !SComWrap<ISSymLink>(s).IsNull()) links.push_back(s);
      if (s->GetSymbolType() == PoolType && view && view->GetMoveTracker()) {
        if (FindDropSwimlane(*this, s)) {
          droppedPool = s;
          continue;
        }
        SSymMoveSwimlane hold(s, 1);
        s->MoveBy(offset, moveFlag);
      } else {
        s->MoveBy(offset, moveFlag);
      }
    }
    // The links that moved with both their ends take their rectangles now,
    // before the orthogonal ones are routed.
    if (answers) answers->Settle();
    answers.reset();

    // Orthogonal links with a moved end take a new route, while the window
    // says it is not moving a selection (the link then routes itself).
    if (!links.empty()) {
      const int moving = view ? view->IsMovingSelection() : 0;
      if (view) view->SetMovingSelection(0);
      try {
        for (ISSymbol* s : links) {
          if (!RunsOrthogonally(s)) continue;
          SComWrap<ISSymLink> link(s);
          SComOut<ISSymbol> end0, end1;
          link->GetAttachSym(0, &end0);
          link->GetAttachSym(1, &end1);
          if (!(end0 && Contains(end0.Get())) && !(end1 && Contains(end1.Get()))) continue;
          SSymPoint at;
          link->GetAttachPoint(at, 0);
          link->SetAttachPoint(0, at, 1);
        }
      } catch (...) {
        if (view) view->SetMovingSelection(moving);
        throw;
      }
      if (view) view->SetMovingSelection(moving);
    }

    if (!m_diagram.IsNull()) {
      SComBag<ISSymbol> moved;
      for (ISSymbol* s : m_order) moved.Add(s);
      m_diagram->UpdateSymMove(moved, offset, view);
    }
  } catch (...) {
    // Nothing of a move that failed half way stays: the symbols go back
    // and the step is dropped, the selection is what it was.
    if (step) step->Discard();
    rebuild(nullptr);
    throw;
  }

  rebuild(droppedPool);
  if (GetCount() == 1) {
    SComWrap<ISSymGroup> group(GetAt(0));
    if (!group.IsNull()) {
      if (step && std::none_of(fitted.begin(), fitted.end(),
                               [this](const SComWrap<ISSymbol>& g) { return g.Get() == GetAt(0); })) {
        const std::vector<SComWrap<ISSymbol>> more = GroupChain(GetAt(0));
        step->AddRepAction(std::make_unique<SSymActionRects>(SSymActionRects::Of(more), true));
        fitted.insert(fitted.end(), more.begin(), more.end());
      }
      group->RecomputeClipRect(1);
    }
  }
  if (step && !fitted.empty()) step->AddRepAction(std::make_unique<SSymActionRects>(SSymActionRects::Of(fitted), false));
  if (undo) {
    if (!session) throw SECOMException("SSymSelection::MoveBy", __FILE__, __LINE__, E_POINTER);
    if (!session->IsReadOnly()) session->SetModified(TRUE);
  }
  step.reset();
  return S_OK;
}

ISSymbol* SSymSelection::FindDropSwimlane(const SSymSelection& selection, ISSymbol* pool) {
  SSymViewEdit* view = EditView(selection.GetView());
  SSymTrackerMover* tracker = view ? view->GetMoveTracker() : nullptr;
  if (!tracker || !pool || pool->GetSymbolType() != PoolType) return nullptr;
  SComWrap<ISSymSwimPool> moving(pool);
  ISSymDiagram* diagram = selection.GetDiagram();
  if (moving.IsNull() || !diagram) return nullptr;
  int selected = 0;
  for (int i = 0; i < selection.GetCount(); ++i)
    if (selection.GetAt(i) && selection.GetAt(i)->GetSymbolType() == PoolType) ++selected;
  const SComTable<ISSymbol> pools = diagram->GetSwimLaneList();
  if (selected == pools.GetCount() || selected >= 2) return nullptr;
  const int vertical = moving->IsVertical();
  const SSymPoint start = tracker->GetStartPoint();
  const SSymRect dragged = tracker->GetRect();
  for (ISSymbol* other : pools) {
    if (!other || other == pool) continue;
    SComWrap<ISSymSwimPool> face(other);
    if (face.IsNull() || (face->IsVertical() != 0) != (vertical != 0)) continue;
    const SSymRect r = other->GetClipRect(0, 0);
    if (r.PtInRect(start) || r.Intersects(dragged)) return other;
  }
  return nullptr;
}
