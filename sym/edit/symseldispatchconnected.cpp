// Selecting what the selected symbols are connected to, one step along the
// links of the diagram per run: a selected link brings the two symbols it
// joins, any other selected symbol its links and the symbols at their ends.
// Only the selection changes (no undo step); what joins it passes the
// selection's own rules (a window takes no protected or hidden symbol), and
// a member deleted meanwhile leads nowhere.
#include "kvcore/snotify.h"
#include "sym/diagram/symview.h"
#include "sym/edit/symseldispatch.h"
#include "sym/edit/symselection.h"
#include "sym/symbol/symaction.h"
#include "sym/symbol/symintflink.h"

namespace {

// Puts the symbol at one end of a link into the bag (an end without a
// symbol adds nothing).
void AddEnd(SComBag<ISSymbol>& bag, ISSymLink* link, int end) {
  if (!link) throw SECOMException("OnSelectConnected", __FILE__, __LINE__, E_POINTER);
  SComOut<ISSymbol> symbol;
  if (SUCCEEDED(link->GetAttachSym(end, &symbol)) && symbol) bag.Add(symbol.Get());
}

}  // namespace

void SSymSelectionDispatch::OnSelectConnected() {
  SSymSelection* selection = m_pSelection;
  if (!selection || selection->GetCount() == 0) return;
  SSymView::LockCanvas lock(selection->GetView());
  // The symbols to add, each once. Only the members selected now are
  // walked: what joins below is not walked again in this run.
  SComBag<ISSymbol> bag;
  for (int i = 0; i < selection->GetCount(); ++i) {
    ISSymbol* member = selection->GetAt(i);
    // A deleted member leads nowhere.
    if (SSymActionIsGone(member)) continue;
    if (SComWrap<ISSymLink> link(member); !link.IsNull()) {
      AddEnd(bag, link.Get(), 0);
      AddEnd(bag, link.Get(), 1);
      continue;
    }
    SComWrap<ISSymLinkable> linkable(member);
    if (linkable.IsNull()) continue;
    const SUnsortedComBag<ISSymLink>& links = linkable->GetLinks();
    for (int j = 0; j < links.GetCount(); ++j) {
      ISSymLink* link = links.GetAt(j);
      if (SComWrap<ISSymbol> asSymbol(link); !asSymbol.IsNull()) bag.Add(asSymbol.Get());
      AddEnd(bag, link, 0);
      AddEnd(bag, link, 1);
    }
  }
  // One bulk change of the set: handles drawn once and one notification.
  const int before = selection->GetCount();
  {
    SSymSelChangeNotifyOff quiet;
    SSymSelHandleBatch batch(selection);
    for (int i = 0; i < bag.GetCount(); ++i)
      if (!SSymActionIsGone(bag.GetAt(i))) selection->Add(bag.GetAt(i), 1);
  }
  if (selection->GetCount() != before && SSymGetSelChangeNotify() && selection->GetDiagram())
    SNotificationManager::Notify(SSymNotifySelChanged, selection->GetDiagram(), 0);
}
