// Deleting, cutting, copying, cloning and duplicating the selection. Each
// changing operation is one undo step of the diagram's session.
#include <algorithm>
#include <optional>
#include <unordered_set>
#include <vector>

#include "kvcore/sexception.h"
#include "kvrep/srepextras.h"
#include "kvrep/srepsession.h"
#include "sym/composite/symswimgroup.h"
#include "sym/diagram/symview.h"
#include "sym/edit/symdatasource.h"
#include "sym/edit/symselection.h"
#include "sym/edit/symviewedit.h"
#include "sym/subobjects/symselsubsym.h"
#include "sym/symbol/symbase.h"
#include "sym/symbol/symclone.h"
#include "sym/symbol/symcoll.h"
#include "sym/symbol/symcopylinks.h"
#include "sym/symbol/symintfowner.h"

namespace {

// The members as they stand now, counted: deleting takes symbols out of the
// selection while it walks them.
SComTable<ISSymbol> Snapshot(const SSymSelection& selection) {
  SComTable<ISSymbol> table;
  for (int i = 0; i < selection.GetCount(); ++i) table.Add(selection.GetAt(i));
  return table;
}

// The members of a composite in drawing order (counted); a composite
// without the group face throws E_POINTER.
SComTable<ISSymbol> MembersOf(ISSymbol* composite) {
  SComWrap<ISSymGroup> group(composite);
  if (group.IsNull()) throw SECOMException("SSymSelection", __FILE__, __LINE__, E_POINTER);
  SComTable<ISSymbol> members;
  group->GetListSym(members);
  return members;
}

// Hands a data source (holding one reference) to the clipboard, which
// keeps its own; ours goes also when the hand-over throws.
void ToClipboard(SRepDataSource* source) {
  struct Release {
    SRepDataSource* s;
    ~Release() { s->Release(); }
  } release{source};
  source->SetClipboard();
}

// The diagram's session (counted), or null.
SComOut<ISRepSession> SessionOf(ISSymDiagram* diagram) {
  SComOut<ISRepSession> session;
  if (diagram) diagram->GetSession(&session);
  return session;
}

}  // namespace

void SSymSelection::Delete(int) {
  // Sub-object marks (never mixed with symbols) stand for no symbol of the
  // model: nothing to delete.
  if (m_order.empty() || StartsWithMark()) return;
  for (ISSymbol* s : Snapshot(*this)) s->Redraw(nullptr);
  SContext context(SessionOf(m_diagram.Get()).Get());

  // Links first: deleting an end symbol first would take its links along
  // before they are met here.
  {
    const SComTable<ISSymbol> members = Snapshot(*this);
    for (int i = members.GetCount(); i-- > 0;) {
      ISSymbol* s = members.GetAt(i);
      if (!Answers(s, IID_ISSymLink)) continue;
      if (ISRepObject* o = SSymGetRepObject(s)) o->Delete();
    }
  }
  const SComTable<ISSymbol> members = Snapshot(*this);
  for (int i = members.GetCount(); i-- > 0;) {
    ISSymbol* s = members.GetAt(i);
    if (Answers(s, IID_ISSymLink)) continue;
    ISRepObject* o = SSymGetRepObject(s);
    if (!o) continue;
    if (SSymIsCompositeObject(o)) {
      const SComTable<ISSymbol> children = MembersOf(s);
      for (int j = children.GetCount(); j-- > 0;)
        if (ISRepObject* c = SSymGetRepObject(children.GetAt(j))) c->Delete();
      o->Delete();
    } else if (s->GetSymbolType() == SSymSwimGroup::TypeCode) {
      SSymSwimGroup* group = SSymSwimGroup::FromInterface(s);
      if (!group) throw SECOMException("SSymSelection::Delete", __FILE__, __LINE__, E_POINTER);
      group->Ungroup();
    } else {
      o->Delete();
    }
  }
  context.Commit();
  // What the deletion took from the model leaves the selection (there are
  // no handles left to erase), with one notification.
  const std::size_t before = m_order.size();
  for (std::size_t i = m_order.size(); i-- > 0;)
    if (ISRepObject* o = SSymGetRepObject(m_order[i]); o && o->IsDeleted()) EraseAt(i);
  if (m_order.size() != before) NotifyChanged();
}

