// Hiding the selected symbols, and handing the selected links back to
// automatic routing.
#include <algorithm>
#include <optional>

#include "kvrep/srepsession.h"
#include "kvrep/srepvariant.h"
#include "sym/edit/symseldispatch.h"
#include "sym/edit/symselection.h"
#include "sym/edit/symviewedit.h"
#include "sym/foundation/symclassdesc.h"
#include "sym/layout/symedgerouter.h"
#include "sym/symbol/symattrvalues.h"
#include "sym/symbol/symbase.h"

HRESULT SSymSelection::Hide() {
  if (const HRESULT hr = CheckChangeable(); hr != S_OK) return hr;
  // A pool is out of the selection while the window trims it: hiding takes
  // the pool whatever the window would leave out.
  const auto at = std::find_if(m_order.begin(), m_order.end(), [](ISSymbol* s) { return s->GetSymbolType() == PoolType; });
  SComWrap<ISSymbol> pool;
  if (at != m_order.end()) {
    pool = *at;
    EraseAt(static_cast<std::size_t>(at - m_order.begin()));
  }
  if (auto* view = dynamic_cast<SSymViewEdit*>(m_pView)) view->UpdateSelection(*this, SSymViewEdit::OpHide);
  if (!pool.IsNull()) {
    if (!Contains(pool.Get())) InsertAt(0, pool.Get());
  } else if (CountRepSymbols() == 0) {
    return S_FALSE;
  }
  SComTable<ISSymbol> members;
  for (ISSymbol* s : m_order) members.Add(s);
  SRepCreateContext step(static_cast<ISRepObject*>(m_diagram.Get()), 1, 1, 0);
  // A part of another symbol (a sub-object, or a row's mark) is shown and
  // hidden with it.
  for (ISSymbol* s : members)
    if (!s->IsSubObject() && s->GetSymbolType() != MarkType) s->Show(0);
  std::optional<SSymView::LockCanvas> lock;
  if (m_pView) lock.emplace(m_pView);
  Clear(1);
  return S_OK;
}

HRESULT SSymSelection::RerouteLinks() {
  if (!m_diagram.IsNull()) {
    SComOut<ISRepSession> session;
    m_diagram->GetSession(&session);
    if (SRepIsSessionReadOnly(session.Get())) return SREP_E_READONLY;
  }
  SSymEdgeRouter& router = SSymEdgeRouter::Instance();
  const SRepVariant automatic = SRepVariant::Long(SymRouting::Automatic);
  for (ISSymbol* s : m_order) {
    if (s->GetSymbolType() == MarkType) continue;
    ISRepObject* o = SSymGetRepObject(s);
    if (!o || o->IsDeleted() || o->HasAttribute(SymAttr::ARState) != S_OK) continue;
    if (FAILED(o->SetAttribute(SymAttr::ARState, automatic))) continue;
    router.AddSymbol(SComWrap<ISSymbol>(s));
  }
  router.CallEdgeRoutingMethod();
  return S_OK;
}
