// Selecting what the selected symbols are connected to, one step along the
// links of the diagram per run: a selected link brings the two symbols it
// joins, any other selected symbol its links and the symbols at their ends.
// Only the selection changes (no undo step); what joins it passes the
// selection's own rules (a window takes no protected or hidden symbol), and
// a member deleted meanwhile leads nowhere.
#include <vector>

#include "kvcore/snotify.h"
#include "kvcore/sptrset.h"
#include "sym/diagram/symview.h"
#include "sym/edit/symseldispatch.h"
#include "sym/edit/symselection.h"
#include "sym/symbol/symaction.h"
#include "sym/symbol/symintflink.h"

namespace {

// The symbols to add, each once, in the order they were met: the members
// in selection order, for a link its two ends, for any other member each
// of its links in the order the member gives them, with the link's ends.
class Reached {
 public:
  void Add(ISSymbol* symbol) {
    if (symbol && m_met.Insert(symbol)) m_order.emplace_back(symbol);
  }
  // The symbol at one end of a link (an end without a symbol adds nothing).
  void AddEnd(ISSymLink* link, int end) {
    if (!link) throw SECOMException("OnSelectConnected", __FILE__, __LINE__, E_POINTER);
    SComOut<ISSymbol> symbol;
    if (SUCCEEDED(link->GetAttachSym(end, &symbol)) && symbol) Add(symbol.Get());
  }
  const std::vector<SComWrap<ISSymbol>>& InOrder() const { return m_order; }

 private:
  std::vector<SComWrap<ISSymbol>> m_order;  // counted
  SPtrSet<ISSymbol> m_met;
};

}  // namespace

void SSymSelectionDispatch::OnSelectConnected() {
  SSymSelection* selection = m_pSelection;
  if (!selection || selection->GetCount() == 0) return;
  SSymView::LockCanvas lock(selection->GetView());
  // The symbols to add, each once. Only the members selected now are
  // walked: what joins below is not walked again in this run.
  Reached reached;
  for (int i = 0; i < selection->GetCount(); ++i) {
    ISSymbol* member = selection->GetAt(i);
    // A deleted member leads nowhere.
    if (SSymActionIsGone(member)) continue;
    if (SComWrap<ISSymLink> link(member); !link.IsNull()) {
      reached.AddEnd(link.Get(), 0);
      reached.AddEnd(link.Get(), 1);
      continue;
    }
    SComWrap<ISSymLinkable> linkable(member);
    if (linkable.IsNull()) continue;
    std::vector<SComWrap<ISSymLink>> links;  // held: nothing here changes them, but they are walked whole
    for (ISSymLink* link : linkable->GetLinks()) links.emplace_back(link);
    for (const SComWrap<ISSymLink>& link : links) {
      if (SComWrap<ISSymbol> asSymbol(link.Get()); !asSymbol.IsNull()) reached.Add(asSymbol.Get());
      reached.AddEnd(link.Get(), 0);
      reached.AddEnd(link.Get(), 1);
    }
  }
  // One bulk change of the set: handles drawn once and one notification.
  const int before = selection->GetCount();
  {
    SSymSelChangeNotifyOff quiet;
    SSymSelHandleBatch batch(selection);
    for (const SComWrap<ISSymbol>& s : reached.InOrder())
      if (!SSymActionIsGone(s.Get())) selection->Add(s.Get(), 1);
  }
  if (selection->GetCount() != before && SSymGetSelChangeNotify() && selection->GetDiagram())
    SNotificationManager::Notify(SSymNotifySelChanged, selection->GetDiagram(), 0);
}