void SSymSelection::Cut() {
  Copy();
  Delete(1);
}

void SSymSelection::Copy() {
  if (m_order.empty()) return;

  if (StartsWithMark()) {
    // The model objects of the selected sub-objects, not symbols.
    std::vector<ISRepObject*> objects;
    for (ISSymbol* s : m_order)
      if (SSymSelSubSym* mark = AsMark(s); mark && mark->GetObject()) objects.push_back(mark->GetObject());
    auto* view = dynamic_cast<SSymViewEdit*>(m_pView);
    SComOut<ISRepSession> session;
    if (view) view->GetSession(&session);
    if (objects.empty() || !session) return;
    auto* source = new SRepDataSource(nullptr, session.Get());
    source->AddRef();
    try {
      source->InitRootObj(objects);
    } catch (...) {
      source->Release();
      throw;
    }
    ToClipboard(source);
    return;
  }

  SSymSelectionSaver saver(this);
  auto* view = dynamic_cast<SSymViewEdit*>(m_pView);
  if (!view) return;
  view->UpdateSelection(*this, SSymViewEdit::OpCopy);
  if (m_order.empty()) return;
  SComOut<ISRepSession> session;
  view->GetSession(&session);
  if (!session) return;

  if (m_order.size() == 1) {
    ISSymbol* single = m_order.front();
    if (SSymIsCompositeObject(SSymGetRepObject(single))) {
      ToClipboard(new SSymDataSource(nullptr, session.Get(), MembersOf(single), SSymPoint(0, 0), this));
      return;
    }
  }

  // The carried symbols in the diagram's stacking order: the lanes that
  // lead the selection first, then the selected top-level symbols as the
  // diagram stacks them, then the rest (symbols inside others) as they
  // were selected.
  std::size_t lanes = 0;
  while (lanes < m_order.size() && Answers(m_order[lanes], IID_ISSwimlane)) ++lanes;
  std::unordered_set<ISSymbol*> met;
  SComTable<ISSymbol> stacked;
  if (!m_diagram.IsNull()) {
    SComOut<ISRepClassCol> symbols;
    if (SUCCEEDED(m_diagram->GetSymbols(&symbols)) && symbols) {
      const LONG count = symbols->GetCount();
      for (LONG i = 0; i < count && met.size() < m_order.size(); ++i) {
        SComOut<ISRepObject> o;
        if (FAILED(symbols->Item(i, &o)) || !o) continue;
        SComWrap<ISSymbol> s(o.Get());
        if (s.IsNull() || !Contains(s.Get())) continue;
        met.insert(s.Get());
        stacked.Add(s.Get());
      }
    }
  }
  SComTable<ISSymbol> ordered;
  for (std::size_t i = 0; i < lanes; ++i)
    if (!met.count(m_order[i])) ordered.Add(m_order[i]);
  for (ISSymbol* s : stacked) ordered.Add(s);
  for (std::size_t i = lanes; i < m_order.size(); ++i)
    if (!met.count(m_order[i])) ordered.Add(m_order[i]);
  ToClipboard(new SSymDataSource(nullptr, session.Get(), ordered, SSymPoint(0, 0), this));
}

