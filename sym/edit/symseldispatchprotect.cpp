// Protecting the selected symbols and unprotecting those of the diagram:
// each command is one undo step holding one protect record, which empties
// or refills the selection when undo or redo runs it.
//
// The symbols a command changes are found first and changed after, so that
// a fault met while looking (an object of the diagram that is no symbol)
// leaves everything as it was, and a change once made is always recorded.
// A symbol whose own protection the command does not change (already set,
// or kept by a permission profile) stays out of the record: undoing the
// step gives back exactly what it took.
#include <memory>
#include <vector>

#include "kvrep/srepiter.h"
#include "kvrep/srepsession.h"
#include "sym/diagram/symview.h"
#include "sym/edit/symseldispatch.h"
#include "sym/edit/symselection.h"
#include "sym/edit/symviewedit.h"
#include "sym/foundation/symclassdesc.h"
#include "sym/symbol/symaction.h"
#include "sym/symbol/symbase.h"

namespace {

using Symbols = std::vector<SComWrap<ISSymbol>>;

// The session's settings allow no change: commands do nothing at all then,
// as they do on a deleted diagram.
bool Unchangeable(ISSymDiagram* diagram) {
  if (!diagram || diagram->IsDeleted()) return true;
  SComOut<ISRepSession> session;
  diagram->GetSession(&session);
  return SRepIsSessionReadOnly(session.Get()) != FALSE;
}

// Whether the diagram owns the symbol directly (children of composites,
// groups, trees and pools are not top-level).
bool TopLevel(ISSymbol* symbol) {
  SComOut<ISSymOwner> owner;
  if (FAILED(symbol->GetOwner(&owner)) || !owner) return false;
  return !SComWrap<ISSymDiagram>(owner.Get()).IsNull();
}

// The symbol's own protection flag, as ProtectSymbol sets it; what it
// answers to IsProtected for a symbol of another kind.
bool OwnProtection(ISSymbol* symbol) {
  if (SSymBase* base = SSymBase::FromInterface(symbol)) return (base->Flags & SSymBase::FlagProtected) != 0;
  return symbol->IsProtected() != FALSE;
}

// Sets the protection of each symbol; those whose own protection changed go
// into one protect record handed to the step (none when nothing changed),
// and `changed` is called for each of them. The record of the changes made
// so far goes to the step even when a symbol throws.
template <class Changed>
void ProtectAll(SRepCreateContext& step, const Symbols& symbols, int protect, SSymSelection* selection,
                Changed changed) {
  std::unique_ptr<SSymActionProtect> record;
  auto keep = [&] {
    if (record) step.AddRepAction(std::move(record));
  };
  try {
    for (const SComWrap<ISSymbol>& s : symbols) {
      const bool was = OwnProtection(s.Get());
      s->ProtectSymbol(protect);
      if (OwnProtection(s.Get()) == was) continue;
      // The record's value is what its next run gives: the opposite.
      if (!record) record = std::make_unique<SSymActionProtect>(SUnsortedComBag<ISSymbol>(), !protect, selection);
      record->AddSymbol(s.Get());
      changed(s.Get());
    }
  } catch (...) {
    keep();
    throw;
  }
  keep();
}

}  // namespace

void SSymSelectionDispatch::OnProtectSymbol() {
  SSymSelection* selection = m_pSelection;
  if (!selection || selection->GetCount() == 0) return;
  ISSymDiagram* diagram = selection->GetDiagram();
  if (Unchangeable(diagram)) return;

  // The first pool stays out of the trim, and counts as something to
  // protect even when nothing else does.
  SComWrap<ISSymbol> pool;
  for (int i = 0; i < selection->GetCount(); ++i)
    if (selection->GetAt(i)->GetSymbolType() == SSymSelection::PoolType) {
      pool = selection->GetAt(i);
      SSymSelChangeNotifyOff quiet;
      selection->Remove(pool.Get(), 0);
      break;
    }
  if (auto* edit = dynamic_cast<SSymViewEdit*>(selection->GetView()))
    edit->UpdateSelection(*selection, SSymViewEdit::OpProtect);
  // Members whose objects were deleted meanwhile stand for nothing any more.
  int deleted = 0;
  for (int i = 0; i < selection->GetCount(); ++i)
    if (SSymActionIsGone(selection->GetAt(i))) ++deleted;
  if (pool.IsNull() && selection->CountRepSymbols() - deleted <= 0) return;
  if (!pool.IsNull() && !selection->Contains(pool.Get())) {
    // Pools stand first: adding it puts it back in front.
    SSymSelChangeNotifyOff quiet;
    selection->Add(pool.Get(), 0);
  }

  // What to protect: the live top-level symbols, in selection order.
  Symbols chosen;
  for (int i = 0; i < selection->GetCount(); ++i) {
    ISSymbol* s = selection->GetAt(i);
    if (!s->IsSubObject() && !SSymActionIsGone(s) && TopLevel(s)) chosen.emplace_back(s);
  }
  SRepCreateContext step(static_cast<ISRepObject*>(diagram), 1, 1, 0);
  ProtectAll(step, chosen, 1, selection, [](ISSymbol*) {});
  SSymView::LockCanvas lock(selection->GetView());
  selection->Clear(1);
}

void SSymSelectionDispatch::OnUnprotectSymbol() {
  SSymSelection* selection = m_pSelection;
  if (!selection) return;
  ISSymDiagram* diagram = selection->GetDiagram();
  if (Unchangeable(diagram)) return;

  // The protected top-level symbols, in the diagram's order.
  Symbols chosen;
  for (SRepIter<ISSymbol> it(static_cast<ISRepObject*>(diagram), SymAttr::Symbols); !it.IsDone(); ++it) {
    if (!it.Get()) throw SECOMException("OnUnprotectSymbol", __FILE__, __LINE__, E_POINTER);
    if (it.Get()->IsProtected()) chosen.emplace_back(it.Get());
  }
  SSymView::LockCanvas lock(selection->GetView());
  selection->Clear(1);
  SRepCreateContext step(static_cast<ISRepObject*>(diagram), 1, 1, 0);
  ProtectAll(step, chosen, 0, selection, [selection](ISSymbol* s) { selection->Add(s, 1); });
}