void SSymSelection::Clone() {
  if (StartsWithMark()) return;
  auto* view = dynamic_cast<SSymViewEdit*>(m_pView);
  if (view) view->UpdateSelection(*this, SSymViewEdit::OpClone);
  if (m_order.empty() || m_diagram.IsNull()) return;
  const SComTable<ISSymbol> members = Snapshot(*this);
  Clear(1);

  SRepCreateContext step(SessionOf(m_diagram.Get()).Get(), 1, 1, 0);
  std::optional<SSymView::LockCanvas> lock;
  if (m_pView) lock.emplace(m_pView);
  SRepMapObject map;
  for (int i = members.GetCount(); i-- > 0;) {
    ISSymbol* from = nullptr;
    ISSymbol* to = nullptr;
    ISSymbol* clone = SSymCloneSymbolHelper::CreateClone(members.GetAt(i), &map, &from, &to);
    if (!clone) continue;
    if (to) Add(to, 1);
    if (from) Add(from, 1);
    Add(clone, 1);
  }
  SSymCollection clones(GetCount() + 1);
  for (ISSymbol* s : m_order) clones.Add(s);
  clones.MoveBy(view ? view->GetSynonymDefDist() : SSymSize(1400, -1400), 0);
  for (ISSymbol* s : Snapshot(*this)) s->Redraw(nullptr);
}

void SSymSelection::Duplicate() {
  if (StartsWithMark() || m_order.empty()) return;
  auto* view = dynamic_cast<SSymViewEdit*>(m_pView);
  if (!view || m_diagram.IsNull()) return;
  const SComTable<ISSymbol> members = Snapshot(*this);
  // Every member must stand for a model object: refused before anything
  // is made.
  for (ISSymbol* s : members)
    if (!SSymGetRepObject(s)) throw SECOMException("SSymSelection::Duplicate", __FILE__, __LINE__, E_POINTER);
  Clear(1);

  // One step for the duplicates and their move: one undo takes both back.
  const SComOut<ISRepSession> session = SessionOf(m_diagram.Get());
  SRepCreateContext step(session.Get(), 1, 1, 0);
  // The objects that join the session from here on are the step's.
  const SRepSession* impl = SRepSession::FromInterface(session.Get());
  const std::size_t known = impl ? impl->GetObjects().size() : 0;
  SSymCopyMap copyOf;  // original -> its duplicate, members of groups included
  std::vector<SComWrap<ISSymbol>> made;
  for (int i = members.GetCount(); i-- > 0;) {
    ISSymbol* original = members.GetAt(i);
    SComOut<ISRepObject> copy;
    if (FAILED(SSymGetRepObject(original)->Duplicate(&copy, TRUE)) || !copy) continue;
    SComWrap<ISSymbol> symbol(copy.Get());
    if (symbol.IsNull()) continue;
    made.push_back(symbol);
    copyOf.emplace(original, symbol.Get());
    SSymPairCopiedMembers(original, symbol.Get(), copyOf);
  }
  // A duplicated link joins the duplicates of its ends, as a pasted one
  // joins the copies of its ends (a link is never without its ends); one
  // whose end was not duplicated is not kept.
  std::unordered_set<ISSymbol*> dropped;
  for (ISSymbol* orphan : SSymJoinCopiedLinks(copyOf)) {
    dropped.insert(orphan);
    if (ISRepObject* o = SSymGetRepObject(orphan); o && !o->IsDeleted()) o->Delete();
  }
  for (const SComWrap<ISSymbol>& symbol : made)
    if (!dropped.count(symbol.Get()) && view->AttachSymbol(symbol.Get(), 0)) Add(symbol.Get(), 1);
  // Nothing kept (links duplicated without their ends): the diagram is as
  // it was, so the step goes without a trace and the originals stay
  // selected. A copy that was made and kept elsewhere (a model object a
  // host's link duplicates with it) keeps the step.
  if (m_order.empty() && impl) {
    const std::vector<SRepObject*>& objects = impl->GetObjects();
    if (std::all_of(objects.begin() + static_cast<std::ptrdiff_t>(known), objects.end(),
                    [](SRepObject* o) { return o->IsDeleted() != FALSE; })) {
      step.Discard();
      for (ISSymbol* s : members) Add(s, 1);
      return;
    }
  }
  MoveBy(SSymSize(1400, -1400), 0, 1);
  for (ISSymbol* s : Snapshot(*this)) s->Redraw(nullptr);
}
